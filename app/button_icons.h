#pragma once

#include <QIcon>

// The pictures of the start and exit buttons, drawn rather than loaded: looking icons up in the
// desktop's icon theme costs the program's start-up several milliseconds. Qt derives the
// disabled state from them.
QIcon StartIcon(qreal devicePixelRatio);
QIcon ExitIcon(qreal devicePixelRatio);
