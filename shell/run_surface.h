#pragma once

// The run surface's length, in a toolkit's scaled units, along one side of the screen. A
// toolkit that scales by a fraction reports the screen's length in units rounded to the
// nearest: at 175% a 1280-pixel screen is 731 units, which paint only 1279.25 pixels. The
// surface must reach every device pixel that such a length can stand for, so that no column
// or row of the desktop shows beside it and the guide reaches the screen's edge.
//
// `units` is the screen's length as the toolkit reports it, `scale` its device pixels per unit.
// The result is the least length whose last device pixel's centre lies on the surface for the
// longest screen that rounds to `units`; never less than `units`.
int CoveringUnits(int units, double scale);
