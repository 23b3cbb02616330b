/*
 * Checks the conversion between layout units, which are pixels at 96 dpi, and pixels at the
 * present text height. Lengths go through apply, which rounds to the nearest pixel, and screen
 * sizes go back through unitsIn, which rounds up. The tables test each direction alone. The last
 * tests combine them: a guide is moved in units, placed in pixels, and must still reach the
 * screen's right edge despite both roundings.
 */
#include "text_scale.h"

#include "guide_motion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct LengthCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    std::string name;
    int textHeightNow;
    int textHeightAt96;
    int length;
    int scaled;
};

std::ostream &operator<<(std::ostream &out, const LengthCase &c)
{
    return out << c.name;
}

class ScaledLength : public testing::TestWithParam<LengthCase>
{
};

TEST_P(ScaledLength, IsRoundedToTheNearestPixel)
{
    const LengthCase &c = GetParam();
    EXPECT_EQ(TextScale(c.textHeightNow, c.textHeightAt96).apply(c.length), c.scaled);
}

// The expected value is length * now / at96, with halves going away from zero: 249 * 18 / 12 =
// 373.5 gives 374, and -4.5 gives -5. A present height of 0 counts as 1, so 24 * 1 / 12 = 2. In
// the last row the product, 24'000'000'000, no longer fits 32 bits although the result does.
INSTANTIATE_TEST_SUITE_P(TextHeights, ScaledLength,
    testing::Values(LengthCase { "same_height_keeps_the_guide", 12, 12, 249, 249 },
        LengthCase { "half_as_high_again_rounds_a_half_up", 18, 12, 249, 374 },
        LengthCase { "half_as_high_again_guide_height", 18, 12, 193, 290 },
        LengthCase { "half_as_high_again_pen", 18, 12, 3, 5 },
        LengthCase { "quarter_higher_rounds_down", 15, 12, 249, 311 },
        LengthCase { "quarter_higher_pen_rounds_up", 15, 12, 3, 4 },
        LengthCase { "twice_as_high", 24, 12, 193, 386 },
        LengthCase { "cell_heights_of_thirteen", 20, 13, 12, 18 },
        LengthCase { "zero_stays_zero", 18, 12, 0, 0 },
        LengthCase { "negative_rounds_away_from_zero", 18, 12, -3, -5 },
        LengthCase { "no_height_counts_as_one_pixel", 0, 12, 24, 2 },
        LengthCase { "large_lengths_do_not_overflow", 24, 12, 1'000'000'000, 2'000'000'000 }),
    [](const testing::TestParamInfo<LengthCase> &info) { return info.param.name; });

TEST(ScaledBox, ScalesPositionAndSizeAlike)
{
    // Each of the four numbers is scaled and rounded by itself; 374 and 290 are the values the
    // table above gives for 249 and 193.
    const layout::Box guide = TextScale(18, 12).apply(layout::TPaper);
    EXPECT_EQ(guide.left, 12);
    EXPECT_EQ(guide.top, 168);
    EXPECT_EQ(guide.width, 374);
    EXPECT_EQ(guide.height, 290);
    const layout::Size outer = TextScale(18, 12).apply(layout::OuterSize);
    EXPECT_EQ(outer.width, 414);
    EXPECT_EQ(outer.height, 507);
}

TEST(ScaledBox, SameHeightIsTheIdentity)
{
    const TextScale same(13, 13);
    const layout::Box memo = same.apply(layout::MemoGuidance);
    EXPECT_EQ(memo.left, layout::MemoGuidance.left);
    EXPECT_EQ(memo.top, layout::MemoGuidance.top);
    EXPECT_EQ(memo.width, layout::MemoGuidance.width);
    EXPECT_EQ(memo.height, layout::MemoGuidance.height);
}

TEST(FontPixels, FollowTheDensity)
{
    // The size grows with density / 96: 12 * 120 / 96 = 15.
    EXPECT_EQ(FontPixelsAt(12, 96), 12);
    EXPECT_EQ(FontPixelsAt(12, 120), 15);
    EXPECT_EQ(FontPixelsAt(12, 144), 18);
    EXPECT_EQ(FontPixelsAt(12, 168), 21);
    EXPECT_EQ(FontPixelsAt(12, 192), 24);
    // A density the system does not tell is taken as 96.
    EXPECT_EQ(FontPixelsAt(12, 0), 12);
}

struct UnitsCase {
    std::string name;
    int textHeightNow;
    int textHeightAt96;
    int pixels;
    int units;
};

std::ostream &operator<<(std::ostream &out, const UnitsCase &c)
{
    return out << c.name;
}

class ScreenInUnits : public testing::TestWithParam<UnitsCase>
{
};

