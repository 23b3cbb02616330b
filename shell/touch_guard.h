#pragma once

#include <cstdint>
#include <map>
#include <optional>

// Touch input while the screen is wiped. Start locks it, so that a tissue brushing the screen
// presses nothing; a single touch held still for HoldMilliseconds is a deliberate gesture, and
// unlocks it. The front-end feeds it every touch point and drops the events it says to drop,
// together with the mouse events the system or the toolkit makes from them.
class TouchGuard
{
public:
    static constexpr std::int64_t HoldMilliseconds = 2000;
    // How far, in pixels on either axis, a held touch may wander and still count as still.
    static constexpr int StillDistance = 8;

    bool locked() const { return locked_; }
    void lock();
    void unlock();

    // A touch point went down, moved or went up; `id` tells the points of one gesture apart,
    // times are milliseconds of any steady clock. Each returns true when the event is to be
    // dropped: while locked, and for the rest of a touch that went down while locked.
    bool pointDown(int id, int x, int y, std::int64_t now);
    bool pointMoved(int id, int x, int y);
    bool pointUp(int id);

    // True when one touch, alone since it went down, has been held still long enough while
    // locked: the caller then unlocks and shows the panel.
    bool heldLongEnough(std::int64_t now) const;
    // When heldLongEnough may next become true, if a touch is being held still now.
    std::optional<std::int64_t> holdDeadline() const;

    // The touch being held still while locked, if any: where it went down, and when.
    struct HeldTouch {
        int x;
        int y;
        std::int64_t downAt;
    };
    std::optional<HeldTouch> heldTouch() const;

private:
    struct Point {
        int startX;
        int startY;
        std::int64_t downAt;
        bool beganLocked;
    };

    bool dropping(const Point &point) const { return locked_ || point.beganLocked; }

    bool locked_ = false;
    std::map<int, Point> down_;
    // The one touch that may become a hold; cleared when it moves or another touch joins.
    std::optional<int> holdCandidate_;
};
