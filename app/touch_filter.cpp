/*
 * Reports each touch point to guard_ as down, moved or up, then lets hold_ and ring_ catch up with
 * the guard's new state. One point to be dropped drops the whole event, since Qt delivers its
 * points together. The filter on the widget only finds the native window; touches are taken from
 * that window.
 */
#include "touch_filter.h"

#include "hold_ring_view.h"
#include "main_window_handlers.h"
#include "touch_guard.h"

#include <QEvent>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

namespace
{

bool isTouch(QEvent::Type type)
{
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd
        || type == QEvent::TouchCancel;
}

} // namespace

// The callbacks use hold_ and ring_, which are set after holdWake_ is built, so none of them may
// run before the constructor is done.
TouchFilter::TouchFilter(QWidget &window, MainWindowHandlers &handlers)
    : QObject(&window)
    , window_(window)
    , guard_(handlers.touchGuard())
    , holdWake_([this] { hold_.wakeTimerFired(); })
    , hold_(
          guard_, holdWake_, [this] { return now(); },
          [this, &handlers] {
              handlers.RunHandler([&handlers] { handlers.touchHeld(); });
              ring_->follow();
          })
{
    clock_.start();
    ring_ = new HoldRingView(window_, guard_, [this] { return now(); });
    window_.installEventFilter(this);
}

bool TouchFilter::eventFilter(QObject *object, QEvent *event)
{
    // The native window exists only once the window is shown; watch it from then on.
    if (object == &window_) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
            if (QWindow *handle = window_.windowHandle()) {
                // Both events can come for the same native window, and Show comes again at each
                // showing; the filter still sits on it once.
                handle->removeEventFilter(this);
                handle->installEventFilter(this);
            }
        }
        return false;
    }
    return isTouch(event->type()) && filterTouch(event);
}

bool TouchFilter::filterTouch(QEvent *event)
{
    auto *touch = static_cast<QTouchEvent *>(event);
    bool drop = false;
    // A cancel lifts all its points whatever state they report, so that none stays down in the
    // guard.
    if (event->type() == QEvent::TouchCancel) {
        for (const QEventPoint &point : touch->points()) {
            drop = guard_.pointUp(point.id()) || drop;
        }
        drop = drop || guard_.locked();
    } else {
        for (const QEventPoint &point : touch->points()) {
            const QPoint at = point.position().toPoint();
            switch (point.state()) {
            case QEventPoint::Pressed:
                // The guard is called before `|| drop` is looked at: with the operands swapped, a
                // first point that is dropped would keep the second from being reported.
                drop = guard_.pointDown(point.id(), at.x(), at.y(), now()) || drop;
                break;
            case QEventPoint::Released:
                drop = guard_.pointUp(point.id()) || drop;
                break;
            // Points that have not moved come here too, with an unchanged position.
            default:
                drop = guard_.pointMoved(point.id(), at.x(), at.y()) || drop;
                break;
            }
        }
    }
    hold_.touchesChanged();
    ring_->follow();
    if (drop) {
        // Accepted, so that Qt makes no mouse events of it either. (The X11 and Wayland
        // platforms hand Qt the touch itself, never the pointer events a server makes of it.)
        event->accept();
    }
    return drop;
}
