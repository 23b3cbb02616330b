#pragma once

#include <windows.h>

// Tells the shell whether the window is full-screen, while it covers its monitor in a run:
// swipes in from the screen's edges then open no system panels over it. A system without the
// property (before Windows 8) goes on without it.
void MarkFullScreen(HWND window, bool fullScreen);
