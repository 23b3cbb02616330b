#pragma once

#include <QFont>
#include <QStringList>

// The window's font families, best first.
QStringList WindowFontFamilies();
// `font` with the window's families, so that Japanese text in it is drawn as the window's is;
// its size stays.
QFont WithWindowFamilies(QFont font);
