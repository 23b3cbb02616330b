#pragma once

#include "run_timer_base.h"

#include <QObject>

class QSocketNotifier;
class QTimer;

// The run's timer in Qt's event loop. Its ticks are ordinary events of the GUI event loop;
// expirations missed while a handler runs come as one tick.
class RunTimer : public QObject, public RunTimerBase
{
    Q_OBJECT

public:
    explicit RunTimer(QObject *parent = nullptr);
    ~RunTimer() override;

signals:
    void timeout();

private:
    void arm(int milliseconds) override;
    void disarm() override;
    void expired();

#ifdef Q_OS_LINUX
    int timerFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
#else
    QTimer *timer_ = nullptr;
#endif
};
