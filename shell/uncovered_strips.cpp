/*
 * Cuts the old box into bands around its overlap with the new one; where the two do not overlap,
 * the whole old box is the first strip.
 */
#include "uncovered_strips.h"

#include <algorithm>

namespace
{

bool hasArea(const layout::Box &box)
{
    return box.width > 0 && box.height > 0;
}

// The box between two edges, or none where they cross.
layout::Box between(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return {};
    }
    return { left, top, right - left, bottom - top };
}

} // namespace

UncoveredStrips UncoveredBy(const layout::Box &before, const layout::Box &place)
{
    UncoveredStrips result;
    if (!hasArea(before)) {
        return result;
    }
    const int right = before.left + before.width, bottom = before.top + before.height;
    const int top = std::max(before.top, place.top);
    const int lowest = std::min(bottom, place.top + place.height);
    const int left = std::max(before.left, place.left);
    const int rightmost = std::min(right, place.left + place.width);
    if (!hasArea(place) || lowest <= top || rightmost <= left) {
        result.strips[0] = before;
        return result;
    }
    // Example: an old box 100 by 100 at (0, 0) and a new one of that size at (5, 0) give top 0,
    // lowest 100, left 5 and rightmost 100, so only strips[2] has area: 5 wide, 100 high.
    result.strips[0] = between(before.left, before.top, right, top);
    result.strips[1] = between(before.left, lowest, right, bottom);
    result.strips[2] = between(before.left, top, left, lowest);
    result.strips[3] = between(rightmost, top, right, lowest);
    return result;
}
