#pragma once

#include <QObject>
#include <QRect>

class QScreen;

// The primary screen in the window's units, large enough to reach its last device pixel at any
// scale. Asked on every tick, so it is kept until the screen, its geometry or its density
// changes, or a run begins.
class RunSurfaceGeometry : public QObject
{
public:
    explicit RunSurfaceGeometry(QObject *parent = nullptr);

    QRect geometry() const;
    // Reads the screen afresh at the next question.
    void forget() { known_ = false; }

private:
    void follow(QScreen *screen);

    mutable QRect geometry_;
    mutable bool known_ = false;
};
