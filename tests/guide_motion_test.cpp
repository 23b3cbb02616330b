/*
 * Checks TGuideMotion by stepping it tick by tick and comparing the results with tables of known
 * runs and with an arithmetic model. walk drives a motion to the end of its run and records the
 * rows and ticks, and walkFresh does the same after a StartRun; the table tests, the sweep over
 * many sizes and the restart test rest on these two. The phase tests set the fields by hand and
 * take a single tick instead. A guide step of 5 is built into the expected numbers.
 */
#include "guide_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// Where the guide must be after one tick of a run; ticks count from 1.
struct Position {
    int tick;
    std::int32_t left;
    std::int32_t top;
};

struct RunTrace {
    int endTick = 0;
    std::vector<std::int32_t> rowTops;
    std::vector<TGuideTick> ticks; // ticks[n - 1] is what tick n returned
};

// Steps a fresh run to its end, noting the top of every row the guide sweeps sideways.
RunTrace walk(TGuideMotion &motion, std::int32_t screenWidth, std::int32_t screenHeight,
    std::int32_t guideWidth, std::int32_t guideHeight, bool keepTicks = true)
{
    // A bound on the loop, so that a run that does not end fails a comparison instead of hanging
    // the test.
    constexpr int maxTicks = 10'000'000;
    RunTrace run;
    for (int tick = 1; tick <= maxTicks; ++tick) {
        // Phase and GuideTop are read before the tick, so a row is noted from the position its
        // sweep starts at. Comparing with the last entry keeps the many ticks of one sweep from
        // adding the row again.
        const bool sideways = motion.Phase == MoveRight || motion.Phase == MoveLeft;
        if (sideways && (run.rowTops.empty() || run.rowTops.back() != motion.GuideTop)) {
            run.rowTops.push_back(motion.GuideTop);
        }
        const TGuideTick result = motion.Tick(screenWidth, screenHeight, guideWidth, guideHeight);
        if (keepTicks) {
            run.ticks.push_back(result);
        }
        if (result.ended) {
            run.endTick = tick;
            return run;
        }
    }
    // The bound was reached: endTick is still 0, which no finished run gives.
    return run;
}

RunTrace walkFresh(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t guideWidth,
    std::int32_t guideHeight, bool keepTicks = true)
{
    TGuideMotion motion;
    motion.StartRun();
    return walk(motion, screenWidth, screenHeight, guideWidth, guideHeight, keepTicks);
}

// One screen and guide size with the results expected of it. rowTops must match in full, while
// positions holds spot checks and may be empty.
struct RunCase {
    std::string name;
    std::int32_t screenWidth, screenHeight, guideWidth, guideHeight;
    int endTick;
    std::vector<std::int32_t> rowTops;
    std::vector<Position> positions;
};

// GoogleTest prints a parameter through this function, so a failure shows the case's name and not
// its raw bytes.
void PrintTo(const RunCase &c, std::ostream *out)
{
    *out << c.name;
}

class WholeRun : public testing::TestWithParam<RunCase>
{
};

TEST_P(WholeRun, EndsOnTheRightTickAfterSweepingTheRightRows)
{
    const RunCase &c = GetParam();
    const RunTrace run = walkFresh(c.screenWidth, c.screenHeight, c.guideWidth, c.guideHeight);

    EXPECT_EQ(run.endTick, c.endTick);
    EXPECT_EQ(run.rowTops, c.rowTops);
    // back() on an empty vector is undefined, so the test stops here if no tick was recorded.
    ASSERT_FALSE(run.ticks.empty());
    EXPECT_EQ(run.ticks.back().left, 0) << "the run ends with the guide back at the corner";
    EXPECT_EQ(run.ticks.back().top, 0);
    EXPECT_EQ(std::count_if(run.ticks.begin(), run.ticks.end(), [](auto t) { return t.ended; }), 1);
    for (const Position &p : c.positions) {
        // An assertion rather than an expectation, because the next line would read past the end
        // if the run was too short.
        ASSERT_LE(p.tick, static_cast<int>(run.ticks.size()));
        const TGuideTick &t = run.ticks[p.tick - 1];
        EXPECT_EQ(t.left, p.left) << "left on tick " << p.tick;
        EXPECT_EQ(t.top, p.top) << "top on tick " << p.tick;
    }
}

