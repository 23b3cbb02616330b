#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QWidget;

// Calls back, from the event loop, when a window manager changes a property of the window on
// X11, as it does when it tells the window its frame. Elsewhere it never calls.
class X11PropertyChangeWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    X11PropertyChangeWatch(QWidget &window, std::function<void()> changed);
    ~X11PropertyChangeWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &window_;
    std::function<void()> changed_;
    bool queued_ = false;
};
