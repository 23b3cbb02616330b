// The rules both front-ends follow for the resting window's size and place, the run surface's
// size at fractional scales, a double click on Start, and what a frame of a run leaves to fill.
#include "double_click.h"
#include "run_surface.h"
#include "uncovered_strips.h"
#include "window_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// --- The frame never cuts the guide ---

struct FrameCase {
    std::string name;
    window_frame::Extents frame;
    layout::Size designedOuter;
    layout::Size leastClient;
    layout::Size outer;
    layout::Size client;
};

void PrintTo(const FrameCase &c, std::ostream *out)
{
    *out << c.name;
}

class FramedSizes : public testing::TestWithParam<FrameCase>
{
};

TEST_P(FramedSizes, TheClientNeverShrinksBelowTheLayouts)
{
    const FrameCase &c = GetParam();
    const window_frame::Sizes sizes
        = window_frame::FramedSizes(c.frame, c.designedOuter, c.leastClient);
    EXPECT_EQ(sizes.outer.width, c.outer.width);
    EXPECT_EQ(sizes.outer.height, c.outer.height);
    EXPECT_EQ(sizes.client.width, c.client.width);
    EXPECT_EQ(sizes.client.height, c.client.height);
    // The frame is always exactly the difference.
    EXPECT_EQ(sizes.outer.width - sizes.client.width, c.frame.left + c.frame.right);
    EXPECT_EQ(sizes.outer.height - sizes.client.height, c.frame.top + c.frame.bottom);
}

constexpr layout::Size Outer = layout::OuterSize;
constexpr layout::Size Least = layout::AssumedClientSize;

INSTANTIATE_TEST_SUITE_P(Frames, FramedSizes,
    testing::Values(
        // The frame the layout was designed with: 4-pixel borders, a 23-pixel caption bar.
        FrameCase {
            "the_designed_frame", { 4, 23, 4, 4 }, Outer, Least, { 276, 338 }, { 268, 311 } },
        FrameCase { "a_thinner_frame_gives_a_larger_client", { 1, 20, 1, 1 }, Outer, Least,
            { 276, 338 }, { 274, 317 } },
        // Windows 10 and 11: the outer size alone would leave a 260x299 client.
        FrameCase { "windows_8_pixel_borders_31_pixel_top", { 8, 31, 8, 8 }, Outer, Least,
            { 284, 350 }, { 268, 311 } },
        // A tall title bar: the outer size alone would leave 274x293; only the height grows.
        FrameCase {
            "openbox_tall_title", { 1, 39, 1, 6 }, Outer, Least, { 276, 356 }, { 274, 311 } },
        FrameCase {
            "thick_sides_only", { 10, 20, 10, 7 }, Outer, Least, { 288, 338 }, { 268, 311 } },
        // At 150% the sizes come scaled, and so does the frame.
        FrameCase { "windows_at_150_percent", { 12, 46, 12, 12 }, { 414, 507 }, { 402, 467 },
            { 426, 525 }, { 402, 467 } }),
    [](const auto &info) { return info.param.name; });

// --- On a small screen the window stays reachable ---

struct PlaceCase {
    std::string name;
    window_frame::Rect workArea;
    layout::Size outer;
    window_frame::Point at;
};

void PrintTo(const PlaceCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlaceInWorkArea : public testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceInWorkArea, CentredButNeverAboveOrLeftOfIt)
{
    const PlaceCase &c = GetParam();
    const window_frame::Point at = window_frame::PlaceInWorkArea(c.workArea, c.outer);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
    EXPECT_GE(at.x, c.workArea.left);
    EXPECT_GE(at.y, c.workArea.top);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceInWorkArea,
    testing::Values(PlaceCase { "centred_on_1024x768", { 0, 0, 1024, 768 }, Outer, { 374, 215 } },
        PlaceCase { "below_a_top_panel", { 0, 30, 1024, 738 }, Outer, { 374, 230 } },
        // Too low for the window: its caption bar stays at the top, not above the screen.
        PlaceCase { "a_320x240_screen", { 0, 0, 320, 240 }, Outer, { 22, 0 } },
        PlaceCase { "smaller_than_the_window_both_ways", { 10, 20, 200, 150 }, Outer, { 10, 20 } },
        PlaceCase {
            "a_work_area_left_of_the_origin", { -1280, -100, 1280, 1024 }, Outer, { -778, 243 } },
        PlaceCase {
            "a_grown_window_at_250_percent", { 0, 0, 1366, 738 }, { 690, 845 }, { 338, 0 } }),
    [](const auto &info) { return info.param.name; });

