#pragma once

#include <windows.h>

// Where a picture of the guide may be on the screen after a paint: the guide's place as this
// paint drew it, and, unless the paint's update region took in the whole of it, the place a
// picture was left at before. An empty rectangle stands for none.
RECT GuideLeftOnScreen(const RECT &before, bool beforeErased, const RECT &drawn);

// True when the rectangle lies wholly inside the region (an empty one always does).
bool WholeIn(const RECT &rect, HRGN region);