// The first case by hand: the guide can go 1024 - 249 = 775 to the right, which takes 775 / 5 + 1
// = 156 ticks, and a descent takes 193 / 5 + 1 = 39. Three rows with their descents make 585
// ticks, and the sweep at 579 brings 741. From there 38 steps of 5 are needed to pass 768, so the
// run ends on tick 779.
INSTANTIATE_TEST_SUITE_P(Screens, WholeRun,
    testing::Values(
        RunCase { "screen_1024x768", 1024, 768, 249, 193, 779, { 0, 193, 386, 579 },
            { { 1, 5, 0 }, { 155, 775, 0 }, { 156, 775, 0 }, { 157, 775, 5 }, { 194, 775, 190 },
                { 195, 775, 193 }, { 196, 770, 193 }, { 350, 0, 193 }, { 351, 0, 193 },
                { 352, 0, 198 }, { 391, 5, 386 }, { 778, 0, 764 }, { 779, 0, 0 } } },
        RunCase { "screen_800x600", 800, 600, 249, 193, 566, { 0, 193, 386, 579 },
            { { 110, 550, 0 }, { 111, 551, 0 }, { 565, 0, 599 }, { 566, 0, 0 } } },
        RunCase {
            "screen_1280x1024", 1280, 1024, 249, 193, 1449, { 0, 193, 386, 579, 772, 965 }, {} },
        RunCase { "screen_640x480", 640, 480, 249, 193, 334, { 0, 193, 386 },
            { { 79, 391, 0 }, { 333, 391, 476 } } },
        RunCase { "row_at_193_not_swept_when_screen_is_194_high", 1024, 194, 249, 193, 195, { 0 },
            { { 194, 775, 190 } } },
        RunCase { "row_at_193_swept_when_screen_is_195_high", 1024, 195, 249, 193, 352, { 0, 193 },
            { { 195, 775, 193 }, { 351, 0, 193 } } },
        RunCase { "screen_as_wide_as_guide_walks_down_the_left_edge", 249, 768, 249, 193, 159,
            { 0, 193, 386, 579 }, { { 1, 0, 0 }, { 40, 0, 193 }, { 41, 0, 193 }, { 42, 0, 198 } } },
        RunCase { "screen_narrower_than_guide_alternates_between_limit_and_0", 200, 600, 249, 193,
            126, { 0, 193, 386, 579 },
            { { 1, -49, 0 }, { 40, -49, 193 }, { 41, 0, 193 }, { 81, -49, 386 } } },
        RunCase { "guide_height_multiple_of_5_rests_one_tick_at_full_drop", 1024, 768, 249, 190,
            938, { 0, 190, 380, 570, 760 },
            { { 194, 775, 190 }, { 195, 775, 190 }, { 196, 770, 190 } } }),
    [](const testing::TestParamInfo<RunCase> &info) { return info.param.name; });

// An independent model of a run, row by row: a sideways crossing takes floor(limit / 5) + 1
// ticks (one tick when the limit is negative), a descent floor(height / 5) + 1 ticks, and the
// run ends on the first descent tick whose unclamped top passes the screen height.
RunTrace modelRun(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t guideWidth,
    std::int32_t guideHeight)
{
    RunTrace run;
    const std::int32_t limit = screenWidth - guideWidth;
    // The extra tick is the one that stops at the limit and turns. At 775 the guide arrives on
    // tick 155 and is still there on tick 156; at 551 tick 110 gives 550 and tick 111 is clamped
    // to 551.
    const int crossing = limit >= 0 ? limit / 5 + 1 : 1;
    // A height of 190 also needs the extra tick: 38 steps reach the full drop and the 39th rests
    // there.
    const int descent = guideHeight / 5 + 1;
    int ticks = 0;
    for (std::int32_t top = 0;; top += guideHeight) {
        run.rowTops.push_back(top);
        ticks += crossing;
        // With a height of 193 the last descent step reaches 195 before clamping. A screen 194
        // high is passed by it and the run ends there; one 195 high is not, so the row at 193 is
        // swept as well.
        if (top + 5 * descent > screenHeight) {
            run.endTick = ticks + (screenHeight - top) / 5 + 1;
            return run;
        }
        ticks += descent;
    }
}

