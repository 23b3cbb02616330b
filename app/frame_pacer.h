#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Lets a window paint at most once per display frame while something in it moves more often
// than that. The window's repaint requests are held back until a frame is due, and the held
// repaint is done on the first step after that, so that painting never delays a step. Every
// change still reaches the screen, merged into the next frame.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    // pacing tells whether steps come faster than frames just now.
    FramePacer(QWidget *window, std::function<bool()> pacing);

    // Called after each step: paints what was held back, if a frame is due or pacing has stopped.
    void stepped();

    // The time between two display frames.
    qint64 frameNanoseconds() const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool frameDue() const;
    void paintHeld();

    QWidget *window_;
    std::function<bool()> pacing_;
    QElapsedTimer sinceFrame_;
    bool held_ = false;
    bool delivering_ = false;
    // Paints a held frame if no step comes to do it, as when a run slows down or stops.
    QTimer fallback_;
};
