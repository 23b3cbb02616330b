#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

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
    void watchForHold();
    void checkHold();
    qint64 now() const { return clock_.elapsed(); }

    QWidget &window_;
    MainWindowHandlers &handlers_;
    TouchGuard &guard_;
    QElapsedTimer clock_;
    QTimer holdTimer_;
    HoldRingView *ring_;
};
