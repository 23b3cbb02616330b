/*
 * Tells rule_ of each left press on the button, through an event filter, and of each click,
 * through a signal; pressBelongsToStart then asks it about a press elsewhere. Both sides use
 * global positions and the events' own timestamps, so presses on different widgets compare, and a
 * delay in handling them does not count.
 */
#include "start_double_click.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

StartDoubleClickWatch::StartDoubleClickWatch(QAbstractButton &start)
    : QObject(&start)
{
    start.installEventFilter(this);
    connect(&start, &QAbstractButton::clicked, this, [this] { rule_.startClicked(); });
}

bool StartDoubleClickWatch::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            // Asked at every press: the user may change them while the program runs.
            const QStyleHints *hints = QGuiApplication::styleHints();
            const int distance = hints->mouseDoubleClickDistance();
            rule_.setSystem({ hints->mouseDoubleClickInterval(), distance, distance });
            const QPoint at = press->globalPosition().toPoint();
            rule_.startPressed(at.x(), at.y(), static_cast<std::int64_t>(press->timestamp()));
        }
    }
    // The press goes on to the button, which needs it to make the click.
    return false;
}

bool StartDoubleClickWatch::pressBelongsToStart(const QMouseEvent &press) const
{
    const QPoint at = press.globalPosition().toPoint();
    return rule_.surfacePressBelongsToStart(
        at.x(), at.y(), static_cast<std::int64_t>(press.timestamp()));
}
