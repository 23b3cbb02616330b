/*
 * Remembers where and when Start was last pressed, promotes that press when the click arrives, and
 * measures later presses on the surface against it.
 */
#include "double_click.h"

#include <cstdlib>

void StartDoubleClick::startPressed(int x, int y, std::int64_t time)
{
    lastStartPress_ = Press { x, y, time };
}

void StartDoubleClick::startClicked()
{
    startClick_ = lastStartPress_;
    // Cleared so that a later click from the keyboard leaves startClick_ empty.
    lastStartPress_.reset();
}

bool StartDoubleClick::surfacePressBelongsToStart(int x, int y, std::int64_t time) const
{
    if (!startClick_) {
        return false;
    }
    const std::int64_t elapsed = time - startClick_->time;
    return elapsed >= 0 && elapsed < system_.intervalMilliseconds
        && std::abs(x - startClick_->x) <= system_.distanceX
        && std::abs(y - startClick_->y) <= system_.distanceY;
}
