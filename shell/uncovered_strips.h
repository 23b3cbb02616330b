#pragma once

#include "layout.h"

#include <array>

// What of the guide's old place its new place leaves uncovered, for a frame of a run to fill: up
// to four boxes that do not overlap, the bands above and below the new place across the old
// one's width and the pieces left and right of it between them. Boxes of no area stand for none;
// an old place of no area leaves nothing.
struct UncoveredStrips {
    std::array<layout::Box, 4> strips {};

    const layout::Box *begin() const { return strips.data(); }
    const layout::Box *end() const { return strips.data() + strips.size(); }
};

UncoveredStrips UncoveredBy(const layout::Box &before, const layout::Box &place);
