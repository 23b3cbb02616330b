/*
 * Turns the guard's held touch into the ring's fill and the time of its next change, keeping no
 * state of its own.
 */
#include "hold_ring.h"

#include <algorithm>

namespace
{

int filledAt(std::int64_t held)
{
    // Multiplied before dividing, to keep what integer division would drop too early; the clamp
    // covers a time before the touch or past the full hold.
    const std::int64_t filled = held * HoldRing::Steps / TouchGuard::HoldMilliseconds;
    return static_cast<int>(std::clamp<std::int64_t>(filled, 0, HoldRing::Steps));
}

} // namespace

std::optional<HoldRing::Shown> HoldRing::at(const TouchGuard &guard, std::int64_t now)
{
    const std::optional<TouchGuard::HeldTouch> touch = guard.heldTouch();
    if (!touch) {
        return std::nullopt;
    }
    return Shown { touch->x, touch->y, filledAt(now - touch->downAt) };
}

std::optional<std::int64_t> HoldRing::nextChangeAt(const TouchGuard &guard, std::int64_t now)
{
    const std::optional<TouchGuard::HeldTouch> touch = guard.heldTouch();
    if (!touch) {
        return std::nullopt;
    }
    const int filled = filledAt(now - touch->downAt);
    if (filled >= Steps) {
        return std::nullopt;
    }
    // The first millisecond at which one more step is filled.
    const std::int64_t next = filled + 1;
    // Rounded up to match the rounding down in filledAt: a millisecond earlier would still show
    // the old fill.
    return touch->downAt + (next * TouchGuard::HoldMilliseconds + Steps - 1) / Steps;
}
