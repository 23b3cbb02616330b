/*
 * Funnels both setters into update(), which drops a running count, arms a new one when the switch
 * is on and the interval is positive, and calls onTickingChanged only if the outcome differs from
 * before.
 */
#include "run_timer_base.h"

ETimerRefused::ETimerRefused()
    : std::runtime_error("タイマーを取得できません")
{
}

void RunTimerBase::setEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        update();
    }
}

void RunTimerBase::setInterval(int milliseconds)
{
    if (milliseconds != interval_) {
        interval_ = milliseconds;
        update();
    }
}

void RunTimerBase::update()
{
    if (ticking_) {
        disarm();
    }
    if (!enabled_ || interval_ <= 0) {
        setTicking(false);
        return;
    }
    try {
        arm(interval_);
    } catch (...) {
        // Settled before the rethrow, so the listener hears of the stop while enabled_ stays true.
        setTicking(false);
        throw;
    }
    setTicking(true);
}

void RunTimerBase::setTicking(bool ticking)
{
    if (ticking != ticking_) {
        ticking_ = ticking;
        if (onTickingChanged) {
            onTickingChanged(ticking);
        }
    }
}
