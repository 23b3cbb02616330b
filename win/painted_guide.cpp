/*
 * Works out which rectangle may still show the guide after a paint, and whether a region covers a
 * rectangle completely.
 */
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
    // What is left of the rectangle outside the region; a failed call gives ERROR and so false.
    const int kind = CombineRgn(outside, outside, region, RGN_DIFF);
    DeleteObject(outside);
    return kind == NULLREGION;
}
