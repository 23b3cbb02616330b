#include "guide_paint.h"
#include "hold_ring_paint.h"
#include "win_pixels.h"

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

// The ring drawn into a black bitmap of its own: what is white, grey and black where.
class RingPicture
{
public:
    static constexpr int size = 80;

    explicit RingPicture(int filled, int steps)
    {
        const RECT all { 0, 0, size, size };
        FillRect(pixels_.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        PaintHoldRing(pixels_.dc(), size / 2, size / 2, 30, 5, filled, steps);
    }

    // Counts pixels of a colour in a quarter: 0 top right, 1 bottom right, 2 bottom left,
    // 3 top left, clockwise from the top as the ring fills.
    int count(int quarter, DWORD colour) const
    {
        const int x0 = quarter == 0 || quarter == 1 ? size / 2 : 0;
        const int y0 = quarter == 1 || quarter == 2 ? size / 2 : 0;
        int n = 0;
        for (int y = y0; y < y0 + size / 2; ++y) {
            for (int x = x0; x < x0 + size / 2; ++x) {
                n += pixels_.at(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }

private:
    Pixels pixels_ { size, size };
};

constexpr DWORD white = 0xFFFFFF;
constexpr DWORD track = 0x606060;

TEST(HoldRingPaint, FillsClockwiseFromTheTop)
{
    // A quarter filled: white in the top right quarter only, the rest of the ring the track.
    const RingPicture quarter(10, 40);
    EXPECT_GT(quarter.count(0, white), 100);
    for (int q : { 1, 2, 3 }) {
        EXPECT_LT(quarter.count(q, white), 10) << "quarter " << q;
        EXPECT_GT(quarter.count(q, track), 100) << "quarter " << q;
    }
    // Three quarters: all but the top left.
    const RingPicture most(30, 40);
    for (int q : { 0, 1, 2 }) {
        EXPECT_GT(most.count(q, white), 100) << "quarter " << q;
    }
    EXPECT_LT(most.count(3, white), 10);
}

TEST(HoldRingPaint, EmptyIsTheTrackAloneAndFullIsWhite)
{
    const RingPicture empty(0, 40);
    const RingPicture full(40, 40);
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(empty.count(q, white), 0) << "quarter " << q;
        EXPECT_GT(empty.count(q, track), 100) << "quarter " << q;
        EXPECT_GT(full.count(q, white), 100) << "quarter " << q;
        EXPECT_LT(full.count(q, track), 10) << "quarter " << q;
    }
    // A small ring: the middle stays black.
    EXPECT_GT(full.count(0, 0), 600);
}

} // namespace
