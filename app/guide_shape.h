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

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderPicture();

    // Drawn once for each size, device pixel ratio and background, then only copied: the guide
    // moves on every tick of a run.
    QPixmap picture_;
    QColor pictureBackground_;
};
