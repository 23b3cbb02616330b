/*
 * Holds a repaint back only while steps are recent and the current slot has had its paint. A held
 * repaint is released by stepped or by the wake timer, both through paintHeld_, which leads back
 * to mayPaintNow.
 */
#include "frame_pacer.h"

#include <utility>

FramePacer::FramePacer(
    WakeTimer &wake, Clock clock, std::function<void()> paintHeld, std::int64_t periodNanoseconds)
    : wake_(wake)
    , clock_(std::move(clock))
    , paintHeld_(std::move(paintHeld))
    , period_(periodNanoseconds > 0 ? periodNanoseconds : SixtyHertz)
{
}

void FramePacer::setPeriod(std::int64_t nanoseconds)
{
    if (nanoseconds > 0 && nanoseconds != period_) {
        period_ = nanoseconds;
        painted_ = false;
    }
}

bool FramePacer::stepping(std::int64_t now) const
{
    // Two periods, about 33 ms at 60 Hz, let one late step pass before pacing ends.
    return stepSeen_ && now - lastStep_ < 2 * period_;
}

bool FramePacer::mayPaintNow()
{
    const std::int64_t now = clock_();
    held_ = stepping(now) && slotPainted(now);
    if (held_) {
        // A wake-up already pending serves later held repaints too. With 5,200,000 ns left in the
        // slot, it is set for 5 + 1 = 6 ms.
        if (!waking_) {
            waking_ = true;
            // Past the start of the next slot, in whole milliseconds.
            wake_.start(((slotOf(now) + 1) * period_ - now) / 1'000'000 + 1);
        }
        return false;
    }
    if (waking_) {
        waking_ = false;
        wake_.stop();
    }
    painted_ = true;
    paintedSlot_ = slotOf(now);
    return true;
}

void FramePacer::stepped(bool last)
{
    const std::int64_t now = clock_();
    // Set before paintHeld_ runs, so that after the last step mayPaintNow lets the repaint through
    // even in a painted slot.
    stepSeen_ = !last;
    lastStep_ = now;
    if (held_ && (last || !slotPainted(now))) {
        paintHeld_();
    }
}

void FramePacer::wakeTimerFired()
{
    // A toolkit's timer may repeat: this one is done.
    waking_ = false;
    wake_.stop();
    if (held_) {
        paintHeld_();
    }
}
