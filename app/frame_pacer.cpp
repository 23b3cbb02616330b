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
        if (pacing_.holding()) {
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

bool FramePacer::eventFilter(QObject *object, QEvent *event)
{
    if (object != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    const qint64 at = now();
    pacing_.setPeriod(frameNanoseconds());
    if (pacing_.holdRepaint(at)) {
        if (!fallback_.isActive()) {
            const qint64 wait = pacing_.nextFrameAt(at) - at;
            fallback_.start(static_cast<int>(wait / 1'000'000) + 1);
        }
        return true;
    }
    fallback_.stop();
    pacing_.painted(at);
    return false;
}

void FramePacer::stepped(bool last)
{
    if (pacing_.paintAfterStep(now(), last)) {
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
