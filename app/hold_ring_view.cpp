/*
 * Draws the progress of a held touch. follow() asks HoldRing what the guard's state means at the
 * clock's present time, places the widget and keeps the step count for paintEvent(). A single-shot
 * timer calls follow() again when the next change is due, so the ring fills without further touch
 * events.
 */
#include "hold_ring_view.h"

#include "hold_ring.h"
#include "touch_guard.h"

#include <QPainter>

#include <algorithm>
#include <optional>

HoldRingView::HoldRingView(QWidget &window, const TouchGuard &guard, std::function<qint64()> clock)
    : QWidget(&window)
    , guard_(guard)
    , clock_(std::move(clock))
{
    setObjectName(QStringLiteral("holdRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    nextStep_.setSingleShot(true);
    connect(&nextStep_, &QTimer::timeout, this, &HoldRingView::follow);
}

void HoldRingView::follow()
{
    const qint64 now = clock_();
    const std::optional<HoldRing::Shown> shown = HoldRing::at(guard_, now);
    if (!shown) {
        nextStep_.stop();
        hide();
        return;
    }
    const int radius = HoldRing::OuterRadius;
    // The odd width puts the touched pixel in the middle: with a radius of 20, a touch at 100
    // covers 80 to 120.
    setGeometry(shown->x - radius, shown->y - radius, 2 * radius + 1, 2 * radius + 1);
    if (shown->filled != filled_ || !isVisible()) {
        filled_ = shown->filled;
        update();
    }
    if (!isVisible()) {
        show();
        raise();
    }
    if (const std::optional<qint64> next = HoldRing::nextChangeAt(guard_, now)) {
        // A change already due gives a wait of zero, never a negative one. Starting again replaces
        // any wait still pending.
        nextStep_.start(static_cast<int>(std::max<qint64>(0, *next - now)));
    } else {
        nextStep_.stop();
    }
}

void HoldRingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal thickness = HoldRing::Thickness;
    // The pen straddles its path, so without this inset the ring's outer edge would be cut off.
    const QRectF path = QRectF(rect()).adjusted(
        thickness / 2 + 0.5, thickness / 2 + 0.5, -thickness / 2 - 0.5, -thickness / 2 - 0.5);
    QPen pen(QColor(96, 96, 96), thickness);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(path);
    if (filled_ > 0) {
        pen.setColor(Qt::white);
        painter.setPen(pen);
        // From the top, clockwise; Qt counts sixteenths of a degree, anticlockwise.
        painter.drawArc(path, 90 * 16, -filled_ * 360 * 16 / HoldRing::Steps);
    }
}
