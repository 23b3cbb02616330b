#pragma once

#include <cstdint>

// Paces painting to the display: at most one frame in each slot of a fixed grid of frame
// periods. A grid, not a full period counted from the last paint, so that steps that come a
// little faster than frames still get a frame each slot instead of every other one.
class FrameGrid
{
public:
    explicit FrameGrid(std::int64_t periodNanoseconds = 16'666'667);

    void setPeriod(std::int64_t nanoseconds);
    std::int64_t period() const { return period_; }

    // True when no frame has been painted yet in the slot that `now` falls in.
    bool mayPaint(std::int64_t now) const;
    void painted(std::int64_t now);
    // Where the slot after the one `now` falls in begins.
    std::int64_t nextSlotStart(std::int64_t now) const;

private:
    std::int64_t slotOf(std::int64_t now) const;

    std::int64_t period_;
    std::int64_t lastPaintedSlot_;
};
