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
//
// The program's own message loop takes the waiting over (waitInLoop()): it waits on the timer
// itself, with the messages, and runs each expiration at once, sparing the helper's wake-up and
// a posted message a tick. Only while a modal loop runs, which never looks at the timer, does
// the helper wait and post again (ModalLoop).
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

    // From now on the window's thread waits on the timer itself, outside modal loops.
    void waitInLoop();
    // The handle for the message loop to wait on, or null while nothing is to be waited for
    // there. An auto-reset timer: the wait that wakes takes the expiration, and however many
    // came meanwhile it is one.
    HANDLE loopHandle() const { return armed_ && !posting_ ? timer_.handle : nullptr; }
    // Whether a wait on loopHandle() that woke is a tick to run. A stop or a new setting takes
    // any expiration left, so a wake is never one of an old setting.
    bool takeExpiration() const { return armed_; }

    // Held while a modal loop runs on the window's thread: ticks come as messages meanwhile.
    class ModalLoop
    {
    public:
        explicit ModalLoop(RunTimer &timer)
            : timer_(timer)
        {
            timer_.enterModalLoop();
        }
        ~ModalLoop() { timer_.leaveModalLoop(); }
        ModalLoop(const ModalLoop &) = delete;
        ModalLoop &operator=(const ModalLoop &) = delete;

    private:
        RunTimer &timer_;
    };
    void enterModalLoop();
    void leaveModalLoop();
    // Told whether the program's loop waits on the timer now (false while a modal loop runs).
    std::function<void(bool)> onLoopWaitsChanged;

private:
    void arm(int milliseconds) override;
    void disarm() override;
    void cancelLocked();
    void setPosting(bool posting);
    void waitForExpirations();
    static DWORD WINAPI threadMain(void *timer);

    HWND window_;
    UINT message_;
    TimerMaker makeTimer_;

    std::mutex mutex_;
    // All below are shared with the helper thread, under mutex_. Only the window's thread
    // writes them, so it may read them without the lock.
    WaitableTimer timer_;
    bool armed_ = false;
    // Counts the settings of the timer; a tick carries the one it was posted under.
    std::uint32_t generation_ = 0;
    bool tickOutstanding_ = false;
    // Whether the helper waits on the timer and posts; written on the window's thread only.
    bool posting_ = true;
    bool loopWaits_ = false;
    int modalDepth_ = 0;

    HANDLE changed_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
    bool resolutionRaised_ = false;
};
