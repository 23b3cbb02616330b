#include "text_scale.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

struct LengthCase {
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
    EXPECT_EQ(FontPixelsAt(12, 96), 12);
    EXPECT_EQ(FontPixelsAt(12, 120), 15);
    EXPECT_EQ(FontPixelsAt(12, 144), 18);
    EXPECT_EQ(FontPixelsAt(12, 168), 21);
    EXPECT_EQ(FontPixelsAt(12, 192), 24);
    // A density the system does not tell is taken as 96.
    EXPECT_EQ(FontPixelsAt(12, 0), 12);
}

} // namespace
