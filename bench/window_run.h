#pragma once

// What the window benchmarks share: a main window put into a run, an event loop that the
// run's own ticks end, and a round trip to the display.
#include <QObject>

#include <functional>
#include <memory>

class QEvent;
class QWidget;
class RunTimer;
class TfrmMain;

// A new main window, shown, at the given speed, in a run.
std::unique_ptr<TfrmMain> windowInRun(int speed);

// Runs the event loop until done() holds. It is asked whenever `ticks` ticks, so the
// measurement adds no wake-ups of its own.
void runEventLoopUntil(RunTimer *ticks, const std::function<bool()> &done);

// Lets the event loop run for a fifth of a second, so that a new window has settled.
void settle();

// Waits until the X server has done all that this program has asked of it so far, so that its
// CPU time counts all of it. Nothing on other platforms.
void syncWithDisplay();

// Counts what gets painted: the area of every paint event of the window and the guide.
class PaintMeter : public QObject
{
public:
    explicit PaintMeter(QWidget *window, QWidget *guide);

    double area = 0;
    int windowPaints = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QWidget *window_;
};
