// The Windows window itself, driven by its own messages: Start again in the middle of a run,
// the timer that turns a touch held still into the panel, and a change of density or of
// display while the window is at rest or covers the screen. It needs a display (wine's on an
// X server of the test's own). Waits are for what is to happen, however long a busy machine
// takes; the test asserts what happened and in which order, never how long it took.
#include "guide_motion.h"
#include "guide_paint.h"
#include "layout.h"
#include "main.h"
#include "run_timer.h"
#include "touch_guard.h"
#include "win_pixels.h"
#include "window_ids.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The paints the window is sent, counted by a procedure put in front of its own.
WNDPROC windowsOwnProcedure = nullptr;
int paintsSent = 0;

LRESULT CALLBACK countingPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        ++paintsSent;
    }
    return CallWindowProcW(windowsOwnProcedure, window, message, wParam, lParam);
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

// Each frame of a run is the guide's picture copied to its new place and the strip it left
// filled black, with no paint sent: the surface then shows exactly what a paint of it draws.
// The steps go along the top, then from near the right edge down a row and back to the left.
TEST_F(WindowTest, AFrameOfARunIsTheGuidesPictureMovedWithoutAPaint)
{
    ASSERT_EQ(GetDpiForWindow(window_->handle()), 96u);
    pressStart();
    // The test makes the steps itself.
    window_->Timer1->setEnabled(false);
    ASSERT_TRUE(
        pumpUntil([this] { return GetUpdateRect(window_->handle(), nullptr, FALSE) == FALSE; }));
    RECT client {};
    GetClientRect(window_->handle(), &client);
    const int width = client.right, height = client.bottom;
    ASSERT_GT(width, layout::TPaper.width * 2);

    windowsOwnProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window_->handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingPaints)));
    paintsSent = 0;
    const auto steps = [this](int count) {
        for (int step = 0; step < count; ++step) {
            // Longer than a display frame, so that the pacer lets each step be painted.
            Sleep(50);
            window_->RunHandler([this] { window_->Timer1Timer(); });
        }
    };
    const auto compare = [&](const char *where) {
        const RECT guide { GuideMotion.GuideLeft, GuideMotion.GuideTop,
            GuideMotion.GuideLeft + layout::TPaper.width,
            GuideMotion.GuideTop + layout::TPaper.height };
        Pixels expected(width, height);
        PatBlt(expected.dc(), 0, 0, width, height, BLACKNESS);
        PaintGuide(expected.dc(), guide, layout::GuidePenWidth, layout::GuideHatchSpacing, 1);
        Pixels shown(width, height);
        HDC dc = GetDC(window_->handle());
        BitBlt(shown.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
        ReleaseDC(window_->handle(), dc);
        EXPECT_EQ(shown.firstDifference(expected), "") << where;
    };
    steps(4);
    EXPECT_EQ(GuideMotion.GuideLeft, 4 * GuideStep);
    compare("along the top");
    // Near the right edge: the next steps go down, then back to the left.
    GuideMotion.GuideLeft = width - layout::TPaper.width - 2;
    steps(2 + layout::TPaper.height / GuideStep + 3);
    EXPECT_EQ(GuideMotion.Phase, MoveLeft);
    compare("down a row and back to the left");
    EXPECT_EQ(paintsSent, 0);
    EXPECT_EQ(GetUpdateRect(window_->handle(), nullptr, FALSE), FALSE);

    // An expose paints the whole surface alike.
    InvalidateRect(window_->handle(), nullptr, FALSE);
    UpdateWindow(window_->handle());
    EXPECT_EQ(paintsSent, 1);
    compare("after a paint of the whole surface");
    SetWindowLongPtrW(
        window_->handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowsOwnProcedure));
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
