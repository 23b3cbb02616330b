#pragma once

#include "frame_pacing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Lets a window paint at most once per display frame while something in it steps more often
// than that. Frames fall on a fixed grid of display frames: a repaint asked for in a slot that
// has had its frame already is held back, and done on the first step in a later slot, so that
// painting never delays a step. Every change still reaches the screen, merged into the next
// frame.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    // Nanoseconds of a steady clock; tests give their own.
    using Clock = std::function<qint64()>;

    explicit FramePacer(QWidget *window, Clock clock = {});

    // Called after each step; the last step of a series is painted at once.
    void stepped(bool last);

    // The time between two display frames, from the screen's refresh rate.
    qint64 frameNanoseconds() const;
    bool isHoldingAFrame() const { return pacing_.holding(); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    qint64 now() const;
    void paintHeld();

    QWidget *window_;
    Clock clock_;
    QElapsedTimer elapsed_;
    FramePacing pacing_;
    // Paints a held frame at the next slot if no step comes to do it, as when steps slow down.
    QTimer fallback_;
};
