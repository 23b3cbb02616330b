#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class TouchGuard;

// The ring around a finger held still during a run, filling over the hold's time: drawn over
// the window at the place the touch went down, and gone once the touch no longer counts as a
// hold. It takes no input; what it shows is the shared rule's.
class HoldRingView : public QWidget
{
    Q_OBJECT

public:
    HoldRingView(QWidget &window, const TouchGuard &guard, std::function<qint64()> clock);

    // Shows, moves, fills or hides the ring as the guard stands now.
    void follow();
    // How many of the ring's steps are filled.
    int filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TouchGuard &guard_;
    std::function<qint64()> clock_;
    QTimer nextStep_;
    int filled_ = 0;
};
