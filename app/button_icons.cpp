/*
 * Draws the two button pictures in code, each on a transparent square through one shared helper.
 */
#include "button_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace
{

constexpr int iconSize = 16;

QIcon drawn(qreal ratio, const std::function<void(QPainter &)> &draw)
{
    // Sized in device pixels but drawn in logical ones: at a ratio of 1.5 the pixmap is 24 pixels
    // wide, and the shapes still use coordinates from 0 to 16.
    QPixmap picture(QSize(iconSize, iconSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ended before the icon takes the pixmap, since copying one that is still being painted on
    // forces a deep copy.
    painter.end();
    return QIcon(picture);
}

} // namespace

QIcon StartIcon(qreal devicePixelRatio)
{
    return drawn(devicePixelRatio, [](QPainter &painter) {
        QPainterPath triangle;
        triangle.moveTo(4, 2);
        triangle.lineTo(14, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        painter.fillPath(triangle, QColor(0x2e, 0x8b, 0x3a));
    });
}

QIcon ExitIcon(qreal devicePixelRatio)
{
    return drawn(devicePixelRatio, [](QPainter &painter) {
        painter.setPen(QPen(QColor(0xc0, 0x28, 0x28), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}
