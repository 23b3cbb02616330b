#include "surface_click.h"

bool SurfaceClick::pressed(bool onBareSurface)
{
    awaitingRelease_ = onBareSurface;
    return awaitingRelease_;
}

bool SurfaceClick::released(bool onBareSurface)
{
    const bool click = awaitingRelease_ && onBareSurface;
    awaitingRelease_ = false;
    return click;
}
