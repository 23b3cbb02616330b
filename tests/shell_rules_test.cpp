// The rules the front-ends share: those that decide by time, the touch guard and its hold timer
// and the frame pacer, with the clock and the timer given by the test; and when a click on the
// surface counts.
#include "frame_pacer.h"
#include "run_timer_base.h"
#include "surface_click.h"
#include "touch_guard.h"
#include "touch_hold_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A wake timer that writes down what it is told.
class RecordingWake : public WakeTimer
{
public:
    explicit RecordingWake(std::vector<std::string> &log)
        : log_(log)
    {
    }
    void start(std::int64_t milliseconds) override
    {
        log_.push_back("wake " + std::to_string(milliseconds));
    }
    void stop() override { log_.push_back("stop"); }

private:
    std::vector<std::string> &log_;
};

using Log = std::vector<std::string>;

// --- Touch guard ---

TEST(TouchGuardTest, AtRestNothingIsDropped)
{
    TouchGuard guard;
    EXPECT_FALSE(guard.pointDown(1, 10, 10, 0));
    EXPECT_FALSE(guard.pointMoved(1, 300, 10));
    EXPECT_FALSE(guard.pointUp(1));
    EXPECT_FALSE(guard.holdDeadline());
}

TEST(TouchGuardTest, WhileLockedEveryTouchIsDropped)
{
    TouchGuard guard;
    guard.lock();
    EXPECT_TRUE(guard.pointDown(1, 10, 10, 0));
    EXPECT_TRUE(guard.pointMoved(1, 400, 10));
    EXPECT_TRUE(guard.pointUp(1));
    // Points the guard never saw go down, as after a lost event.
    EXPECT_TRUE(guard.pointMoved(9, 0, 0));
    EXPECT_TRUE(guard.pointUp(9));
}

struct HoldCase {
    std::string name;
    // Moves of the one touch, as (dx, dy) from where it went down, in order.
    std::vector<std::pair<int, int>> moves;
    std::int64_t heldFor;
    bool secondFinger;
    bool unlocks;
};

void PrintTo(const HoldCase &c, std::ostream *out)
{
    *out << c.name;
}

class TouchHold : public testing::TestWithParam<HoldCase>
{
};

TEST_P(TouchHold, OnlyAStillSingleTouchHeldLongEnoughUnlocks)
{
    const HoldCase &c = GetParam();
    TouchGuard guard;
    guard.lock();
    const std::int64_t downAt = 1000;
    guard.pointDown(1, 500, 300, downAt);
    if (c.secondFinger) {
        guard.pointDown(2, 700, 300, downAt + 100);
    }
    for (const auto &[dx, dy] : c.moves) {
        guard.pointMoved(1, 500 + dx, 300 + dy);
    }
    EXPECT_EQ(guard.heldLongEnough(downAt + c.heldFor), c.unlocks);
    // Never before the hold time, whatever happened.
    EXPECT_FALSE(guard.heldLongEnough(downAt + TouchGuard::HoldMilliseconds - 1));
}

INSTANTIATE_TEST_SUITE_P(Gestures, TouchHold,
    testing::Values(HoldCase { "held_still_two_seconds", {}, 2000, false, true },
        HoldCase { "held_still_a_little_less", {}, 1999, false, false },
        HoldCase {
            "trembling_within_the_limit", { { 3, -2 }, { -8, 8 }, { 0, 1 } }, 2500, false, true },
        HoldCase { "wandering_just_past_the_limit", { { 9, 0 } }, 2500, false, false },
        HoldCase { "wiping_then_coming_back", { { 100, 0 }, { 0, 0 } }, 3000, false, false },
        HoldCase { "with_a_second_finger", {}, 3000, true, false }),
    [](const auto &info) { return info.param.name; });

TEST(TouchGuardTest, AHoldCountsFromItsOwnTouchDown)
{
    TouchGuard guard;
    guard.lock();
    guard.pointDown(1, 0, 0, 0);
    guard.pointMoved(1, 50, 0);
    guard.pointUp(1);
    EXPECT_FALSE(guard.holdDeadline());
    guard.pointDown(2, 50, 0, 5000);
    EXPECT_EQ(guard.holdDeadline(), 5000 + TouchGuard::HoldMilliseconds);
    EXPECT_FALSE(guard.heldLongEnough(6999));
    EXPECT_TRUE(guard.heldLongEnough(7000));
}

