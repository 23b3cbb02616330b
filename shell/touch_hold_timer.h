#pragma once

#include "wake_timer.h"

#include <cstdint>
#include <functional>
#include <optional>

class TouchGuard;

// Waits for a touch held still long enough to unlock touch input: after every touch the
// front-end has fed to the guard it calls touchesChanged, which runs the wake timer until the
// guard's deadline; when the guard then says the touch was held long enough, `held` is called.
class TouchHoldTimer
{
public:
    // Milliseconds of the steady clock the guard's times come from.
    using Clock = std::function<std::int64_t()>;

    TouchHoldTimer(
        const TouchGuard &guard, WakeTimer &wake, Clock clock, std::function<void()> held);

    void touchesChanged();
    // The wake timer ran out.
    void wakeTimerFired();

private:
    const TouchGuard &guard_;
    WakeTimer &wake_;
    Clock clock_;
    std::function<void()> held_;
    // The deadline the timer runs for, while it runs.
    std::optional<std::int64_t> waitingFor_;
};
