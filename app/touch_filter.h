#pragma once

#include "qt_wake_timer.h"
#include "touch_hold_timer.h"

#include <QElapsedTimer>
#include <QObject>

class HoldRingView;
class MainWindowHandlers;
class QWidget;
class TouchGuard;

// Feeds the main window's touches to its TouchGuard and drops what the guard says to drop, so
// that Qt makes no mouse events of them either. It watches the window's native window, so that
// nothing below it sees a dropped touch. A touch held still long enough hands over to the
// handlers.
class TouchFilter : public QObject
{
    Q_OBJECT

public:
    TouchFilter(QWidget &window, MainWindowHandlers &handlers);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool filterTouch(QEvent *event);
    qint64 now() const { return clock_.elapsed(); }

    QWidget &window_;
    TouchGuard &guard_;
    QElapsedTimer clock_;
    QtWakeTimer holdWake_;
    TouchHoldTimer hold_;
    HoldRingView *ring_ = nullptr;
};
