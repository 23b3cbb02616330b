#include "painted_guide.h"

RECT GuideLeftOnScreen(const RECT &before, bool beforeErased, const RECT &drawn)
{
    if (beforeErased || IsRectEmpty(&before)) {
        return IsRectEmpty(&drawn) ? RECT {} : drawn;
    }
    if (IsRectEmpty(&drawn)) {
        return before;
    }
    RECT both;
    UnionRect(&both, &before, &drawn);
    return both;
}

bool WholeIn(const RECT &rect, HRGN region)
{
    if (IsRectEmpty(&rect)) {
        return true;
    }
    HRGN outside = CreateRectRgnIndirect(&rect);
    const int kind = CombineRgn(outside, outside, region, RGN_DIFF);
    DeleteObject(outside);
    return kind == NULLREGION;
}

Uncovered UncoveredBy(const RECT &before, const RECT &place)
{
    Uncovered result;
    RECT overlap;
    if (IsRectEmpty(&before)) {
        return result;
    }
    if (!IntersectRect(&overlap, &before, &place)) {
        result.strips[0] = before;
        return result;
    }
    result.strips[0] = { before.left, before.top, before.right, overlap.top };
    result.strips[1] = { before.left, overlap.bottom, before.right, before.bottom };
    result.strips[2] = { before.left, overlap.top, overlap.left, overlap.bottom };
    result.strips[3] = { overlap.right, overlap.top, before.right, overlap.bottom };
    for (RECT &strip : result.strips) {
        if (IsRectEmpty(&strip)) {
            strip = {};
        }
    }
    return result;
}