TEST(TouchGuardTest, TheRestOfAHeldTouchIsDroppedAfterItUnlocks)
{
    TouchGuard guard;
    guard.lock();
    guard.pointDown(1, 0, 0, 0);
    ASSERT_TRUE(guard.heldLongEnough(2000));
    guard.unlock();
    EXPECT_FALSE(guard.holdDeadline());
    // The finger still on the glass lifts: that must not press what is now under it.
    EXPECT_TRUE(guard.pointMoved(1, 1, 1));
    EXPECT_TRUE(guard.pointUp(1));
    // A new touch works.
    EXPECT_FALSE(guard.pointDown(3, 10, 10, 3000));
    EXPECT_FALSE(guard.pointUp(3));
}

TEST(TouchGuardTest, ATouchThatBeganUnlockedIsNotTakenByALaterLock)
{
    TouchGuard guard;
    EXPECT_FALSE(guard.pointDown(1, 0, 0, 0));
    guard.lock();
    // Start was pressed by it: its release is dropped, but it is no hold.
    EXPECT_TRUE(guard.pointUp(1));
    EXPECT_FALSE(guard.heldLongEnough(10000));
}

// --- Frame pacer: when a repaint waits for the next frame ---

constexpr std::int64_t ms = 1'000'000;

// A window as the front-ends drive the pacer: every repaint asks mayPaintNow, a held frame is
// painted by asking again, and a step moves (which may ask for a repaint at once, or later, as
// the toolkit delivers it) and then tells the pacer.
class PacedWindow
{
public:
    explicit PacedWindow(std::int64_t period)
        : pacer(
            wake, [this] { return now; }, [this] { repaint(); }, period)
    {
    }

    void repaint()
    {
        if (pacer.mayPaintNow()) {
            log.push_back("paint");
        }
    }
    void step(std::int64_t at, bool repaintAtOnce = true, bool last = false)
    {
        now = at;
        if (repaintAtOnce) {
            repaint();
        }
        pacer.stepped(last);
    }
    int paints() const { return static_cast<int>(std::count(log.begin(), log.end(), "paint")); }

    std::int64_t now = 0;
    std::vector<std::string> log;
    RecordingWake wake { log };
    FramePacer pacer;
};

struct PacingCase {
    int speed;
    int framesPerSecond;
};

class FrameRate : public testing::TestWithParam<PacingCase>
{
};

TEST_P(FrameRate, PaintsTheLesserOfTheStepRateAndTheDisplayRate)
{
    PacedWindow window(16'666'667); // 60 Hz
    for (std::int64_t t = 0; t < 10'000 * ms; t += GetParam().speed * ms) {
        window.step(t);
    }
    const int frames = window.paints() / 10;
    EXPECT_NEAR(frames, GetParam().framesPerSecond, GetParam().framesPerSecond * 0.05)
        << "speed " << GetParam().speed;
}

INSTANTIATE_TEST_SUITE_P(Speeds, FrameRate,
    testing::Values(PacingCase { 1, 60 }, PacingCase { 5, 60 }, PacingCase { 12, 60 },
        PacingCase { 16, 60 }, PacingCase { 17, 59 }, PacingCase { 33, 30 },
        PacingCase { 100, 10 }));

TEST(FramePacerTest, AtRestOrAfterAPauseNothingIsHeld)
{
    PacedWindow window(10 * ms);
    window.now = 1 * ms;
    window.repaint();
    // No step has come: a second repaint in the same frame goes through.
    window.now = 2 * ms;
    window.repaint();
    // Steps that stopped more than two frames ago no longer hold anything, even in a frame
    // that has had its paint.
    window.step(3 * ms, false);
    window.now = 24 * ms;
    window.repaint();
    window.now = 25 * ms;
    window.repaint();
    EXPECT_EQ(window.log, (Log { "paint", "paint", "paint", "paint" }));
    EXPECT_FALSE(window.pacer.holding());
}