// --- Every device pixel covered at any scale ---

struct CoverCase {
    std::string name;
    int units;
    double scale;
    int covering;
};

void PrintTo(const CoverCase &c, std::ostream *out)
{
    *out << c.name;
}

class CoveringUnitsTest : public testing::TestWithParam<CoverCase>
{
};

TEST_P(CoveringUnitsTest, ReachesTheLastDevicePixel)
{
    const CoverCase &c = GetParam();
    EXPECT_EQ(CoveringUnits(c.units, c.scale), c.covering);
}

INSTANTIATE_TEST_SUITE_P(Screens, CoveringUnitsTest,
    testing::Values(CoverCase { "1280_at_175_percent", 731, 1.75, 732 },
        CoverCase { "1024_high_at_175_percent", 585, 1.75, 585 },
        CoverCase { "800_high_at_175_percent", 457, 1.75, 457 },
        CoverCase { "1366_at_250_percent", 546, 2.5, 547 },
        CoverCase { "768_high_at_250_percent", 307, 2.5, 307 },
        CoverCase { "1024_at_125_percent", 819, 1.25, 819 },
        CoverCase { "1024_at_150_percent", 683, 1.5, 683 },
        CoverCase { "768_at_150_percent", 512, 1.5, 512 },
        CoverCase { "1280_at_200_percent", 640, 2.0, 640 },
        CoverCase { "1024_unscaled", 1024, 1.0, 1024 }),
    [](const auto &info) { return info.param.name; });

// Every screen length that a toolkit rounds to whole units, at the scales desktops offer.
TEST(CoveringUnitsTest, EveryRoundedLengthIsCoveredByAtMostOneMoreUnit)
{
    for (const double scale : { 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0 }) {
        for (int device = 100; device <= 4000; ++device) {
            const int units = static_cast<int>(std::lround(device / scale));
            const int covering = CoveringUnits(units, scale);
            ASSERT_GE(covering * scale, device - 0.5) << device << " pixels at " << scale;
            ASSERT_LE(covering, units + 1) << device << " pixels at " << scale;
        }
    }
}

// --- A double click on Start is one action ---

struct ClickCase {
    std::string name;
    StartDoubleClick::System system;
    // The surface press, from the press that clicked Start.
    std::int64_t after;
    int dx;
    int dy;
    bool belongs;
};

void PrintTo(const ClickCase &c, std::ostream *out)
{
    *out << c.name;
}

class SecondPress : public testing::TestWithParam<ClickCase>
{
};

