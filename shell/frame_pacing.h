#pragma once

#include "frame_grid.h"

#include <cstdint>

// When a window whose contents step more often than the display shows frames may paint: at most
// once in each display frame while steps keep coming, so that painting never delays a step, and
// every change still reaches the screen, merged into the next frame. Times are nanoseconds of
// any steady clock.
class FramePacing
{
public:
    explicit FramePacing(std::int64_t periodNanoseconds = 16'666'667);

    void setPeriod(std::int64_t nanoseconds) { grid_.setPeriod(nanoseconds); }
    std::int64_t period() const { return grid_.period(); }

    // A repaint is asked for. True when it is to be held back: steps are coming and this
    // display frame has had its paint. A held repaint is painted when paintAfterStep says so,
    // or by the caller at nextFrameAt() if no step comes.
    bool holdRepaint(std::int64_t now);
    // A frame went to the screen; nothing is held any more.
    void painted(std::int64_t now);
    // Called after each step. True when the held repaint is to be painted now: in a later frame,
    // or at once after the last step of a series.
    bool paintAfterStep(std::int64_t now, bool lastStep);

    bool holding() const { return held_; }
    std::int64_t nextFrameAt(std::int64_t now) const { return grid_.nextSlotStart(now); }

private:
    // Steps are coming, and the next one is still to be expected.
    bool stepping(std::int64_t now) const;

    FrameGrid grid_;
    std::int64_t lastStep_ = -1;
    bool held_ = false;
};