TEST(FramePacerTest, AHeldRepaintIsPaintedAtTheFirstStepOfALaterFrame)
{
    PacedWindow window(10 * ms);
    window.step(1 * ms);
    // Held: the wake timer is set past the start of the next frame, at 10 ms.
    window.step(4 * ms);
    EXPECT_TRUE(window.pacer.holding());
    // Still the same frame: the steps only move, and the wake timer is not set again.
    window.step(7 * ms);
    window.step(8 * ms, false);
    EXPECT_EQ(window.log, (Log { "paint", "wake 7" }));
    // The repaint is still to be delivered when the step of a later frame comes.
    window.step(11 * ms, false);
    EXPECT_EQ(window.log, (Log { "paint", "wake 7", "stop", "paint" }));
    EXPECT_FALSE(window.pacer.holding());
}

TEST(FramePacerTest, TheLastStepOfARunIsPaintedAtOnce)
{
    PacedWindow window(10 * ms);
    window.step(1 * ms);
    window.step(2 * ms);
    ASSERT_TRUE(window.pacer.holding());
    window.step(3 * ms, false, true);
    // With no steps expected any more, the next repaint is not held, even in the same frame.
    window.now = 4 * ms;
    window.repaint();
    EXPECT_EQ(window.log, (Log { "paint", "wake 9", "stop", "paint", "paint" }));
}

TEST(FramePacerTest, TheWakeTimerPaintsAHeldFrameWhenNoStepComes)
{
    PacedWindow window(10 * ms);
    window.step(1 * ms);
    window.step(4 * ms);
    // Woken too early, still in the painted frame: held again, with a new wait.
    window.now = 9 * ms;
    window.pacer.wakeTimerFired();
    EXPECT_EQ(window.log, (Log { "paint", "wake 7", "stop", "wake 2" }));
    window.now = 11 * ms;
    window.pacer.wakeTimerFired();
    EXPECT_EQ(window.log, (Log { "paint", "wake 7", "stop", "wake 2", "stop", "paint" }));
    // Nothing is held any more: a late wake paints nothing.
    window.pacer.wakeTimerFired();
    EXPECT_EQ(window.paints(), 2);
}

TEST(FramePacerTest, ANewFramePeriodStartsTheGridAfresh)
{
    PacedWindow window(10 * ms);
    window.step(1 * ms);
    window.pacer.setPeriod(20 * ms);
    EXPECT_EQ(window.pacer.period(), 20 * ms);
    window.step(2 * ms);
    // Ignored: a display that reports no rate.
    window.pacer.setPeriod(0);
    window.step(3 * ms);
    EXPECT_EQ(window.pacer.period(), 20 * ms);
    EXPECT_EQ(window.log, (Log { "paint", "paint", "wake 18" }));
}

// --- Touch hold timer ---

struct HeldTouch {
    TouchGuard guard;
    std::int64_t now = 0;
    std::vector<std::string> log;
    RecordingWake wake { log };
    TouchHoldTimer timer { guard, wake, [this] { return now; },
        [this] {
            log.push_back("held");
            guard.unlock();
        } };

    void down(int id, int x, std::int64_t at)
    {
        now = at;
        guard.pointDown(id, x, 0, at);
        timer.touchesChanged();
    }
    void moved(int id, int x)
    {
        guard.pointMoved(id, x, 0);
        timer.touchesChanged();
    }
    void up(int id)
    {
        guard.pointUp(id);
        timer.touchesChanged();
    }
    void fire(std::int64_t at)
    {
        now = at;
        timer.wakeTimerFired();
    }
};

TEST(TouchHoldTimerTest, ATouchHeldTillItsDeadlineShowsThePanelOnce)
{
    HeldTouch touch;
    touch.guard.lock();
    touch.down(1, 100, 1000);
    touch.now = 1500;
    // Touches that change nothing about the hold leave the timer running.
    touch.moved(1, 101);
    touch.fire(3000);
    touch.up(1);
    // A stray wake afterwards shows nothing.
    touch.fire(4000);
    EXPECT_EQ(touch.log, (Log { "wake 2000", "stop", "held", "stop" }));
}

