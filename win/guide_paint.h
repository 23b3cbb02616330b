#pragma once

#include <windows.h>

// Draws the wipe guide: a white frame `penWidth` pixels wide filling the rectangle's outermost
// pixels, and inside it a white diagonal cross-hatch, lines `lineWidth` wide every
// `hatchSpacing` pixels, whose gaps are left as they are, so that whatever lies beneath shows
// through. The hatch is anchored to the guide and moves with it.
void PaintGuide(HDC dc, const RECT &guide, int penWidth, int hatchSpacing, int lineWidth);

// Whether the hatch's tile of `spacing` pixels is lit at (x, y) of it.
bool HatchLit(int x, int y, int spacing, int lineWidth);
