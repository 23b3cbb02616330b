/*
 * Tracks the touch points that are down and decides for each event whether it is dropped. The
 * first touch to go down alone while locked becomes the hold candidate, and the hold queries
 * answer from that candidate's starting point and time.
 */
#include "touch_guard.h"

#include <cstdlib>

void TouchGuard::lock()
{
    locked_ = true;
}

void TouchGuard::unlock()
{
    locked_ = false;
    holdCandidate_.reset();
}

bool TouchGuard::pointDown(int id, int x, int y, std::int64_t now)
{
    // The lock state is stored with the point, so a touch that began locked is dropped to its end
    // even after unlock().
    down_[id] = { x, y, now, locked_ };
    // Counted after the insertion: a finger already down before the lock keeps a new touch from
    // being a hold.
    if (locked_ && down_.size() == 1) {
        holdCandidate_ = id;
    } else {
        // A second finger, or a palm, is wiping rather than holding.
        holdCandidate_.reset();
    }
    return dropping(down_[id]);
}

bool TouchGuard::pointMoved(int id, int x, int y)
{
    const auto point = down_.find(id);
    if (point == down_.end()) {
        return locked_;
    }
    if (holdCandidate_ == id
        && (std::abs(x - point->second.startX) > StillDistance
            || std::abs(y - point->second.startY) > StillDistance)) {
        holdCandidate_.reset();
    }
    return dropping(point->second);
}

bool TouchGuard::pointUp(int id)
{
    const auto point = down_.find(id);
    if (point == down_.end()) {
        return locked_;
    }
    const bool drop = dropping(point->second);
    down_.erase(point);
    if (holdCandidate_ == id) {
        holdCandidate_.reset();
    }
    return drop;
}

std::optional<std::int64_t> TouchGuard::holdDeadline() const
{
    if (!locked_ || !holdCandidate_) {
        return std::nullopt;
    }
    // at() finds the point, because pointUp clears the candidate together with its entry.
    return down_.at(*holdCandidate_).downAt + HoldMilliseconds;
}

bool TouchGuard::heldLongEnough(std::int64_t now) const
{
    const std::optional<std::int64_t> deadline = holdDeadline();
    return deadline && now >= *deadline;
}

std::optional<TouchGuard::HeldTouch> TouchGuard::heldTouch() const
{
    if (!locked_ || !holdCandidate_) {
        return std::nullopt;
    }
    const Point &point = down_.at(*holdCandidate_);
    return HeldTouch { point.startX, point.startY, point.downAt };
}
