#include "frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

FramePacer::FramePacer(QWidget *window)
    : QObject(window)
    , window_(window)
{
    clock_.start();
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, [this] {
        if (held_) {
            paintHeld();
        }
    });
    window_->installEventFilter(this);
}

qint64 FramePacer::frameNanoseconds() const
{
    const QScreen *screen = window_->screen();
    const qreal rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<qint64>(1e9 / rate);
}

// Steps come faster than frames, and the next one is still to be expected.
bool FramePacer::pacing() const
{
    return stepsAreFast_ && clock_.nsecsElapsed() - lastStep_ < frameNanoseconds();
}

bool FramePacer::frameDue() const
{
    return clock_.nsecsElapsed() - lastFrame_ >= frameNanoseconds();
}

bool FramePacer::eventFilter(QObject *object, QEvent *event)
{
    if (object != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (!delivering_ && pacing() && !frameDue()) {
        held_ = true;
        if (!fallback_.isActive()) {
            fallback_.start(static_cast<int>(2 * frameNanoseconds() / 1'000'000));
        }
        return true;
    }
    held_ = false;
    fallback_.stop();
    lastFrame_ = clock_.nsecsElapsed();
    return false;
}

void FramePacer::stepped(bool last)
{
    const qint64 now = clock_.nsecsElapsed();
    stepsAreFast_ = !last && lastStep_ >= 0 && now - lastStep_ < frameNanoseconds();
    lastStep_ = last ? -1 : now;
    if (held_ && (last || frameDue())) {
        paintHeld();
    }
}

void FramePacer::paintHeld()
{
    // Qt posts no further request while one is outstanding, so the held one is sent now.
    QEvent request(QEvent::UpdateRequest);
    delivering_ = true;
    QCoreApplication::sendEvent(window_, &request);
    delivering_ = false;
}
