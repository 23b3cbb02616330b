#include "run_timer.h"

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#else
#include <QTimer>
#endif

ETimerRefused::ETimerRefused()
    : std::runtime_error("タイマーを取得できません")
{
}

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

void RunTimer::setEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        update();
    }
}

void RunTimer::setInterval(int milliseconds)
{
    if (milliseconds != interval_) {
        interval_ = milliseconds;
        update();
    }
}

void RunTimer::update()
{
    disarm();
    if (enabled_ && interval_ > 0) {
        arm();
    }
}

#ifdef Q_OS_LINUX

// A timerfd keeps the period to the microsecond on the grid start + k * interval, where a
// QTimer rounds every wait up to a whole millisecond.
void RunTimer::arm()
{
    if (timerFd_ < 0) {
        timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timerFd_ < 0) {
            throw ETimerRefused();
        }
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read);
        connect(notifier_, &QSocketNotifier::activated, this, &RunTimer::expired);
    }
    const timespec period { interval_ / 1000, (interval_ % 1000) * 1'000'000L };
    const itimerspec setting { period, period };
    if (timerfd_settime(timerFd_, 0, &setting, nullptr) != 0) {
        throw ETimerRefused();
    }
    ticking_ = true;
}

void RunTimer::disarm()
{
    if (timerFd_ >= 0) {
        // Disarming also drops expirations not yet read.
        const itimerspec off {};
        timerfd_settime(timerFd_, 0, &off, nullptr);
    }
    ticking_ = false;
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

void RunTimer::arm()
{
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, &RunTimer::expired);
    }
    timer_->start(interval_);
    // QTimer can report itself active without having got a timer from the system.
    if (timer_->timerId() <= 0) {
        timer_->stop();
        throw ETimerRefused();
    }
    ticking_ = true;
}

void RunTimer::disarm()
{
    if (timer_ != nullptr) {
        timer_->stop();
    }
    ticking_ = false;
}

void RunTimer::expired()
{
    emit timeout();
}

#endif
