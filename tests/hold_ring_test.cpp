/*
 * Checks the ring that HoldRing works out from a TouchGuard: where it is, how many steps are
 * filled and when that next changes. Each test feeds touches to a guard and then asks HoldRing
 * about chosen moments; times are plain numbers, so nothing waits for a clock.
 */
#include "hold_ring.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

constexpr std::int64_t hold = TouchGuard::HoldMilliseconds;

TEST(HoldRingTest, NothingAtRestOrWithoutAHeldTouch)
{
    TouchGuard guard;
    guard.pointDown(1, 100, 100, 0);
    // At rest a touch is no hold: the lock is off.
    EXPECT_FALSE(HoldRing::at(guard, 500));
    guard.pointUp(1);
    // Locked now, but the only touch has been lifted, so there is still nothing to draw.
    guard.lock();
    EXPECT_FALSE(HoldRing::at(guard, 600));
    EXPECT_FALSE(HoldRing::nextChangeAt(guard, 600));
}

TEST(HoldRingTest, FillsStepByStepAroundTheTouchOverTheHold)
{
    TouchGuard guard;
    guard.lock();
    guard.pointDown(7, 320, 240, 1000);
    const std::optional<HoldRing::Shown> first = HoldRing::at(guard, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 320);
    EXPECT_EQ(first->y, 240);
    EXPECT_EQ(first->filled, 0);
    // Following the changes one after another visits every step once, in order, and the last
    // step is filled exactly when the hold unlocks.
    std::vector<int> filled { first->filled };
    std::int64_t now = 1000;
    while (const std::optional<std::int64_t> next = HoldRing::nextChangeAt(guard, now)) {
        // Each change must lie later than the last, or this loop would not end.
        ASSERT_GT(*next, now);
        // One millisecond before a change the ring must still show the previous step, which pins
        // the change to the exact time.
        EXPECT_EQ(HoldRing::at(guard, *next - 1)->filled, filled.back());
        now = *next;
        filled.push_back(HoldRing::at(guard, now)->filled);
    }
    ASSERT_EQ(filled.size(), static_cast<std::size_t>(HoldRing::Steps + 1));
    for (int step = 0; step <= HoldRing::Steps; ++step) {
        EXPECT_EQ(filled[static_cast<std::size_t>(step)], step);
    }
    EXPECT_EQ(now, 1000 + hold);
    EXPECT_TRUE(guard.heldLongEnough(now));
    // Halfway through the hold, half the ring.
    EXPECT_EQ(HoldRing::at(guard, 1000 + hold / 2)->filled, HoldRing::Steps / 2);
}

// Whatever ends the hold takes the ring away at once.
struct EndCase {
    // The functions act on the touch with id 1 that the test puts down at (50, 60).
    const char *name;
    void (*end)(TouchGuard &);
};

class HoldRingEnds : public testing::TestWithParam<EndCase>
{
};

TEST_P(HoldRingEnds, TheRingGoes)
{
    TouchGuard guard;
    guard.lock();
    guard.pointDown(1, 50, 60, 0);
    // Makes sure that a ring was there, so that its absence below is the work of the case's
    // function.
    ASSERT_TRUE(HoldRing::at(guard, hold / 4));
    GetParam().end(guard);
    EXPECT_FALSE(HoldRing::at(guard, hold / 4));
    EXPECT_FALSE(HoldRing::nextChangeAt(guard, hold / 4));
}

INSTANTIATE_TEST_SUITE_P(Ends, HoldRingEnds,
    testing::Values(EndCase { "lifted", [](TouchGuard &g) { g.pointUp(1); } },
        EndCase { "moved_away",
            [](TouchGuard &g) { g.pointMoved(1, 50 + TouchGuard::StillDistance + 1, 60); } },
        EndCase { "second_finger", [](TouchGuard &g) { g.pointDown(2, 200, 200, 10); } },
        EndCase { "unlocked", [](TouchGuard &g) { g.unlock(); } }),
    [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST(HoldRingTest, AStillTouchWithinTheDistanceKeepsItsRingWhereItWentDown)
{
    TouchGuard guard;
    guard.lock();
    guard.pointDown(1, 50, 60, 0);
    // Exactly 8 pixels on each axis: the guard gives up a hold only beyond StillDistance, so this
    // one goes on.
    guard.pointMoved(1, 50 + TouchGuard::StillDistance, 60 - TouchGuard::StillDistance);
    // The guard does not unlock by itself, so at the full hold time the ring is still there, with
    // every step filled.
    const std::optional<HoldRing::Shown> shown = HoldRing::at(guard, hold);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->x, 50);
    EXPECT_EQ(shown->y, 60);
    EXPECT_EQ(shown->filled, HoldRing::Steps);
}

} // namespace
