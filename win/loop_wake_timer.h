#pragma once

#include "wake_timer.h"

#include <cstdint>
#include <functional>
#include <windows.h>

// The frame pacer's wake timer. While the program's own message loop waits on the run timer, it
// waits for this deadline too, as the timeout of that wait, which costs no call to the system
// when the timer is started or stopped (once in each display frame while the guide steps fast).
// Elsewhere, in a modal loop or any loop but the program's, it is a timer of the window,
// reported with WM_TIMER and its identifier.
class LoopWakeTimer : public WakeTimer
{
public:
    // Nanoseconds of a steady clock.
    using Clock = std::function<std::int64_t()>;

    LoopWakeTimer(const HWND &window, UINT_PTR id, Clock clock);

    void start(std::int64_t milliseconds) override;
    void stop() override;

    // Whether the program's loop waits for the deadline now.
    void setLoopWaits(bool waits);
    // The timeout in milliseconds for that loop's wait: INFINITE while no deadline is set.
    DWORD timeout() const;
    // True once the deadline has passed; the loop then tells the pacer.
    bool due() const;

private:
    void setWindowTimer(std::int64_t milliseconds);

    const HWND &window_;
    UINT_PTR id_;
    Clock clock_;
    bool loopWaits_ = false;
    bool pending_ = false;
    std::int64_t due_ = 0;
    bool windowTimer_ = false;
};
