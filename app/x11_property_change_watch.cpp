/*
 * Looks through the application's raw xcb events for property changes of one window and answers
 * them with a zero-delay timer. queued_ joins a burst: three changes before the timer runs make
 * one call of changed_. No event is held back from Qt.
 */
#include "x11_property_change_watch.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define WEXMOOR_HAVE_XCB_TYPES 1
#endif

X11PropertyChangeWatch::X11PropertyChangeWatch(QWidget &window, std::function<void()> changed)
    : window_(window)
    , changed_(std::move(changed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PropertyChangeWatch::~X11PropertyChangeWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11PropertyChangeWatch::nativeEventFilter(
    const QByteArray &eventType, void *message, qintptr *)
{
#ifdef WEXMOOR_HAVE_XCB_TYPES
    if (eventType != "xcb_generic_event_t" || queued_) {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    // internalWinId() is 0 until there is a native window and, unlike winId(), does not create
    // one.
    if (window_.internalWinId() != 0 && notify->window == window_.internalWinId()) {
        // After Qt itself has seen the change; never once the watch is gone.
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, so that a change arriving during it queues another.
            queued_ = false;
            changed_();
        });
    }
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}
