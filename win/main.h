#pragma once

#include "double_click.h"
#include "frame_pacer.h"
#include "hold_ring.h"
#include "layout.h"
#include "loop_wake_timer.h"
#include "main_view.h"
#include "main_window_handlers.h"
#include "run_painter.h"
#include "surface_click.h"
#include "text_scale.h"
#include "touch_hold_timer.h"
#include "window_ids.h"
#include "window_timer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <windows.h>

#include <commctrl.h>

class RunTimer;

// The main window, drawn by Windows itself. At rest it shows the control panel and the guide
// framing the instructions; Start turns it into a black borderless surface over the whole
// primary monitor, on which the guide walks row by row. A click on that surface, or Escape,
// brings the panel back. The handlers are the shared ones; this class is their view in Win32.
class TfrmMain : public MainWindowHandlers, private MainView
{
public:
    // Creates the window, hidden, with all its controls, then runs FormCreate.
    explicit TfrmMain(HINSTANCE instance);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain &) = delete;
    TfrmMain &operator=(const TfrmMain &) = delete;

    void show(int how);
    HWND handle() const { return handle_; }

    // Looks at an input message before it is dispatched, to the window or to any control of
    // it; true when it is to be dropped. `extraInfo` is GetMessageExtraInfo() for it.
    bool filterInput(const MSG &message, LPARAM extraInfo);

    // For the program's message loop, which waits for the frame pacer's wake itself: the
    // timeout of its wait, whether the wake is due once the wait timed out, and that it is.
    DWORD frameWakeTimeout() const { return frameWake_.timeout(); }
    bool frameWakeDue() const { return frameWake_.due(); }
    void frameWakeFired() { frames_.wakeTimerFired(); }

    HWND Panel1 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND btnStart = nullptr;
    HWND btnExit = nullptr;
    HWND tbSpeed = nullptr;
    HWND MemoGuidance = nullptr;
    std::unique_ptr<RunTimer> Timer1;

private:
    static LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK panelProcedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

    // MainView
    void setPanelVisible(bool visible) override;
    void enterRunMode() override;
    void hideGuidance() override;
    void placeGuide(int left, int top) override;
    layout::Size guideSize() const override;
    layout::Size screenSize() const override;
    void guideStepped(bool runEnded) override;
    int speedPosition() const override;
    void setSpeedPosition(int position) override;
    RunTimerBase &runTimer() override;
    void showError(const std::string &text) override;
    void requestClose() override;

    // main_controls.cpp
    void registerClasses();
    void createControls();
    // Fonts, pictures and every control's place and size at the density.
    void applyScale(int dotsPerInch);
    void placeControl(HWND control, const layout::Box &box);
    void placeLabel(HWND label, const layout::Label &entry);
    void addToolTip(HWND control, const char *text);
    void centreOnPrimaryMonitor();

    void paint();
    RECT guideRect() const;
    bool onGuide(POINT point) const;
    void coverPrimaryMonitor();
    static MONITORINFO primaryMonitor();
    // The display's frame period, for pacing the guide's paints.
    void readFrameRate();
    void activated(bool active);
    void pressFocusedButton();
    void speedMayHaveChanged();

    // Painting the guide at most once per display frame while it steps fast.
    void guideMoved();
    void paintGuideNow();
    // The run's picture moved by one copy, outside WM_PAINT; false where it must be painted.
    bool moveGuidePicture(const RECT &guide);
    void readScreenSize();
    std::int64_t nanoseconds() const;
    static std::int64_t milliseconds();
    // The ring that shows a held touch's progress: where it is now, in client pixels.
    void updateHoldRing();
    RECT holdRingRect() const;

    HINSTANCE instance_;
    HWND handle_ = nullptr;
    HWND toolTips_ = nullptr;

    TextScale scale_;
    std::wstring fontFamily_;
    HFONT font_ = nullptr;
    HIMAGELIST startPictures_ = nullptr;
    HIMAGELIST exitPictures_ = nullptr;

    bool runMode_ = false;
    POINT guidePosition_ { 0, 0 };
    layout::Size guideSize_ { layout::TPaper.width, layout::TPaper.height };
    // Where the guide was when its place was last painted.
    RECT paintedGuide_ {};
    RunPainter runPainter_;
    // The primary monitor's size in pixels, read again when the display or its settings change.
    layout::Size screenPixels_ {};
    int reportedSpeed_ = layout::SpeedDefault;
    SurfaceClick surfaceClick_;
    StartDoubleClick doubleClick_;
    HWND focusBeforeDeactivation_ = nullptr;

    // The hold's ring as last asked for, and where any picture of it may be on the screen.
    std::optional<HoldRing::Shown> holdRing_;
    RECT paintedRing_ {};

    LARGE_INTEGER counterFrequency_ {};
    LoopWakeTimer frameWake_ { handle_, window_ids::FrameTimer, [this] { return nanoseconds(); } };
    FramePacer frames_ { frameWake_, [this] { return nanoseconds(); }, [this] { guideMoved(); } };
    WindowTimer holdWake_ { handle_, window_ids::HoldTimer };
    TouchHoldTimer hold_ { touchGuard(), holdWake_, milliseconds, [this] {
                              RunHandler([this] { touchHeld(); });
                              updateHoldRing();
                          } };
};

// Names the program on the task bar and captions its error boxes.
constexpr const char *ApplicationTitle = layout::ApplicationTitle;

// The one main window, reachable before its creation handler has run.
extern TfrmMain *frmMain;
