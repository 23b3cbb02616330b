#pragma once

// When a click on the window's bare surface counts: the left button pressed and released on
// the window but on neither the guide nor the panel. A press dragged onto the guide or the panel
// and let go there is none, nor is one let go outside the window, nor a release whose press
// began elsewhere.
class SurfaceClick
{
public:
    // The left button went down on the window; true when the press is on the bare surface and
    // its release is now awaited.
    bool pressed(bool onGuideOrPanel);
    // The left button came up; true when this makes a click.
    bool released(bool insideWindow, bool onGuideOrPanel);
    // The window lost the mouse between press and release.
    void cancelled() { awaitingRelease_ = false; }

private:
    bool awaitingRelease_ = false;
};
