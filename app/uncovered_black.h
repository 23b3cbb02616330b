#pragma once

class QWidget;

// Makes the X server fill with black whatever part of the window Qt leaves unpainted. At a
// fractional scale a window that a window manager sizes to the screen is a fraction of a unit
// wider than the widget in it, and Qt's picture ends a pixel short of the screen's edge. From
// then on a resize keeps nothing of the window's picture: the server fills all of it with black.
// Elsewhere it does nothing.
void FillUnpaintedWithBlack(QWidget &window);
