/*
 * Works out the window's sizes and its place one axis at a time, with the same arithmetic for
 * width and height.
 */
#include "window_frame.h"

#include <algorithm>

namespace window_frame
{

namespace
{

int clientLength(int outer, int frame, int least)
{
    return std::max(outer - frame, least);
}

int centred(int start, int room, int length)
{
    // A length of 1200 in a room of 1000 starting at 0 would begin at -100; the maximum keeps it
    // at 0.
    return std::max(start, start + (room - length) / 2);
}

} // namespace

Sizes FramedSizes(const Extents &frame, layout::Size outer, layout::Size leastClient)
{
    const int across = frame.left + frame.right;
    const int down = frame.top + frame.bottom;
    const layout::Size client { clientLength(outer.width, across, leastClient.width),
        clientLength(outer.height, down, leastClient.height) };
    // Adding the frame back to the client makes the outer size grow where the minimum applied.
    return { { client.width + across, client.height + down }, client };
}

Point PlaceInWorkArea(const Rect &workArea, layout::Size outer)
{
    return { centred(workArea.left, workArea.width, outer.width),
        centred(workArea.top, workArea.height, outer.height) };
}

} // namespace window_frame
