#include "frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

FramePacer::FramePacer(QWidget *window, Clock clock)
    : QObject(window)
    , window_(window)
    , clock_(std::move(clock))
{
    elapsed_.start();
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, [this] {
        if (held_) {
            paintHeld();
        }
    });
    window_->installEventFilter(this);
}

qint64 FramePacer::now() const
{
    return clock_ ? clock_() : elapsed_.nsecsElapsed();
}

qint64 FramePacer::frameNanoseconds() const
{
    const QScreen *screen = window_->screen();
    const qreal rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<qint64>(1e9 / rate);
}

bool FramePacer::stepping(qint64 at) const
{
    return lastStep_ >= 0 && at - lastStep_ < 2 * grid_.period();
}

bool FramePacer::eventFilter(QObject *object, QEvent *event)
{
    if (object != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    const qint64 at = now();
    grid_.setPeriod(frameNanoseconds());
    if (stepping(at) && !grid_.mayPaint(at)) {
        held_ = true;
        if (!fallback_.isActive()) {
            const qint64 wait = grid_.nextSlotStart(at) - at;
            fallback_.start(static_cast<int>(wait / 1'000'000) + 1);
        }
        return true;
    }
    held_ = false;
    fallback_.stop();
    grid_.painted(at);
    return false;
}

void FramePacer::stepped(bool last)
{
    const qint64 at = now();
    lastStep_ = last ? -1 : at;
    if (held_ && (last || grid_.mayPaint(at))) {
        paintHeld();
    }
}

void FramePacer::paintHeld()
{
    // Qt posts no further request while one is outstanding, so the held one is sent now. It is
    // sent only when a frame may be painted, so the filter lets it through.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}
