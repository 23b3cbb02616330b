/*
 * Checks which window messages DropTouchInput holds back, and what it tells a TouchGuard on the
 * way. Messages are built by hand and passed through drop(), with the time, the extra information
 * and the kind of pointer supplied by the test, so neither a touch device nor a clock is needed.
 * Mouse messages are judged by their extra information and the lock. Pointer messages are judged
 * by the kind of pointer, and the guard's hold deadline afterwards shows which call was made.
 */
#include "touch_guard.h"
#include "touch_input.h"

#include <gtest/gtest.h>

#include <optional>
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

// Packs a message as Windows does: the pointer's id in the low word of wParam with the flags above
// it, and the position as two signed 16-bit halves of lParam. The casts through short keep
// negative places intact: -5 is stored as 0xFFFB and reads back as -5.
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

// The defaults suit messages for which the time or the extra information doesn't matter. fakeKind
// stands where the system would be asked about a pointer.
bool drop(const MSG &message, TouchGuard &guard, std::int64_t now = 0, LPARAM extra = 0)
{
    return DropTouchInput(message, extra, guard, now, fakeKind);
}

// The two differ only in the low byte, which the check for the marker ignores.
constexpr LPARAM fromTouch = 0xFF515780;
constexpr LPARAM fromPen = 0xFF515700;

struct MouseCase {
    std::string name;
    UINT message;
    LPARAM extra;
    bool locked;
    bool dropped;
};

// Lets a failing test print the case's name instead of its raw bytes.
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
    // A new guard is unlocked, so the unlocked cases need no call.
    if (c.locked) {
        guard.lock();
    }
    EXPECT_EQ(drop(mouse(c.message), guard, 0, c.extra), c.dropped);
}

// While locked, a mouse message is dropped only if it carries the marker, and a key message passes
// even with it. The sign-extended row matters where LPARAM has 64 bits: there the same marker can
// arrive as 0xFFFFFFFFFF515780 and must still be recognised.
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
    // Any low byte is accepted, from 00 to FF, but the three bytes above it must match exactly:
    // 0xFF515800 is just past the range, and 0x00515700 lacks the top byte.
    EXPECT_TRUE(MadeFromTouchOrPen(0xFF515700));
    EXPECT_TRUE(MadeFromTouchOrPen(0xFF5157FF));
    EXPECT_FALSE(MadeFromTouchOrPen(0xFF515800));
    EXPECT_FALSE(MadeFromTouchOrPen(0x00515700));
    EXPECT_FALSE(MadeFromTouchOrPen(0));
}

// --- Pointer messages: which guard call each one makes, with which point, place and time.
// What the guard then decides is its own tests' matter; here only its state after the call
// shows what it was told. ---

constexpr std::int64_t downBefore = 1000;
// Differs from downBefore so that a deadline shows which message set it: 5000 + hold comes from
// the tested message, 1000 + hold from the earlier finger.
constexpr std::int64_t now = 5000;
constexpr std::int64_t hold = TouchGuard::HoldMilliseconds;
constexpr int still = TouchGuard::StillDistance;
constexpr std::optional<std::int64_t> noHold;

struct PointerCase {
    std::string name;
    UINT message;
    UINT32 id;
    int x;
    int y;
    bool locked;
    // Finger 1 already down at (-5, -3), left of and above the primary monitor, at downBefore.
    bool fingerDown;
    bool dropped;
    // The deadline expected after the tested message; empty when no hold is running.
    std::optional<std::int64_t> holdDeadline;
};

std::ostream &operator<<(std::ostream &out, const PointerCase &c)
{
    return out << c.name;
}

class PointerMessages : public testing::TestWithParam<PointerCase>
{
};

TEST_P(PointerMessages, TellTheGuard)
{
    const PointerCase &c = GetParam();
    TouchGuard guard;
    if (c.locked) {
        guard.lock();
    }
    if (c.fingerDown) {
        // The earlier finger is itself dropped only under the lock, so the expected answer is
        // c.locked.
        EXPECT_EQ(drop(pointer(WM_POINTERDOWN, 1, -5, -3), guard, downBefore), c.locked);
    }
    EXPECT_EQ(drop(pointer(c.message, c.id, c.x, c.y), guard, now), c.dropped);
    EXPECT_EQ(guard.holdDeadline(), c.holdDeadline);
}

