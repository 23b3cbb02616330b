#include "guide_shape.h"

#include "layout.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int penWidth = layout::GuidePenWidth;
constexpr int hatchSpacing = layout::GuideHatchSpacing;

} // namespace

GuideShape::GuideShape(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
}

void GuideShape::setCopiedOnMove(bool copied)
{
    // Qt copies only a widget that paints every one of its pixels. The picture does at a whole
    // device pixel ratio; at a fractional one it may fall short of the last row by a fraction,
    // and Qt could not copy a move of a fractional number of pixels anyway.
    const qreal ratio = devicePixelRatioF();
    setAttribute(Qt::WA_OpaquePaintEvent, copied && ratio == std::floor(ratio));
}

bool GuideShape::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        return true;
    }
    return QWidget::event(event);
}

void GuideShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture());
}

bool GuideShape::pictureFitsTheGuide() const
{
    return !picture_.isNull() && pictureRatio_ == devicePixelRatioF() && pictureSize_ == size();
}

const QPixmap &GuideShape::picture()
{
    const QColor background = palette().color(QPalette::Window);
    if (!pictureFitsTheGuide() || pictureBackground_ != background) {
        renderPicture(background);
    }
    return picture_;
}

QImage GuideShape::lineMask()
{
    // The lines are the same on any background, so the picture as it stands serves, unless
    // its background is as white as the lines.
    if (!pictureFitsTheGuide() || pictureBackground_ == QColor(Qt::white)) {
        renderPicture(Qt::black);
    }
    const QImage picture = picture_.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = pictureBackground_.rgb();
    const int width = picture.width(), height = picture.height();
    QImage mask(width, height, QImage::Format_MonoLSB);
    const qsizetype maskRow = mask.bytesPerLine();
    uchar *bits = mask.bits();
    for (int y = 0; y < height; ++y, bits += maskRow) {
        const auto *pixels = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        std::fill_n(bits, maskRow, uchar(0));
        for (int x = 0; x < width; ++x) {
            bits[x >> 3] |= uchar(pixels[x] != background) << (x & 7);
        }
    }
    return mask;
}

void GuideShape::renderPicture(const QColor &background)
{
    const qreal ratio = devicePixelRatioF();
    // Drawn again over the same pixels where only the background has changed (at Start and at
    // the panel's return): a new picture of this size costs more in fresh memory than drawing.
    const QSize devicePixels = size() * ratio;
    if (picture_.isNull() || picture_.size() != devicePixels) {
        picture_ = QPixmap(devicePixels);
    }
    picture_.setDevicePixelRatio(ratio);
    pictureSize_ = size();
    pictureRatio_ = ratio;
    ++pictureRenders_;
    // The window's surface is one plain colour, so the picture carries it between the lines and
    // is copied without blending.
    pictureBackground_ = background;
    picture_.fill(pictureBackground_);

    // Without antialiasing every pixel is either a line's white or the background, which the
    // line mask is taken by.
    QPainter painter(&picture_);
    // The hatch's lines run past the picture. Clipped first, they come out the same, ten times
    // as fast at a whole ratio.
    painter.setClipRect(rect());
    painter.setPen(QPen(Qt::white, 1));
    const int w = width(), h = height();
    for (int x = -h; x < w + h; x += hatchSpacing) {
        painter.drawLine(x, 0, x + h, h);
        painter.drawLine(x, h, x + h, 0);
    }
    // The outline is drawn inset by half its width, so that it fills the outermost 3 pixels.
    QPen outline(Qt::white, penWidth);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.drawRect(QRectF(penWidth / 2.0, penWidth / 2.0, w - penWidth, h - penWidth));
}
