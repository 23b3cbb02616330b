#include "touch_guard.h"
#include "touch_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

// Pointers 1 and 5 are fingers, 2 a pen, 3 the mouse, 4 unknown to the system.
PointerKind fakeKind(UINT32 id)
{
    switch (id) {
    case 1:
    case 5:
        return PointerKind::Touch;
    case 2:
        return PointerKind::Pen;
    case 3:
        return PointerKind::Mouse;
    default:
        return PointerKind::Other;
    }
}

MSG pointer(UINT message, UINT32 id, int x, int y)
{
    MSG made {};
    made.message = message;
    made.wParam = MAKEWPARAM(id, POINTER_MESSAGE_FLAG_INCONTACT);
    made.lParam = MAKELPARAM(
        static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
    return made;
}

MSG mouse(UINT message)
{
    MSG made {};
    made.message = message;
    made.lParam = MAKELPARAM(10, 20);
    return made;
}

bool drop(const MSG &message, TouchGuard &guard, std::int64_t now = 0, LPARAM extra = 0)
{
    return DropTouchInput(message, extra, guard, now, fakeKind);
}

constexpr LPARAM fromTouch = 0xFF515780;
constexpr LPARAM fromPen = 0xFF515700;

struct MouseCase {
    std::string name;
    UINT message;
    LPARAM extra;
    bool locked;
    bool dropped;
};

std::ostream &operator<<(std::ostream &out, const MouseCase &c)
{
    return out << c.name;
}

class MouseMessages : public testing::TestWithParam<MouseCase>
{
};

TEST_P(MouseMessages, AreDroppedWhenMadeFromTouchWhileLocked)
{
    const MouseCase &c = GetParam();
    TouchGuard guard;
    if (c.locked) {
        guard.lock();
    }
    EXPECT_EQ(drop(mouse(c.message), guard, 0, c.extra), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(ByOriginAndLock, MouseMessages,
    testing::Values(MouseCase { "touch_press_while_locked", WM_LBUTTONDOWN, fromTouch, true, true },
        MouseCase { "touch_release_while_locked", WM_LBUTTONUP, fromTouch, true, true },
        MouseCase { "touch_move_while_locked", WM_MOUSEMOVE, fromTouch, true, true },
        MouseCase { "touch_right_press_while_locked", WM_RBUTTONDOWN, fromTouch, true, true },
        MouseCase { "touch_on_the_frame_while_locked", WM_NCLBUTTONDOWN, fromTouch, true, true },
        MouseCase { "pen_press_while_locked", WM_LBUTTONDOWN, fromPen, true, true },
        MouseCase { "marker_sign_extended", WM_LBUTTONDOWN,
            static_cast<LPARAM>(static_cast<std::int32_t>(0xFF515780)), true, true },
        MouseCase { "real_mouse_while_locked", WM_LBUTTONDOWN, 0, true, false },
        MouseCase { "other_extra_info_while_locked", WM_LBUTTONDOWN, 0xFF515600, true, false },
        MouseCase { "touch_press_unlocked", WM_LBUTTONDOWN, fromTouch, false, false },
        MouseCase { "key_with_the_marker_while_locked", WM_KEYDOWN, fromTouch, true, false }),
    [](const testing::TestParamInfo<MouseCase> &info) { return info.param.name; });

TEST(MarkerOfTouch, IsTheSystemsSignature)
{
    EXPECT_TRUE(MadeFromTouchOrPen(0xFF515700));
    EXPECT_TRUE(MadeFromTouchOrPen(0xFF5157FF));
    EXPECT_FALSE(MadeFromTouchOrPen(0xFF515800));
    EXPECT_FALSE(MadeFromTouchOrPen(0x00515700));
    EXPECT_FALSE(MadeFromTouchOrPen(0));
}

TEST(PointerMessages, TouchAndPenGoThroughUntilLocked)
{
    TouchGuard guard;
    EXPECT_FALSE(drop(pointer(WM_POINTERDOWN, 1, 50, 50), guard));
    EXPECT_FALSE(drop(pointer(WM_POINTERUP, 1, 50, 50), guard));
    EXPECT_FALSE(drop(pointer(WM_POINTERDOWN, 2, 50, 50), guard));
    EXPECT_FALSE(drop(pointer(WM_POINTERUP, 2, 50, 50), guard));
    guard.lock();
    EXPECT_TRUE(drop(pointer(WM_POINTERDOWN, 1, 50, 50), guard));
    EXPECT_TRUE(drop(pointer(WM_POINTERUPDATE, 1, 80, 50), guard));
    EXPECT_TRUE(drop(pointer(WM_POINTERUP, 1, 80, 50), guard));
    EXPECT_TRUE(drop(pointer(WM_POINTERDOWN, 2, 50, 50), guard));
    EXPECT_TRUE(drop(pointer(WM_POINTERENTER, 2, 50, 50), guard));
}

TEST(PointerMessages, MouseAndUnknownPointersAlwaysGoThrough)
{
    TouchGuard guard;
    guard.lock();
    for (const UINT message : { WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP }) {
        EXPECT_FALSE(drop(pointer(message, 3, 50, 50), guard));
        EXPECT_FALSE(drop(pointer(message, 4, 50, 50), guard));
    }
    EXPECT_FALSE(guard.holdDeadline().has_value());
}

TEST(PointerMessages, ATouchThatBeganLockedStaysDroppedAfterTheUnlock)
{
    TouchGuard guard;
    guard.lock();
    EXPECT_TRUE(drop(pointer(WM_POINTERDOWN, 1, 50, 50), guard));
    guard.unlock();
    EXPECT_TRUE(drop(pointer(WM_POINTERUPDATE, 1, 51, 50), guard));
    EXPECT_TRUE(drop(pointer(WM_POINTERUP, 1, 51, 50), guard));
    // The next touch is the user's again.
    EXPECT_FALSE(drop(pointer(WM_POINTERDOWN, 1, 50, 50), guard));
}

TEST(PointerMessages, AHeldTouchReachesTheHoldAtItsTime)
{
    TouchGuard guard;
    guard.lock();
    EXPECT_TRUE(drop(pointer(WM_POINTERDOWN, 1, 100, 200), guard, 5000));
    ASSERT_TRUE(guard.holdDeadline().has_value());
    EXPECT_EQ(*guard.holdDeadline(), 5000 + TouchGuard::HoldMilliseconds);
    EXPECT_TRUE(drop(pointer(WM_POINTERUPDATE, 1, 100 + TouchGuard::StillDistance, 200), guard));
    EXPECT_FALSE(guard.heldLongEnough(5000 + TouchGuard::HoldMilliseconds - 1));
    EXPECT_TRUE(guard.heldLongEnough(5000 + TouchGuard::HoldMilliseconds));
}

TEST(PointerMessages, NegativeScreenCoordinatesKeepTheirSign)
{
    // A monitor left of the primary one has negative x; a touch there that drifts by no more
    // than the still distance is still a hold.
    TouchGuard guard;
    guard.lock();
    drop(pointer(WM_POINTERDOWN, 1, -5, -3), guard);
    drop(pointer(WM_POINTERUPDATE, 1, -5 + TouchGuard::StillDistance, -3), guard);
    EXPECT_TRUE(guard.holdDeadline().has_value());
    drop(pointer(WM_POINTERUPDATE, 1, -5 + TouchGuard::StillDistance + 1, -3), guard);
    EXPECT_FALSE(guard.holdDeadline().has_value());
}

TEST(PointerMessages, ALostCaptureEndsTheTouch)
{
    TouchGuard guard;
    guard.lock();
    drop(pointer(WM_POINTERDOWN, 1, 100, 100), guard);
    EXPECT_TRUE(guard.holdDeadline().has_value());
    EXPECT_TRUE(drop(pointer(WM_POINTERCAPTURECHANGED, 1, 100, 100), guard));
    EXPECT_FALSE(guard.holdDeadline().has_value());
}

TEST(PointerMessages, ASecondFingerIsNoHold)
{
    TouchGuard guard;
    guard.lock();
    drop(pointer(WM_POINTERDOWN, 1, 100, 100), guard, 0);
    drop(pointer(WM_POINTERDOWN, 5, 300, 100), guard, 10);
    EXPECT_FALSE(guard.heldLongEnough(10'000));
}

TEST(OtherMessages, GoThroughLockedOrNot)
{
    TouchGuard guard;
    guard.lock();
    for (const UINT message : { WM_KEYDOWN, WM_CHAR, WM_PAINT, WM_TIMER, WM_COMMAND }) {
        MSG other {};
        other.message = message;
        EXPECT_FALSE(drop(other, guard, 0, fromTouch)) << message;
    }
}

} // namespace