// A first finger or pen under the lock starts a hold from now. A second finger ends the hold of
// the first and starts none. Mouse and unknown pointers pass through even while locked.
INSTANTIATE_TEST_SUITE_P(Down, PointerMessages,
    testing::Values(
        PointerCase { "finger", WM_POINTERDOWN, 1, 40, 50, true, false, true, now + hold },
        PointerCase {
            "finger_on_the_frame", WM_NCPOINTERDOWN, 1, 40, 50, true, false, true, now + hold },
        PointerCase { "pen", WM_POINTERDOWN, 2, 40, 50, true, false, true, now + hold },
        PointerCase { "second_finger", WM_POINTERDOWN, 5, 40, 50, true, true, true, noHold },
        PointerCase { "finger_unlocked", WM_POINTERDOWN, 1, 40, 50, false, false, false, noHold },
        PointerCase { "mouse_pointer", WM_POINTERDOWN, 3, 40, 50, true, false, false, noHold },
        PointerCase { "unknown_pointer", WM_POINTERDOWN, 4, 40, 50, true, false, false, noHold }),
    [](const auto &info) { return info.param.name; });

// The first row moves by the full still distance along both axes at once and keeps the hold, so
// each axis is measured by itself and the limit is included. One pixel more on either axis ends
// the hold. A mouse pointer's move is passed on and leaves the finger's hold alone.
INSTANTIATE_TEST_SUITE_P(Update, PointerMessages,
    testing::Values(PointerCase { "within_the_still_distance", WM_POINTERUPDATE, 1, -5 + still,
                        -3 - still, true, true, true, downBefore + hold },
        PointerCase { "just_past_it_across", WM_POINTERUPDATE, 1, -5 + still + 1, -3, true, true,
            true, noHold },
        PointerCase { "just_past_it_down", WM_POINTERUPDATE, 1, -5, -3 - still - 1, true, true,
            true, noHold },
        PointerCase {
            "past_it_on_the_frame", WM_NCPOINTERUPDATE, 1, 100, -3, true, true, true, noHold },
        PointerCase { "of_the_mouse_pointer", WM_POINTERUPDATE, 3, 100, -3, true, true, false,
            downBefore + hold }),
    [](const auto &info) { return info.param.name; });

// Losing the capture ends a hold just as lifting the finger does. The mouse pointer's release must
// not, so the finger's deadline stays.
INSTANTIATE_TEST_SUITE_P(Up, PointerMessages,
    testing::Values(PointerCase { "finger", WM_POINTERUP, 1, -5, -3, true, true, true, noHold },
        PointerCase { "on_the_frame", WM_NCPOINTERUP, 1, -5, -3, true, true, true, noHold },
        PointerCase {
            "capture_lost", WM_POINTERCAPTURECHANGED, 1, -5, -3, true, true, true, noHold },
        PointerCase { "finger_unlocked", WM_POINTERUP, 1, -5, -3, false, true, false, noHold },
        PointerCase { "of_the_mouse_pointer", WM_POINTERUP, 3, -5, -3, true, true, false,
            downBefore + hold }),
    [](const auto &info) { return info.param.name; });

// These are dropped under the lock but tell the guard nothing: the deadline remains the one from
// downBefore, neither cleared nor moved to now.
INSTANTIATE_TEST_SUITE_P(Others, PointerMessages,
    testing::Values(
        PointerCase { "enter", WM_POINTERENTER, 1, -5, -3, true, true, true, downBefore + hold },
        PointerCase { "leave", WM_POINTERLEAVE, 1, -5, -3, true, true, true, downBefore + hold },
        PointerCase {
            "activate", WM_POINTERACTIVATE, 1, -5, -3, true, true, true, downBefore + hold },
        PointerCase { "wheel", WM_POINTERWHEEL, 1, -5, -3, true, true, true, downBefore + hold },
        PointerCase { "enter_unlocked", WM_POINTERENTER, 1, -5, -3, false, false, false, noHold }),
    [](const auto &info) { return info.param.name; });

TEST(OtherMessages, GoThroughLockedOrNot)
{
    TouchGuard guard;
    guard.lock();
    for (const UINT message : { WM_KEYDOWN, WM_CHAR, WM_PAINT, WM_TIMER, WM_COMMAND }) {
        MSG other {};
        other.message = message;
        // The touch marker is passed on purpose: it must not be enough to drop a message that
        // isn't a mouse message.
        EXPECT_FALSE(drop(other, guard, 0, fromTouch)) << message;
    }
}

} // namespace
