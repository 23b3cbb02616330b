#pragma once

#include "wake_timer.h"

#include <cstdint>
#include <functional>

// Paces a window's paints to the display while its contents step more often than the display
// shows frames: at most one paint in each display frame while steps keep coming, so that
// painting never delays a step, and every change still reaches the screen, merged into the next
// frame. Frames fall on a fixed grid of frame periods, not a full period counted from the last
// paint, so that steps a little faster than frames still get a frame each slot instead of every
// other one.
//
// The front-end asks mayPaintNow on every repaint, tells stepped after every step, and maps
// the wake timer and the paint of a held frame to its toolkit.
class FramePacer
{
public:
    // Nanoseconds of any steady clock.
    using Clock = std::function<std::int64_t()>;
    static constexpr std::int64_t SixtyHertz = 16'666'667;

    // `paintHeld` repaints what was held back, by the path every repaint takes, so that
    // mayPaintNow is asked again (and lets it through).
    FramePacer(WakeTimer &wake, Clock clock, std::function<void()> paintHeld,
        std::int64_t periodNanoseconds = SixtyHertz);

    // The display's frame period; a new one starts the grid afresh.
    void setPeriod(std::int64_t nanoseconds);
    std::int64_t period() const { return period_; }

    // A repaint is asked for. True when it is to be painted now, and it then counts as this
    // frame's paint; false when it is held back (steps are coming and this frame has had its
    // paint): it is painted at the first step in a later frame, at once after the last step of a
    // series, or by the wake timer at the next frame if no step comes.
    bool mayPaintNow();
    // After each step, once its change is made.
    void stepped(bool last);
    // The wake timer ran out.
    void wakeTimerFired();

    bool holding() const { return held_; }

private:
    std::int64_t slotOf(std::int64_t now) const { return now / period_; }
    bool slotPainted(std::int64_t now) const { return painted_ && slotOf(now) == paintedSlot_; }
    // Steps are coming, and the next one is still to be expected.
    bool stepping(std::int64_t now) const;

    WakeTimer &wake_;
    Clock clock_;
    std::function<void()> paintHeld_;
    std::int64_t period_;
    bool painted_ = false;
    std::int64_t paintedSlot_ = 0;
    bool stepSeen_ = false;
    std::int64_t lastStep_ = 0;
    bool held_ = false;
    bool waking_ = false;
};
