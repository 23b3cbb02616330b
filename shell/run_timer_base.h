#pragma once

#include <functional>
#include <stdexcept>

// The system would not give the program a timer.
class ETimerRefused : public std::runtime_error
{
public:
    ETimerRefused();
};

// What the run's timer means, whatever counts the time underneath: an Enabled switch and an
// Interval in milliseconds. Setting either to the value it has changes nothing; any other
// change restarts the period at once. A timer the system refuses raises ETimerRefused and
// still counts as enabled, so only a change of interval tries again.
class RunTimerBase
{
public:
    virtual ~RunTimerBase() = default;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);

    // True while the system is counting; false when off or refused.
    bool isTicking() const { return ticking_; }

    // Told whenever isTicking() changes.
    std::function<void(bool ticking)> onTickingChanged;

protected:
    // Starts counting a period of `milliseconds` from now, on the grid now + k * period;
    // raises ETimerRefused when the system says no.
    virtual void arm(int milliseconds) = 0;
    // Stops counting and drops expirations not yet delivered.
    virtual void disarm() = 0;

private:
    void update();
    void setTicking(bool ticking);

    bool enabled_ = false;
    int interval_ = 100;
    bool ticking_ = false;
};
