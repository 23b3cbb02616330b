#include "run_timer.h"

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#else
#include <QTimer>
#endif

RunTimer::RunTimer(QObject *parent)
    : QObject(parent)
{
}

RunTimer::~RunTimer()
{
#ifdef Q_OS_LINUX
    delete notifier_;
    if (timerFd_ >= 0) {
        ::close(timerFd_);
    }
#endif
}

#ifdef Q_OS_LINUX

// A timerfd keeps the period to the microsecond on the grid start + k * interval, where a
// QTimer rounds every wait up to a whole millisecond.
void RunTimer::arm(int milliseconds)
{
    if (timerFd_ < 0) {
        timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timerFd_ < 0) {
            throw ETimerRefused();
        }
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read);
        connect(notifier_, &QSocketNotifier::activated, this, &RunTimer::expired);
    }
    const timespec period { milliseconds / 1000, (milliseconds % 1000) * 1'000'000L };
    const itimerspec setting { period, period };
    if (timerfd_settime(timerFd_, 0, &setting, nullptr) != 0) {
        throw ETimerRefused();
    }
}

void RunTimer::disarm()
{
    if (timerFd_ >= 0) {
        // Disarming also drops expirations not yet read.
        const itimerspec off {};
        timerfd_settime(timerFd_, 0, &off, nullptr);
    }
}

void RunTimer::expired()
{
    std::uint64_t expirations = 0;
    // A notification can come with nothing to read; that is no tick.
    if (::read(timerFd_, &expirations, sizeof expirations) == sizeof expirations
        && expirations > 0) {
        emit timeout();
    }
}

#else

void RunTimer::arm(int milliseconds)
{
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, &RunTimer::expired);
    }
    timer_->start(milliseconds);
    // QTimer can report itself active without having got a timer from the system.
    if (timer_->timerId() <= 0) {
        timer_->stop();
        throw ETimerRefused();
    }
}

void RunTimer::disarm()
{
    if (timer_ != nullptr) {
        timer_->stop();
    }
}

void RunTimer::expired()
{
    emit timeout();
}

#endif
