/*
 * Strokes a progress ring with two pens of equal width: the whole track first, then the filled
 * part over it on the same path.
 */
#include "hold_ring_paint.h"

namespace
{

HPEN ringPen(COLORREF colour, int thickness)
{
    LOGBRUSH brush { BS_SOLID, colour, 0 };
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, static_cast<DWORD>(thickness),
        &brush, 0, nullptr);
}

} // namespace

void PaintHoldRing(HDC dc, int x, int y, int outerRadius, int thickness, int filled, int steps)
{
    if (thickness < 1) {
        thickness = 1;
    }
    // The pen is centred on its path.
    const int radius = outerRadius - thickness / 2;
    // With outerRadius 20 and thickness 6 the path's radius is 17, so the stroke spans 14 to 20.
    HPEN track = ringPen(RGB(96, 96, 96), thickness);
    HPEN fill = ringPen(RGB(255, 255, 255), thickness);
    HGDIOBJ oldPen = SelectObject(dc, track);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, x - radius, y - radius, x + radius + 1, y + radius + 1);
    if (filled > 0 && steps > 0) {
        SelectObject(dc, fill);
        if (filled >= steps) {
            Ellipse(dc, x - radius, y - radius, x + radius + 1, y + radius + 1);
        } else {
            // From the top, clockwise: a negative sweep.
            MoveToEx(dc, x, y - radius, nullptr);
            // 3 of 12 steps give a sweep of -90 degrees, ending at the right.
            AngleArc(dc, x, y, static_cast<DWORD>(radius), 90.0f,
                -360.0f * static_cast<float>(filled) / static_cast<float>(steps));
        }
    }
    // GDI does not delete a pen that is still selected, so the old objects go back first.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(track);
}
