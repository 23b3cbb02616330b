/*
 * Numbers time in slots of one period and remembers the last painted one; a caller asks mayPaint
 * first and reports the paint through painted.
 */
#include "frame_grid.h"

#include <limits>

FrameGrid::FrameGrid(std::int64_t periodNanoseconds)
    : period_(periodNanoseconds > 0 ? periodNanoseconds : 1)
    , lastPaintedSlot_(std::numeric_limits<std::int64_t>::min())
{
}

void FrameGrid::setPeriod(std::int64_t nanoseconds)
{
    if (nanoseconds > 0 && nanoseconds != period_) {
        period_ = nanoseconds;
        // Slot numbers counted in the old period mean nothing in the new one, so the mark goes
        // back to its starting value.
        lastPaintedSlot_ = std::numeric_limits<std::int64_t>::min();
    }
}

std::int64_t FrameGrid::slotOf(std::int64_t now) const
{
    // Floor division, so that times before the clock's origin fall in slots of their own.
    const std::int64_t slot = now / period_;
    // With a period of 10, -1 / 10 truncates to 0 and the correction gives slot -1.
    return (now % period_ != 0 && now < 0) ? slot - 1 : slot;
}

bool FrameGrid::mayPaint(std::int64_t now) const
{
    return slotOf(now) != lastPaintedSlot_;
}

void FrameGrid::painted(std::int64_t now)
{
    lastPaintedSlot_ = slotOf(now);
}

std::int64_t FrameGrid::nextSlotStart(std::int64_t now) const
{
    return (slotOf(now) + 1) * period_;
}
