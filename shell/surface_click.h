#pragma once

// When a click on the window's bare surface (neither the guide nor the panel) counts: the left
// button pressed and released there, the release inside the window. A press dragged onto the
// guide or the panel and let go there is none, nor is a release whose press began elsewhere.
class SurfaceClick
{
public:
    // The left button went down; true when the press is on the bare surface and its release is
    // now awaited.
    bool pressed(bool onBareSurface);
    // The left button came up; true when this makes a click.
    bool released(bool onBareSurface);
    // The window lost the mouse between press and release.
    void cancelled() { awaitingRelease_ = false; }

private:
    bool awaitingRelease_ = false;
};