TEST(GuideMotionModel, AgreesWithARowByRowModelOnManySizes)
{
    int compared = 0;
    for (std::int32_t guideHeight : { 3, 5, 6, 193, 200, 386 }) {
        for (std::int32_t guideWidth : { 1, 5, 249, 498 }) {
            for (std::int32_t screenWidth = 1; screenWidth <= 1100; screenWidth += 29) {
                for (std::int32_t screenHeight = 0; screenHeight <= 900; screenHeight += 53) {
                    const RunTrace expected
                        = modelRun(screenWidth, screenHeight, guideWidth, guideHeight);
                    // The ticks are not kept, since only the end and the rows are compared and the
                    // sweep makes thousands of runs.
                    const RunTrace actual
                        = walkFresh(screenWidth, screenHeight, guideWidth, guideHeight, false);
                    ASSERT_EQ(actual.endTick, expected.endTick)
                        << screenWidth << "x" << screenHeight << " guide " << guideWidth << "x"
                        << guideHeight;
                    ASSERT_EQ(actual.rowTops, expected.rowTops);
                    ++compared;
                }
            }
        }
    }
    // The loops give 6 * 4 * 38 * 17 = 15,504 sizes; the check fails if a changed range or step
    // leaves too few of them.
    EXPECT_GT(compared, 10'000);
}

TEST(GuideMotionModel, EveryTickMovesOneStepOrClampsToAnEdge)
{
    const RunTrace run = walkFresh(1024, 768, 249, 193);
    std::int32_t left = 0, top = 0;
    // The last tick is left out, because it jumps from the bottom of the screen back to the
    // corner, which is more than one step.
    for (std::size_t i = 0; i + 1 < run.ticks.size(); ++i) {
        const TGuideTick &t = run.ticks[i];
        const std::int32_t dx = t.left - left, dy = t.top - top;
        EXPECT_TRUE(dx == 0 || dy == 0) << "tick " << i + 1 << " moved diagonally";
        EXPECT_LE(std::abs(dx) + std::abs(dy), GuideStep) << "tick " << i + 1;
        EXPECT_GE(t.left, 0);
        EXPECT_LE(t.left, 1024 - 249);
        left = t.left;
        top = t.top;
    }
}

TEST(GuideMotionStartRun, RestartsFromTheCornerInTheMiddleOfADescent)
{
    TGuideMotion motion;
    motion.StartRun();
    // 156 ticks cross the first row and the other 14 descend by 5 each, which gives the drop of 70
    // asserted below.
    for (int tick = 0; tick < 170; ++tick) {
        motion.Tick(1024, 768, 249, 193);
    }
    ASSERT_EQ(motion.Phase, Descend);
    ASSERT_EQ(motion.RowDrop, 70);

    motion.StartRun();
    EXPECT_EQ(motion.GuideLeft, 0);
    EXPECT_EQ(motion.GuideTop, 0);
    EXPECT_EQ(motion.Phase, MoveRight);
    EXPECT_EQ(motion.RowDrop, 70) << "the stale drop is kept; the next descent resets it";

    // Walking on from the restart shows that the stale drop shortens no later descent: the end and
    // the rows equal those of a new object.
    const RunTrace restarted = walk(motion, 1024, 768, 249, 193);
    const RunTrace fresh = walkFresh(1024, 768, 249, 193);
    EXPECT_EQ(restarted.endTick, fresh.endTick);
    EXPECT_EQ(restarted.rowTops, fresh.rowTops);
}

TEST(GuideMotionPhase, AnUnknownPhaseMovesNothing)
{
    // The position lies away from the edges and the drop is not 0, so a move on either axis or a
    // reset would show.
    for (std::int32_t phase : { -1, 3, 1000 }) {
        TGuideMotion motion;
        motion.GuideLeft = 40;
        motion.GuideTop = 90;
        motion.RowDrop = 15;
        motion.Phase = phase;
        const TGuideTick t = motion.Tick(1024, 768, 249, 193);
        EXPECT_EQ(t.left, 40);
        EXPECT_EQ(t.top, 90);
        EXPECT_FALSE(t.ended);
        EXPECT_EQ(motion.RowDrop, 15);
        EXPECT_EQ(motion.Phase, phase);
    }
}

TEST(GuideMotionPhase, EndOfRunResetsEveryField)
{
    // At the right edge, so that every field has something to reset.
    TGuideMotion motion;
    motion.GuideLeft = 775;
    motion.GuideTop = 766;
    motion.RowDrop = 100;
    motion.Phase = Descend;
    // One more step takes the top from 766 to 771, past the screen height of 768, so this tick
    // ends the run.
    const TGuideTick t = motion.Tick(1024, 768, 249, 193);
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.left, 0);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(motion.GuideLeft, 0);
    EXPECT_EQ(motion.GuideTop, 0);
    EXPECT_EQ(motion.RowDrop, 0);
    EXPECT_EQ(motion.Phase, MoveRight);
}

} // namespace
