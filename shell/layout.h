#pragma once

#include "version.h"

#include <array>

// The main window's layout and texts, shared by every front-end. Positions and sizes are in
// pixels at 96 pixels per inch, relative to the parent's client area; a front-end scales them
// with the text height at other densities. Texts are UTF-8.
namespace layout
{

struct Box {
    int left;
    int top;
    int width;
    int height;
};

struct Size {
    int width;
    int height;
};

constexpr const char *ApplicationTitle = "Wexmoor";

// The window's outer size, frame and caption bar included.
constexpr Size OuterSize { 276, 338 };
// The client area of that window where the frame is not known yet: a 4-pixel frame and a
// 23-pixel caption bar.
constexpr Size AssumedClientSize { 268, 311 };

// The font, best first; 12-pixel characters.
// The Windows UI fonts come before the free ones that Linux and wine have.
constexpr std::array<const char *, 6> FontFamilies = { "ＭＳ Ｐゴシック", "MS PGothic",
    "Yu Gothic UI", "Meiryo UI", "IPAPGothic", "Noto Sans CJK JP" };
constexpr int FontPixelHeight = 12;

constexpr Box TPaper { 8, 112, 249, 193 };
constexpr Box Panel1 { 0, 0, 265, 105 };
constexpr Box btnStart { 8, 8, 137, 25 };
constexpr Box btnExit { 8, 40, 137, 25 };
constexpr Box tbSpeed { 24, 72, 209, 33 };
constexpr Box MemoGuidance { 32, 136, 201, 145 };

struct Label {
    const char *text;
    Box box;
};

constexpr Label Label1 { "Wexmoor", { 160, 16, 81, 12 } };
constexpr Label Label2 { VersionLabelText, { 160, 32, 63, 12 } };
constexpr Label Label3 { "(C) 開発チーム", { 160, 48, 99, 12 } };
constexpr Label Label4 { "速", { 8, 77, 12, 12 } };
constexpr Label Label5 { "遅", { 240, 77, 12, 12 } };

constexpr const char *StartCaption = "クリーニング開始";
constexpr const char *StartHint = "クリーニングを開始します";
constexpr const char *ExitCaption = "終了";
constexpr const char *ExitHint = "終了します";
constexpr const char *SpeedHint = "クリーニングの速度を設定します";
// Kept with the guide but never shown: the window's own hints are off.
constexpr const char *GuideHint = "このガイドに沿ってディスプレイを拭いてください";

constexpr int SpeedMinimum = 1;
constexpr int SpeedMaximum = 200;
constexpr int SpeedDefault = 100;
constexpr int SpeedPageStep = 10;
constexpr int SpeedLineStep = 1;
constexpr int SpeedTickEvery = 10;
constexpr int SpeedThumbLength = 18;

// The guide's picture: a white frame this wide around a white diagonal cross-hatch.
constexpr int GuidePenWidth = 3;
constexpr int GuideHatchSpacing = 8;

// The instructions, one line each, drawn at this pitch so that all of them fit the box.
constexpr int GuidanceLinePitch = 12;
constexpr std::array<const char *, 11> GuidanceLines = {
    "【使い方】",
    "①ティッシュペーパー等をこのガイドの",
    "\u3000 サイズに折り畳む",
    "",
    "②市販のクリーナ液を染み込ませる",
    "",
    "③クリーニング開始ボタンをクリックし",
    "\u3000 た後このガイドに沿ってティッシュ",
    "\u3000 ペーパーでディスプレイを拭く",
    "",
    "④ディスプレがきれいになる",
};

} // namespace layout
