#include "guide_paint.h"

void PaintGuide(HDC dc, const RECT &guide, int penWidth)
{
    // The hatch, anchored to the guide's corner; transparent between its lines. Made once: the
    // guide is painted up to once a display frame for the whole run.
    static const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 255));
    POINT oldOrigin;
    SetBrushOrgEx(dc, guide.left, guide.top, &oldOrigin);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldBrush = SelectObject(dc, hatch);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen a rectangle leaves out its right and bottom edges.
    Rectangle(dc, guide.left, guide.top, guide.right + 1, guide.bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, oldMode);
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