TEST_P(SecondPress, BelongsToStartsClickOnlyWithinTheSystemsTimeAndDistance)
{
    const ClickCase &c = GetParam();
    StartDoubleClick rule;
    rule.setSystem(c.system);
    rule.startPressed(400, 300, 10'000);
    rule.startClicked();
    EXPECT_EQ(rule.surfacePressBelongsToStart(400 + c.dx, 300 + c.dy, 10'000 + c.after), c.belongs);
}

constexpr StartDoubleClick::System Qt { 400, 5, 5 };
// GetDoubleClickTime 500; SM_CXDOUBLECLK 4 and SM_CYDOUBLECLK 6 give 2 and 3 either way.
constexpr StartDoubleClick::System Win32 { 500, 2, 3 };

INSTANTIATE_TEST_SUITE_P(Presses, SecondPress,
    testing::Values(ClickCase { "same_place_soon", Qt, 120, 0, 0, true },
        ClickCase { "just_within_the_time", Qt, 399, 0, 0, true },
        ClickCase { "at_the_time", Qt, 400, 0, 0, false },
        ClickCase { "long_after", Qt, 5000, 0, 0, false },
        ClickCase { "at_the_distance", Qt, 100, 5, -5, true },
        ClickCase { "just_past_the_distance_across", Qt, 100, 6, 0, false },
        ClickCase { "just_past_the_distance_down", Qt, 100, 0, -6, false },
        ClickCase { "stamped_before_the_first", Qt, -1, 0, 0, false },
        ClickCase { "win32_taller_than_wide_within", Win32, 450, -2, 3, true },
        ClickCase { "win32_past_the_width", Win32, 100, 3, 0, false },
        ClickCase { "win32_past_the_height", Win32, 100, 0, 4, false }),
    [](const auto &info) { return info.param.name; });

TEST(StartDoubleClickTest, NothingBelongsToAStartFromTheKeyboard)
{
    StartDoubleClick rule;
    rule.setSystem(Qt);
    EXPECT_FALSE(rule.surfacePressBelongsToStart(0, 0, 0));
    // A mouse click on Start, then Start again from the keyboard: the later run owns no press.
    rule.startPressed(10, 10, 1000);
    rule.startClicked();
    EXPECT_TRUE(rule.surfacePressBelongsToStart(10, 10, 1100));
    rule.startClicked();
    EXPECT_FALSE(rule.surfacePressBelongsToStart(10, 10, 1200));
}

TEST(StartDoubleClickTest, OnlyTheClickingPressCounts)
{
    StartDoubleClick rule;
    rule.setSystem(Qt);
    // A press that clicked nothing is forgotten by the next one.
    rule.startPressed(10, 10, 1000);
    rule.startPressed(200, 10, 3000);
    rule.startClicked();
    EXPECT_FALSE(rule.surfacePressBelongsToStart(10, 10, 3100));
    EXPECT_TRUE(rule.surfacePressBelongsToStart(200, 10, 3100));
}

// --- What a frame of a run leaves to fill ---

struct MoveCase {
    std::string name;
    layout::Box before;
    layout::Box place;
    int strips;
};

void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.name;
}

class UncoveredStripsTest : public testing::TestWithParam<MoveCase>
{
};

bool inside(const layout::Box &b, int x, int y)
{
    return x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
}

// Every pixel of the old place outside the new one is in exactly one strip, and no other pixel
// is in any.
TEST_P(UncoveredStripsTest, CoverWhatTheGuideLeftOnceAndNothingElse)
{
    const MoveCase &c = GetParam();
    const UncoveredStrips left = UncoveredBy(c.before, c.place);
    int strips = 0;
    for (const layout::Box &strip : left) {
        strips += strip.width > 0 && strip.height > 0 ? 1 : 0;
    }
    EXPECT_EQ(strips, c.strips);
    for (int y = -5; y < 60; ++y) {
        for (int x = -5; x < 60; ++x) {
            int covering = 0;
            for (const layout::Box &strip : left) {
                covering += inside(strip, x, y) ? 1 : 0;
            }
            const int wanted = inside(c.before, x, y) && !inside(c.place, x, y) ? 1 : 0;
            ASSERT_EQ(covering, wanted) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, UncoveredStripsTest,
    testing::Values(MoveCase { "a_step_to_the_right", { 0, 0, 30, 20 }, { 5, 0, 30, 20 }, 1 },
        MoveCase { "a_step_to_the_left", { 10, 0, 30, 20 }, { 5, 0, 30, 20 }, 1 },
        MoveCase { "a_step_down", { 10, 0, 30, 20 }, { 10, 5, 30, 20 }, 1 },
        MoveCase { "down_and_left_in_one_frame", { 10, 5, 30, 20 }, { 5, 10, 30, 20 }, 2 },
        MoveCase { "a_smaller_picture_inside", { 0, 0, 50, 50 }, { 10, 10, 10, 10 }, 4 },
        MoveCase { "far_away", { 0, 0, 20, 20 }, { 30, 30, 20, 20 }, 1 },
        MoveCase { "touching_edges", { 0, 0, 20, 20 }, { 20, 0, 20, 20 }, 1 },
        MoveCase { "the_same_place", { 5, 5, 20, 20 }, { 5, 5, 20, 20 }, 0 },
        MoveCase { "nothing_shown_before", {}, { 5, 5, 20, 20 }, 0 }),
    [](const testing::TestParamInfo<MoveCase> &info) { return info.param.name; });

} // namespace
