#pragma once

#include "wake_timer.h"

#include <QTimer>

#include <functional>

// The shared rules' wake timer, as a precise single-shot QTimer of the GUI thread.
class QtWakeTimer : public WakeTimer
{
public:
    explicit QtWakeTimer(std::function<void()> fired)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fired));
    }

    void start(std::int64_t milliseconds) override { timer_.start(static_cast<int>(milliseconds)); }
    void stop() override { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }

private:
    QTimer timer_;
};
