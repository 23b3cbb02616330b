#include "frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

FramePacer::FramePacer(QWidget *window, std::function<bool()> pacing)
    : QObject(window)
    , window_(window)
    , pacing_(std::move(pacing))
{
    sinceFrame_.start();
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

bool FramePacer::frameDue() const
{
    return sinceFrame_.nsecsElapsed() >= frameNanoseconds();
}

bool FramePacer::eventFilter(QObject *object, QEvent *event)
{
    if (object != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (!delivering_ && pacing_() && !frameDue()) {
        held_ = true;
        if (!fallback_.isActive()) {
            fallback_.start(static_cast<int>(2 * frameNanoseconds() / 1'000'000));
        }
        return true;
    }
    held_ = false;
    fallback_.stop();
    sinceFrame_.restart();
    return false;
}

void FramePacer::stepped()
{
    if (held_ && (frameDue() || !pacing_())) {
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
