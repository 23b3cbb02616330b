#pragma once

#include <windows.h>

// Draws the hold's ring centred at (x, y): a dim track `thickness` wide inside `outerRadius`,
// and over it in white the part filled so far, `filled` of `steps`, clockwise from the top.
void PaintHoldRing(HDC dc, int x, int y, int outerRadius, int thickness, int filled, int steps);
