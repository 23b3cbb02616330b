#pragma once

#include <windows.h>

// The instructions: a disabled box with a sunken border that shows the layout's eleven lines at
// a fixed pitch. A plain EDIT spaces its lines by the font's cell height, which is more than the
// pitch, and then cannot show the last line.
class GuidanceBox
{
public:
    // Registers the window class once and creates the box as a child of `parent`.
    static HWND Create(HWND parent, HINSTANCE instance);
    // The line pitch in pixels; the font comes by WM_SETFONT.
    static void SetLinePitch(HWND box, int pixels);
};
