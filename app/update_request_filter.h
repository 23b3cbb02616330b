#pragma once

#include "frame_pacer.h"
#include "qt_wake_timer.h"

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Holds back a window's repaints as the shared FramePacer says, so that it paints at most once
// per display frame while something in it steps more often than that: Qt's update requests to
// the window pass through it, and a held one is sent again when the pacer says to paint it.
class UpdateRequestFilter : public QObject
{
    Q_OBJECT

public:
    // Nanoseconds of a steady clock; tests give their own.
    using Clock = FramePacer::Clock;

    explicit UpdateRequestFilter(QWidget *window, Clock clock = {});

    // Called after each step; the last step of a series is painted at once.
    void stepped(bool last) { pacer_.stepped(last); }

    // The time between two display frames, from the screen's refresh rate.
    qint64 frameNanoseconds() const;
    bool isHoldingAFrame() const { return pacer_.holding(); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void sendUpdateRequest();

    QWidget *window_;
    QElapsedTimer elapsed_;
    QtWakeTimer wake_;
    FramePacer pacer_;
};
