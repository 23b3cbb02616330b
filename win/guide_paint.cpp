#include "guide_paint.h"

#include <vector>

namespace
{

// Merges a white-on-black pattern into what is there: white where it is white, untouched where
// it is black.
constexpr DWORD mergePattern = 0x00FA0089; // DPo

// One tile of the hatch, white lines on black, as a pattern brush. Made again only when the
// density changes: the guide is painted up to once a display frame for the whole run.
HBRUSH hatchBrush(int spacing, int lineWidth)
{
    static HBRUSH brush = nullptr;
    static int madeSpacing = 0;
    static int madeWidth = 0;
    if (brush != nullptr && madeSpacing == spacing && madeWidth == lineWidth) {
        return brush;
    }
    std::vector<DWORD> pixels(static_cast<std::size_t>(spacing) * spacing);
    for (int y = 0; y < spacing; ++y) {
        for (int x = 0; x < spacing; ++x) {
            pixels[static_cast<std::size_t>(y) * spacing + x]
                = HatchLit(x, y, spacing, lineWidth) ? 0x00FFFFFF : 0;
        }
    }
    HBITMAP tile = CreateBitmap(spacing, spacing, 1, 32, pixels.data());
    HBRUSH made = CreatePatternBrush(tile);
    DeleteObject(tile);
    if (brush != nullptr) {
        DeleteObject(brush);
    }
    brush = made;
    madeSpacing = spacing;
    madeWidth = lineWidth;
    return brush;
}

} // namespace

bool HatchLit(int x, int y, int spacing, int lineWidth)
{
    // Lines down to the right and up to the right, as the pattern of 8 pixels at 96 dpi has.
    const int falling = ((x - y) % spacing + spacing) % spacing;
    const int rising = (x + y + 1) % spacing;
    return falling < lineWidth || rising < lineWidth;
}

void PaintGuide(HDC dc, const RECT &guide, int penWidth, int hatchSpacing, int lineWidth)
{
    if (hatchSpacing < 2) {
        hatchSpacing = 2;
    }
    if (lineWidth < 1) {
        lineWidth = 1;
    }
    POINT oldOrigin;
    SetBrushOrgEx(dc, guide.left, guide.top, &oldOrigin);
    HGDIOBJ oldBrush = SelectObject(dc, hatchBrush(hatchSpacing, lineWidth));
    PatBlt(dc, guide.left, guide.top, guide.right - guide.left, guide.bottom - guide.top,
        mergePattern);
    SelectObject(dc, oldBrush);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);

    // The frame fills the outermost pixels, with square corners.
    const auto frame = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT edges[] = {
        { guide.left, guide.top, guide.right, guide.top + penWidth },
        { guide.left, guide.bottom - penWidth, guide.right, guide.bottom },
        { guide.left, guide.top, guide.left + penWidth, guide.bottom },
        { guide.right - penWidth, guide.top, guide.right, guide.bottom },
    };
    for (const RECT &edge : edges) {
        FillRect(dc, &edge, frame);
    }
}
