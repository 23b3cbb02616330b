/*
 * Keeps one deadline and delivers it by one of two routes: the program's loop asks timeout() and
 * due(), or a window timer sends WM_TIMER. setLoopWaits switches routes and carries a pending
 * deadline across. Passing the deadline does not clear it; stop() does, and start() replaces it.
 */
#include "loop_wake_timer.h"

#include <utility>

LoopWakeTimer::LoopWakeTimer(const HWND &window, UINT_PTR id, Clock clock)
    : window_(window)
    , id_(id)
    , clock_(std::move(clock))
{
}

void LoopWakeTimer::start(std::int64_t milliseconds)
{
    pending_ = true;
    due_ = clock_() + milliseconds * 1'000'000;
    if (!loopWaits_) {
        setWindowTimer(milliseconds);
    }
}

void LoopWakeTimer::stop()
{
    pending_ = false;
    if (windowTimer_) {
        windowTimer_ = false;
        KillTimer(window_, id_);
    }
}

void LoopWakeTimer::setLoopWaits(bool waits)
{
    if (waits == loopWaits_) {
        return;
    }
    loopWaits_ = waits;
    if (waits && windowTimer_) {
        windowTimer_ = false;
        KillTimer(window_, id_);
    } else if (!waits && pending_) {
        // What is left of it, rounded up; one already past comes at the next timer message.
        const std::int64_t left = due_ - clock_();
        setWindowTimer(left > 0 ? (left + 999'999) / 1'000'000 : 0);
    }
}

void LoopWakeTimer::setWindowTimer(std::int64_t milliseconds)
{
    // If SetTimer fails the flag stays false, and no KillTimer follows.
    windowTimer_ = SetTimer(window_, id_, static_cast<UINT>(milliseconds), nullptr) != 0;
}

DWORD LoopWakeTimer::timeout() const
{
    if (!pending_ || !loopWaits_) {
        return INFINITE;
    }
    const std::int64_t left = due_ - clock_();
    // Rounded up, as waking early would find due() still false: 2,300,000 ns left gives 3 ms.
    return left > 0 ? static_cast<DWORD>((left + 999'999) / 1'000'000) : 0;
}

bool LoopWakeTimer::due() const
{
    return pending_ && loopWaits_ && clock_() >= due_;
}
