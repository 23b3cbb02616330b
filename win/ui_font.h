#pragma once

#include <string>
#include <windows.h>

// The first of the layout's font families that is installed; the last one when none is.
std::wstring ChosenFontFamily();

// The window's font: that family, Shift-JIS, characters `pixelHeight` pixels high, plain.
HFONT CreateUiFont(const std::wstring &family, int pixelHeight);

// The height of a line of the font's text, in pixels.
int TextHeightOf(HFONT font);
