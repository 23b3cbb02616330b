// The Windows window itself, driven by its own messages: Start again in the middle of a run,
// the timer that turns a touch held still into the panel, and a change of density or of
// display while the window is at rest or covers the screen. It needs a display (wine's on an
// X server of the test's own). Waits are for what is to happen, however long a busy machine
// takes; the test asserts what happened and in which order, never how long it took.
#include "guide_motion.h"
#include "main.h"
#include "run_timer.h"
#include "touch_guard.h"
#include "window_ids.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// Runs the window's messages as its message loop does until `done` holds, or for a minute.
bool pumpUntil(TfrmMain &window, const std::function<bool()> &done)
{
    const ULONGLONG giveUpAt = GetTickCount64() + 60'000;
    while (!done()) {
        if (GetTickCount64() > giveUpAt) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (window.filterInput(message, GetMessageExtraInfo())) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

RECT windowRectOf(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

RECT primaryMonitorRect()
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

// A rectangle as "left,top widthxheight", to compare and to print.
std::string text(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " "
        + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string windowRect(HWND window)
{
    return text(windowRectOf(window));
}

std::string primaryMonitor()
{
    return text(primaryMonitorRect());
}

int widthOf(HWND control)
{
    RECT rect {};
    GetWindowRect(control, &rect);
    return rect.right - rect.left;
}

class WindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES };
        InitCommonControlsEx(&controls);
    }

    void SetUp() override
    {
        GuideMotion = TGuideMotion {};
        window_ = std::make_unique<TfrmMain>(GetModuleHandleW(nullptr));
        window_->show(SW_SHOWNORMAL);
    }

    void TearDown() override
    {
        window_->Timer1->setEnabled(false);
        window_.reset();
    }

    void pressStart() { SendMessageW(window_->btnStart, BM_CLICK, 0, 0); }
    bool panelShown() const { return IsWindowVisible(window_->Panel1) != FALSE; }
    bool pumpUntil(const std::function<bool()> &done) { return ::pumpUntil(*window_, done); }

    std::unique_ptr<TfrmMain> window_;
};

TEST_F(WindowTest, StartInTheMiddleOfARunBeginsAgainFromTheCorner)
{
    // As a drag of the thumb reports it.
    SendMessageW(window_->tbSpeed, TBM_SETPOS, TRUE, 1);
    SendMessageW(window_->Panel1, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 1),
        reinterpret_cast<LPARAM>(window_->tbSpeed));
    ASSERT_EQ(window_->Timer1->interval(), 1);
    pressStart();
    ASSERT_TRUE(window_->Timer1->isTicking());
    ASSERT_TRUE(pumpUntil([] { return GuideMotion.GuideTop > 20; }));
    // The panel is brought back by the surface, as a user does, and Start pressed on it.
    window_->FormClick();
    ASSERT_TRUE(panelShown());
    pressStart();
    EXPECT_EQ(GuideMotion.GuideLeft, 0);
    EXPECT_EQ(GuideMotion.GuideTop, 0);
    EXPECT_EQ(GuideMotion.Phase, MoveRight);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(window_->Timer1->isTicking());
    // The run goes on from the corner along the top.
    ASSERT_TRUE(pumpUntil([] { return GuideMotion.GuideLeft > 0; }));
    EXPECT_EQ(GuideMotion.GuideTop, 0);
    EXPECT_EQ(windowRect(window_->handle()), primaryMonitor());
}

// The window learns of a touch through its input filter; a touch held still then brings the
// panel back once its time has come, by the window's own timer.
TEST_F(WindowTest, ATouchHeldStillBringsThePanelBackByItsTimer)
{
    pressStart();
    ASSERT_TRUE(window_->touchGuard().locked());
    window_->Timer1->setEnabled(false);
    ASSERT_TRUE(
        window_->touchGuard().pointDown(1, 300, 300, static_cast<std::int64_t>(GetTickCount64())));
    // Any pointer message makes the window look at the hold; this one is of no touch.
    MSG pointer {};
    pointer.hwnd = window_->handle();
    pointer.message = WM_POINTERUPDATE;
    pointer.wParam = MAKEWPARAM(99, 0);
    window_->filterInput(pointer, 0);
    EXPECT_FALSE(panelShown());
    ASSERT_TRUE(pumpUntil([&] { return panelShown(); }));
    EXPECT_FALSE(window_->touchGuard().locked());
}

TEST_F(WindowTest, ATouchLiftedBeforeItsTimeBringsNothing)
{
    pressStart();
    window_->Timer1->setEnabled(false);
    window_->touchGuard().pointDown(1, 300, 300, static_cast<std::int64_t>(GetTickCount64()));
    MSG pointer {};
    pointer.hwnd = window_->handle();
    pointer.message = WM_POINTERUPDATE;
    pointer.wParam = MAKEWPARAM(99, 0);
    window_->filterInput(pointer, 0);
    window_->touchGuard().pointUp(1);
    window_->filterInput(pointer, 0);
    // Past the hold's time, by the window's own clock: nothing has come of it.
    const ULONGLONG past = GetTickCount64() + TouchGuard::HoldMilliseconds + 500;
    ASSERT_TRUE(pumpUntil([&] { return GetTickCount64() > past; }));
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(window_->touchGuard().locked());
}

TEST_F(WindowTest, ANewDensityAtRestScalesTheControlsAndTakesTheSuggestedPlace)
{
    const int startWidth = widthOf(window_->btnStart);
    RECT suggested { 40, 30, 40 + 414, 30 + 507 };
    SendMessageW(window_->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
        reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(windowRect(window_->handle()), text(suggested));
    // The controls grow with the text, by about half as much again.
    EXPECT_GT(widthOf(window_->btnStart), startWidth * 5 / 4);
    EXPECT_TRUE(panelShown());

    RECT back { 40, 30, 40 + 276, 30 + 338 };
    SendMessageW(
        window_->handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(windowRect(window_->handle()), text(back));
    EXPECT_EQ(widthOf(window_->btnStart), startWidth);
}

TEST_F(WindowTest, ANewDensityDuringARunKeepsTheScreenCovered)
{
    pressStart();
    window_->Timer1->setEnabled(false);
    const RECT screen = primaryMonitorRect();
    ASSERT_EQ(windowRect(window_->handle()), text(screen));
    RECT suggested { 40, 30, 40 + 414, 30 + 507 };
    SendMessageW(window_->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
        reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(windowRect(window_->handle()), text(screen));
}

TEST_F(WindowTest, ADisplayChangeDuringARunCoversTheScreenAgain)
{
    pressStart();
    window_->Timer1->setEnabled(false);
    const RECT screen = primaryMonitorRect();
    ASSERT_EQ(windowRect(window_->handle()), text(screen));
    // As a display that had another size would leave it.
    SetWindowPos(window_->handle(), nullptr, 10, 10, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(windowRect(window_->handle()), text(screen));
    SendMessageW(window_->handle(), WM_DISPLAYCHANGE, 24,
        MAKELPARAM(screen.right - screen.left, screen.bottom - screen.top));
    EXPECT_EQ(windowRect(window_->handle()), text(screen));
}

TEST_F(WindowTest, ADisplayChangeAtRestLeavesTheWindowWhereItIs)
{
    const std::string before = windowRect(window_->handle());
    const RECT screen = primaryMonitorRect();
    SendMessageW(window_->handle(), WM_DISPLAYCHANGE, 24,
        MAKELPARAM(screen.right - screen.left, screen.bottom - screen.top));
    EXPECT_EQ(windowRect(window_->handle()), before);
    EXPECT_TRUE(panelShown());
}

} // namespace
