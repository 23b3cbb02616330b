#include "update_request_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

UpdateRequestFilter::UpdateRequestFilter(QWidget *window, Clock clock)
    : QObject(window)
    , window_(window)
    , wake_([this] { pacer_.wakeTimerFired(); })
    , pacer_(wake_, clock ? std::move(clock) : Clock([this] { return elapsed_.nsecsElapsed(); }),
          [this] { sendUpdateRequest(); })
{
    elapsed_.start();
    window_->installEventFilter(this);
}

qint64 UpdateRequestFilter::frameNanoseconds() const
{
    const QScreen *screen = window_->screen();
    const qreal rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<qint64>(1e9 / rate);
}

bool UpdateRequestFilter::eventFilter(QObject *object, QEvent *event)
{
    if (object != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    pacer_.setPeriod(frameNanoseconds());
    return !pacer_.mayPaintNow();
}

void UpdateRequestFilter::sendUpdateRequest()
{
    // Qt posts no further request while one is outstanding, so the held one is sent now. It is
    // sent only when a frame may be painted, so the filter lets it through.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}
