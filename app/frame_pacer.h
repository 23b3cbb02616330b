#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Lets a window paint at most once per display frame while something in it steps more often
// than that. The window's repaint requests are held back until a frame is due, and the held
// repaint is done on the first step after that, so that painting never delays a step. Every
// change still reaches the screen, merged into the next frame.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    explicit FramePacer(QWidget *window);

    // Called after each step; the last step of a series is painted at once.
    void stepped(bool last);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // The time between two display frames.
    qint64 frameNanoseconds() const;
    bool pacing() const;
    bool frameDue() const;
    void paintHeld();

    QWidget *window_;
    QElapsedTimer clock_;
    qint64 lastFrame_ = 0;
    qint64 lastStep_ = -1;
    bool stepsAreFast_ = false;
    bool held_ = false;
    bool delivering_ = false;
    // Paints a held frame if no step comes to do it, as when the steps slow down.
    QTimer fallback_;
};
