#include "touch_hold_timer.h"

#include "touch_guard.h"

#include <algorithm>
#include <utility>

TouchHoldTimer::TouchHoldTimer(
    const TouchGuard &guard, WakeTimer &wake, Clock clock, std::function<void()> held)
    : guard_(guard)
    , wake_(wake)
    , clock_(std::move(clock))
    , held_(std::move(held))
{
}

void TouchHoldTimer::touchesChanged()
{
    const std::optional<std::int64_t> deadline = guard_.holdDeadline();
    if (deadline == waitingFor_) {
        return;
    }
    waitingFor_ = deadline;
    if (deadline) {
        wake_.start(std::max<std::int64_t>(0, *deadline - clock_()));
    } else {
        wake_.stop();
    }
}

void TouchHoldTimer::wakeTimerFired()
{
    // A toolkit's timer may repeat: this one is done.
    waitingFor_.reset();
    wake_.stop();
    if (guard_.heldLongEnough(clock_())) {
        held_();
    } else {
        // Woken early, or the touch that was held is another one now.
        touchesChanged();
    }
}
