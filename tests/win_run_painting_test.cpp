// What a frame of a run leaves to fill, and the frame pacer's wake as the program's own message
// loop waits for it.
#include "loop_wake_timer.h"
#include "painted_guide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace
{

struct MoveCase {
    std::string name;
    RECT before;
    RECT place;
    int strips;
};

std::ostream &operator<<(std::ostream &out, const MoveCase &c)
{
    return out << c.name;
}

class UncoveredStrips : public testing::TestWithParam<MoveCase>
{
};

bool inside(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Every pixel of the old place outside the new one is in exactly one strip, and no other pixel
// is in any.
TEST_P(UncoveredStrips, CoverWhatTheGuideLeftOnceAndNothingElse)
{
    const MoveCase &c = GetParam();
    const Uncovered left = UncoveredBy(c.before, c.place);
    int strips = 0;
    for (const RECT &strip : left) {
        strips += IsRectEmpty(&strip) ? 0 : 1;
    }
    EXPECT_EQ(strips, c.strips);
    for (int y = -5; y < 60; ++y) {
        for (int x = -5; x < 60; ++x) {
            int covering = 0;
            for (const RECT &strip : left) {
                covering += inside(strip, x, y) ? 1 : 0;
            }
            const int wanted = inside(c.before, x, y) && !inside(c.place, x, y) ? 1 : 0;
            ASSERT_EQ(covering, wanted) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, UncoveredStrips,
    testing::Values(MoveCase { "a_step_to_the_right", { 0, 0, 30, 20 }, { 5, 0, 35, 20 }, 1 },
        MoveCase { "a_step_to_the_left", { 10, 0, 40, 20 }, { 5, 0, 35, 20 }, 1 },
        MoveCase { "a_step_down", { 10, 0, 40, 20 }, { 10, 5, 40, 25 }, 1 },
        MoveCase { "down_and_left_in_one_frame", { 10, 5, 40, 25 }, { 5, 10, 35, 30 }, 2 },
        MoveCase { "a_smaller_picture_inside", { 0, 0, 50, 50 }, { 10, 10, 20, 20 }, 4 },
        MoveCase { "far_away", { 0, 0, 20, 20 }, { 30, 30, 50, 50 }, 1 },
        MoveCase { "the_same_place", { 5, 5, 25, 25 }, { 5, 5, 25, 25 }, 0 },
        MoveCase { "nothing_shown_before", {}, { 5, 5, 25, 25 }, 0 }),
    [](const testing::TestParamInfo<MoveCase> &info) { return info.param.name; });

// While the program's loop waits, the wake is only a deadline for that wait's timeout.
TEST(LoopWakeTimer, IsTheTimeoutOfTheLoopsWait)
{
    std::int64_t now = 1'000'000'000;
    const HWND none = nullptr;
    LoopWakeTimer wake(none, 7, [&now] { return now; });
    wake.setLoopWaits(true);
    EXPECT_EQ(wake.timeout(), INFINITE);
    EXPECT_FALSE(wake.due());

    wake.start(17);
    EXPECT_EQ(wake.timeout(), 17u);
    now += 16'500'000;
    // Rounded up: the wait never ends before the deadline.
    EXPECT_EQ(wake.timeout(), 1u);
    EXPECT_FALSE(wake.due());
    now += 500'000;
    EXPECT_EQ(wake.timeout(), 0u);
    EXPECT_TRUE(wake.due());

    wake.stop();
    EXPECT_EQ(wake.timeout(), INFINITE);
    EXPECT_FALSE(wake.due());
    // Started again, it counts from then.
    wake.start(5);
    EXPECT_EQ(wake.timeout(), 5u);
}

} // namespace
