#pragma once

#include "run_timer_base.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <windows.h>

// A waitable timer for the run to wait on; `coarse` when it needs the system's timer
// resolution raised to 1 ms to keep short periods. A null handle is a refusal.
struct WaitableTimer {
    HANDLE handle = nullptr;
    bool coarse = false;
};
// A high-resolution waitable timer where the system has one, else a plain one.
WaitableTimer MakeWaitableTimer();

// The run's timer. A waitable timer counts the period on the grid start + k * interval, to the
// fraction of a millisecond, where SetTimer cannot tick faster than about every 10 ms. A helper
// thread waits on it and posts one message to the window for each expiration; while that
// message is still in the queue, further expirations are not posted, so missed ones come as one
// tick. Ticks are thus ordinary messages of the window's thread, one at a time, and they keep
// coming while a modal box runs its own message loop.
class RunTimer : public RunTimerBase
{
public:
    using TimerMaker = std::function<WaitableTimer()>;

    // Ticks are posted to `window` as `message`; the window passes each one to takeTick().
    RunTimer(HWND window, UINT message, TimerMaker makeTimer = MakeWaitableTimer);
    ~RunTimer() override;
    RunTimer(const RunTimer &) = delete;
    RunTimer &operator=(const RunTimer &) = delete;

    // True when a tick message belongs to the current period and so is to be run; a tick
    // posted before the timer was stopped or re-armed is not.
    bool takeTick(WPARAM wParam);

private:
    void arm(int milliseconds) override;
    void disarm() override;
    void cancelLocked();
    void waitForExpirations();
    static DWORD WINAPI threadMain(void *timer);

    HWND window_;
    UINT message_;
    TimerMaker makeTimer_;

    std::mutex mutex_;
    // All below are shared with the helper thread, under mutex_.
    WaitableTimer timer_;
    bool armed_ = false;
    // Counts the settings of the timer; a tick carries the one it was posted under.
    std::uint32_t generation_ = 0;
    bool tickOutstanding_ = false;

    HANDLE changed_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
    bool resolutionRaised_ = false;
};
