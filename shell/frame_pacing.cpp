/*
 * Joins the slot grid to the time of the last step: holdRepaint decides held_, paintAfterStep only
 * reports that the paint is due, and painted clears it.
 */
#include "frame_pacing.h"

FramePacing::FramePacing(std::int64_t periodNanoseconds)
    : grid_(periodNanoseconds)
{
}

bool FramePacing::stepping(std::int64_t now) const
{
    return lastStep_ >= 0 && now - lastStep_ < 2 * grid_.period();
}

bool FramePacing::holdRepaint(std::int64_t now)
{
    held_ = stepping(now) && !grid_.mayPaint(now);
    return held_;
}

void FramePacing::painted(std::int64_t now)
{
    held_ = false;
    grid_.painted(now);
}

bool FramePacing::paintAfterStep(std::int64_t now, bool lastStep)
{
    // -1 means no step is expected, so stepping is false and later repaints pass.
    lastStep_ = lastStep ? -1 : now;
    return held_ && (lastStep || grid_.mayPaint(now));
}
