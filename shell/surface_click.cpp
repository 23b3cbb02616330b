/*
 * Carries one flag from press to release; a release clears it, so a press gives at most one click.
 */
#include "surface_click.h"

bool SurfaceClick::pressed(bool onGuideOrPanel)
{
    awaitingRelease_ = !onGuideOrPanel;
    return awaitingRelease_;
}

bool SurfaceClick::released(bool insideWindow, bool onGuideOrPanel)
{
    const bool click = awaitingRelease_ && insideWindow && !onGuideOrPanel;
    awaitingRelease_ = false;
    return click;
}
