#pragma once

#include <QObject>

#include <stdexcept>

class QSocketNotifier;
class QTimer;

// The system would not give the program a timer.
class ETimerRefused : public std::runtime_error
{
public:
    ETimerRefused();
};

// The run's timer. Its ticks are ordinary events of the GUI event loop; expirations missed while
// a handler runs come as one tick. Setting Enabled or Interval to the value it has changes
// nothing; any other change restarts the period at once. A timer the system refuses raises
// ETimerRefused and still counts as enabled, so only a change of interval tries again.
class RunTimer : public QObject
{
    Q_OBJECT

public:
    explicit RunTimer(QObject *parent = nullptr);
    ~RunTimer() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);

    // True while the system is counting; false when off or refused.
    bool isTicking() const { return ticking_; }

signals:
    void timeout();

private:
    void update();
    void arm();
    void disarm();
    void expired();

    bool enabled_ = false;
    int interval_ = 100;
    bool ticking_ = false;
#ifdef Q_OS_LINUX
    int timerFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
#else
    QTimer *timer_ = nullptr;
#endif
};
