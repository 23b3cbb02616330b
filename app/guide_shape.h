#pragma once

#include <QPixmap>
#include <QWidget>

// The wipe guide: a white 3-pixel frame around a white diagonal cross-hatch, unpainted between
// the lines, so it shows on whatever lies beneath it. Clicks on it go no further. Its tool tip
// is kept but never shown.
class GuideShape : public QWidget
{
    Q_OBJECT

public:
    explicit GuideShape(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderPicture();

    // Drawn once for each size and device pixel ratio, then only copied: the guide moves on
    // every tick of a run.
    QPixmap picture_;
};
