#pragma once

#include "double_click.h"

#include <QObject>

class QAbstractButton;
class QMouseEvent;

// Feeds the shared double-click rule from Qt: the presses on Start and its clicks, with the
// system's double-click time and distance.
class StartDoubleClickWatch : public QObject
{
    Q_OBJECT

public:
    // Parented to the button.
    explicit StartDoubleClickWatch(QAbstractButton &start);

    // A press on the run surface: true when it is the second half of the double click that
    // started the run, and is to do nothing.
    bool pressBelongsToStart(const QMouseEvent &press) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    StartDoubleClick rule_;
};