TEST_P(ScreenInUnits, CountsTheUnitsThatReachAcross)
{
    const UnitsCase &c = GetParam();
    EXPECT_EQ(TextScale(c.textHeightNow, c.textHeightAt96).unitsIn(c.pixels), c.units);
}

// The expected value is pixels * at96 / now, rounded up so that the units cover the whole screen:
// 1024 * 12 / 18 = 682.67 gives 683. Up means towards positive infinity, so -0.67 gives 0.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenInUnits,
    testing::Values(UnitsCase { "same_height_keeps_the_pixels", 12, 12, 1024, 1024 },
        UnitsCase { "half_as_high_again_rounds_up", 18, 12, 1024, 683 },
        UnitsCase { "half_as_high_again_exact", 18, 12, 768, 512 },
        UnitsCase { "quarter_higher", 15, 12, 1366, 1093 },
        UnitsCase { "seven_quarters", 21, 12, 1280, 732 },
        UnitsCase { "twice_as_high", 24, 12, 1920, 960 },
        UnitsCase { "cell_heights_of_thirteen", 20, 13, 1024, 666 },
        UnitsCase { "zero_stays_zero", 18, 12, 0, 0 },
        UnitsCase { "negative_rounds_up", 18, 12, -1, 0 },
        UnitsCase { "large_screens_do_not_overflow", 24, 12, 2'000'000'000, 1'000'000'000 }),
    [](const testing::TestParamInfo<UnitsCase> &info) { return info.param.name; });

// The path at a scale is the path at 96 dpi on the screen's size in units, each place scaled:
// a step of 5 units is 7 or 8 pixels at 150%, and the run takes as many ticks as on a screen of
// that many pixels at 100%.
TEST(PathInUnits, WalksAsAtNinetySixScaledWhenPlaced)
{
    const TextScale scale(18, 12);
    const layout::Size screen = scale.unitsIn(layout::Size { 1024, 768 });
    ASSERT_EQ(screen.width, 683);
    ASSERT_EQ(screen.height, 512);
    TGuideMotion scaled;
    TGuideMotion plain;
    scaled.StartRun();
    plain.StartRun();
    std::vector<int> placedLefts;
    int ticks = 0;
    for (;;) {
        ++ticks;
        // Both motions get equal sizes, as asserted above, and must agree at every tick; only the
        // placing of the result is scaled.
        const TGuideTick a = scaled.Tick(screen.width, screen.height, 249, 193);
        const TGuideTick b = plain.Tick(683, 512, 249, 193);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.top, b.top);
        ASSERT_EQ(a.ended, b.ended);
        if (placedLefts.size() < 4) {
            placedLefts.push_back(scale.apply(a.left));
        }
        if (a.ended) {
            break;
        }
    }
    // Lefts of 5, 10, 15 and 20 units become 7.5, 15, 22.5 and 30 pixels, so the rounded steps
    // alternate between 7 and 8.
    EXPECT_EQ(placedLefts, (std::vector<int> { 8, 15, 23, 30 }));
    // The guide's right edge, placed and scaled, reaches the screen's last column.
    EXPECT_GE(scale.apply(683 - 249) + scale.apply(249), 1024);
    EXPECT_GT(ticks, 0);
}

// At every density and screen width, the guide resting flush with the right edge of the screen
// in units, placed at its scaled position with its scaled width, reaches the last pixel column
// and stands no more than a unit past it.
TEST(PathInUnits, TheGuideAtTheRightEdgeReachesTheLastColumn)
{
    const int guideWidth = 249;
    // The first pair names the type for the whole list. Heights over 13 add ratios that don't
    // divide evenly.
    for (const auto &[now, at96] : { std::pair { 15, 12 }, { 18, 12 }, { 21, 12 }, { 24, 12 },
             { 30, 12 }, { 16, 13 }, { 17, 13 }, { 20, 13 }, { 22, 13 }, { 26, 13 } }) {
        const TextScale scale(now, at96);
        for (int pixels = 600; pixels <= 4000; ++pixels) {
            // On a narrow screen the limit is negative: at 30/12, 600 pixels are 240 units, the
            // limit is -9, and -23 + 623 still reaches 600.
            const int limit = scale.unitsIn(pixels) - guideWidth;
            const int right = scale.apply(limit) + scale.apply(guideWidth);
            ASSERT_GE(right, pixels) << now << "/" << at96 << " on " << pixels << " pixels";
            // Rounding the screen up adds less than one unit, and the two roundings in right add
            // at most half a pixel each.
            ASSERT_LE(right, pixels + scale.apply(1) + 1)
                << now << "/" << at96 << " on " << pixels << " pixels";
        }
    }
}

} // namespace
