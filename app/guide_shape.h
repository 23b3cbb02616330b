#pragma once

#include <QPixmap>
#include <QWidget>

// The wipe guide: a white 3-pixel frame around a white diagonal cross-hatch, with the window's
// own colour between the lines. Clicks on it go no further. Its tool tip is kept but never shown.
class GuideShape : public QWidget
{
    Q_OBJECT

public:
    explicit GuideShape(QWidget *parent = nullptr);

    // While each move is painted as it comes, Qt can move the guide by copying it to its new
    // place and repaint only the strip it uncovers. Where several moves fall in one frame, each
    // copy costs more than repainting the guide once where it has got to.
    void setCopiedOnMove(bool copied);

    // The picture as it is painted, drawn afresh first if the guide has changed since.
    const QPixmap &picture();

    // The picture's lines, one bit a device pixel, set where a line is (QImage::Format_MonoLSB).
    // Taken from the picture as it was last drawn, on whatever background.
    QImage lineMask();

    // How many times the picture has been drawn afresh since the guide was made.
    int pictureRenders() const { return pictureRenders_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool pictureFitsTheGuide() const;
    void renderPicture(const QColor &background);

    // Drawn once for each size, device pixel ratio and background, then only copied: the guide
    // moves on every tick of a run.
    // Kept by what it was drawn for: at a fractional ratio the picture's own size, divided back,
    // is not the widget's size (311 device pixels at 1.25 are 248.8, not 249).
    QPixmap picture_;
    QSize pictureSize_;
    qreal pictureRatio_ = 0;
    QColor pictureBackground_;
    int pictureRenders_ = 0;
};
