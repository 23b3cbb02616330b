#include "guide_paint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

struct HatchCase {
    std::string name;
    int spacing;
    int lineWidth;
    int litInTile;
};

std::ostream &operator<<(std::ostream &out, const HatchCase &c)
{
    return out << c.name;
}

class HatchTile : public testing::TestWithParam<HatchCase>
{
};

int litIn(int spacing, int lineWidth, int fromX, int fromY)
{
    int lit = 0;
    for (int y = fromY; y < fromY + spacing; ++y) {
        for (int x = fromX; x < fromX + spacing; ++x) {
            lit += HatchLit(x, y, spacing, lineWidth) ? 1 : 0;
        }
    }
    return lit;
}

// Two diagonal lines of the given width cross each tile; the spacing is the layout's, scaled.
TEST_P(HatchTile, HasTwoDiagonalsOfTheLineWidth)
{
    const HatchCase &c = GetParam();
    EXPECT_EQ(litIn(c.spacing, c.lineWidth, 0, 0), c.litInTile);
    // The tile repeats: any square of the spacing holds as much.
    EXPECT_EQ(litIn(c.spacing, c.lineWidth, 5, 3), c.litInTile);
    for (int i = 0; i < c.spacing; ++i) {
        EXPECT_TRUE(HatchLit(i, i, c.spacing, c.lineWidth)) << "falling line at " << i;
        EXPECT_TRUE(HatchLit(i, c.spacing - 1 - i, c.spacing, c.lineWidth))
            << "rising line at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, HatchTile,
    testing::Values(HatchCase { "at_96_dpi_as_the_8_pixel_pattern", 8, 1, 16 },
        HatchCase { "at_150_percent", 12, 2, 44 }, HatchCase { "at_200_percent", 16, 2, 60 },
        HatchCase { "at_125_percent", 10, 1, 20 }),
    [](const testing::TestParamInfo<HatchCase> &info) { return info.param.name; });

TEST(HatchTile, LeavesGapsBetweenTheLines)
{
    EXPECT_FALSE(HatchLit(1, 0, 8, 1));
    EXPECT_FALSE(HatchLit(3, 1, 12, 2));
}

} // namespace
