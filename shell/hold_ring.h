#pragma once

#include "touch_guard.h"

#include <cstdint>
#include <optional>

// The ring that shows a touch hold's progress: while one finger is held still during a run, a
// small ring around the place it went down fills, in Steps steps, over the time that unlocks the
// touch lock; it goes as soon as the touch no longer counts as a hold. Nothing else changes.
// Sizes are in lengths at 96 pixels per inch; times in the guard's milliseconds.
class HoldRing
{
public:
    static constexpr int Steps = 40;
    static constexpr int OuterRadius = 30;
    static constexpr int Thickness = 5;

    struct Shown {
        int x;
        int y;
        // How many of the Steps are filled, 0 to Steps.
        int filled;
    };

    // What to show at `now`: nothing, or the ring around the held touch filled so far.
    static std::optional<Shown> at(const TouchGuard &guard, std::int64_t now);
    // When what is shown next changes, while a ring is shown and still filling.
    static std::optional<std::int64_t> nextChangeAt(const TouchGuard &guard, std::int64_t now);
};
