#pragma once

#include "layout.h"

// Where the resting window goes and how large it is, whatever frame the system puts around it.
// All lengths are in one unit: the front-end's own, scaled with the display where it scales.
namespace window_frame
{

struct Extents {
    int left;
    int top;
    int right;
    int bottom;
};

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Point {
    int x;
    int y;
};

struct Sizes {
    layout::Size outer;
    layout::Size client;
};

// The designed outer size wherever it leaves the client at least `leastClient`; on an axis
// where the frame is thicker than that allows, the client keeps `leastClient` and the outer
// size grows by the difference, so that the frame never cuts the guide or the panel.
Sizes FramedSizes(const Extents &frame, layout::Size outer = layout::OuterSize,
    layout::Size leastClient = layout::AssumedClientSize);

// The frame's top-left corner for a window of `outer` size: centred in the work area, but never
// left of it or above it, so that the caption bar and the panel stay on a small screen.
Point PlaceInWorkArea(const Rect &workArea, layout::Size outer);

} // namespace window_frame
