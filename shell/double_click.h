#pragma once

#include <cstdint>
#include <optional>

// Many people double-click buttons. When the first click of a double click presses Start, the
// panel goes at once and the second click lands on the run surface, where a click would bring
// the panel back. A press on the surface that comes within the system's double-click time and
// distance of the press that clicked Start belongs to that click, and does nothing.
//
// Positions are in screen coordinates (the window moves when the run begins); times are
// milliseconds of the clock the toolkit stamps its input events with.
class StartDoubleClick
{
public:
    struct System {
        // Presses less than this far apart in time make a double click.
        std::int64_t intervalMilliseconds;
        // And at most this far apart on each axis.
        int distanceX;
        int distanceY;
    };

    void setSystem(const System &system) { system_ = system; }

    // A press of the mouse's main button on Start, which may become Start's click.
    void startPressed(int x, int y, std::int64_t time);
    // Start was clicked, by the last press on it if there was one since its last click (a click
    // from the keyboard has none; a press dragged off Start is long past by the time a key
    // clicks it, and so never near a later press in time).
    void startClicked();
    // A press of the main button on the run surface. True when it is the second half of the
    // double click that started the run: the caller then ignores it and its release.
    bool surfacePressBelongsToStart(int x, int y, std::int64_t time) const;

private:
    struct Press {
        int x;
        int y;
        std::int64_t time;
    };

    System system_ { 500, 2, 2 };
    std::optional<Press> lastStartPress_;
    std::optional<Press> startClick_;
};