TEST(TouchHoldTimerTest, AWakeBeforeTheDeadlineWaitsForTheRest)
{
    HeldTouch touch;
    touch.guard.lock();
    touch.down(1, 100, 1000);
    touch.fire(2600);
    touch.fire(3000);
    EXPECT_EQ(touch.log, (Log { "wake 2000", "stop", "wake 400", "stop", "held" }));
}

TEST(TouchHoldTimerTest, ATouchThatMovesOrIsJoinedStopsTheWait)
{
    HeldTouch touch;
    touch.guard.lock();
    touch.down(1, 100, 1000);
    touch.moved(1, 200);
    touch.up(1);
    touch.down(2, 100, 5000);
    touch.now = 5500;
    touch.down(3, 300, 5500);
    EXPECT_EQ(touch.log, (Log { "wake 2000", "stop", "wake 2000", "stop" }));
}

TEST(TouchHoldTimerTest, NoWaitWhileUnlocked)
{
    HeldTouch touch;
    touch.down(1, 100, 1000);
    touch.fire(5000);
    EXPECT_EQ(touch.log, (Log { "stop" }));
}

// --- A click on the bare surface ---

struct ClickCase {
    std::string name;
    bool pressOnGuideOrPanel;
    bool lostBetween;
    bool releaseInsideWindow;
    bool releaseOnGuideOrPanel;
    bool clicks;
};

void PrintTo(const ClickCase &c, std::ostream *out)
{
    *out << c.name;
}

class SurfaceClicks : public testing::TestWithParam<ClickCase>
{
};

TEST_P(SurfaceClicks, PressAndReleaseBothOnTheBareSurface)
{
    const ClickCase &c = GetParam();
    SurfaceClick click;
    EXPECT_EQ(click.pressed(c.pressOnGuideOrPanel), !c.pressOnGuideOrPanel);
    if (c.lostBetween) {
        click.cancelled();
    }
    EXPECT_EQ(click.released(c.releaseInsideWindow, c.releaseOnGuideOrPanel), c.clicks);
    // A release is one click at most.
    EXPECT_FALSE(click.released(true, false));
}

INSTANTIATE_TEST_SUITE_P(Presses, SurfaceClicks,
    testing::Values(ClickCase { "on_the_surface", false, false, true, false, true },
        ClickCase { "dragged_onto_the_guide_or_panel", false, false, true, true, false },
        ClickCase { "dragged_off_the_window", false, false, false, false, false },
        ClickCase { "dragged_from_the_guide_onto_the_surface", true, false, true, false, false },
        ClickCase { "on_the_guide", true, false, true, true, false },
        ClickCase { "mouse_lost_in_between", false, true, true, false, false }),
    [](const auto &info) { return info.param.name; });

TEST(SurfaceClickTest, AReleaseWithoutAPressIsNoClick)
{
    SurfaceClick click;
    EXPECT_FALSE(click.released(true, false));
    // A press on the guide after one on the surface replaces it.
    click.pressed(false);
    click.pressed(true);
    EXPECT_FALSE(click.released(true, false));
}

// --- The timer's rules ---

class CountingTimer : public RunTimerBase
{
public:
    std::vector<std::string> calls;

private:
    void arm(int milliseconds) override { calls.push_back("arm " + std::to_string(milliseconds)); }
    void disarm() override { calls.push_back("disarm"); }
};

TEST(RunTimerRules, OnlyChangesReachTheSystem)
{
    CountingTimer timer;
    std::vector<bool> ticking;
    timer.onTickingChanged = [&](bool on) { ticking.push_back(on); };
    timer.setEnabled(false);
    timer.setInterval(100);
    EXPECT_TRUE(timer.calls.empty());
    timer.setInterval(30);
    EXPECT_TRUE(timer.calls.empty());
    timer.setEnabled(true);
    timer.setEnabled(true);
    timer.setInterval(30);
    timer.setInterval(5);
    timer.setEnabled(false);
    EXPECT_EQ(timer.calls, (std::vector<std::string> { "arm 30", "disarm", "arm 5", "disarm" }));
    EXPECT_EQ(ticking, (std::vector<bool> { true, false }));
}

} // namespace
