#include "run_timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tlhelp32.h>
#include <vector>

// The run timer's rules as the window sees them: ticks are messages of its own thread, at most
// one waits in the queue however many expirations pass, and none of an old setting is run.
// Asserted by order and count: the tests wait for ticks, however long they take, and the
// sleeps only let more expirations pass.
namespace
{

constexpr UINT tickMessage = WM_APP + 1;

LRESULT CALLBACK quietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

class RunTimerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW type {};
        type.lpfnWndProc = quietProcedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"RunTimerTestWindow";
        RegisterClassW(&type);
        window = CreateWindowExW(0, L"RunTimerTestWindow", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
            nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override { DestroyWindow(window); }

    // Tick messages now in the queue, taken out; each one is handed to the timer, and the
    // ones it accepts are counted in `accepted`.
    int drainTicks(RunTimer &timer)
    {
        int waiting = 0;
        MSG message;
        while (PeekMessageW(&message, window, tickMessage, tickMessage, PM_REMOVE)) {
            ++waiting;
            if (timer.takeTick(message.wParam)) {
                ++accepted;
            }
        }
        return waiting;
    }

    // Runs the queue until `count` ticks have been accepted, or gives up after many tries.
    void acceptTicks(RunTimer &timer, int count)
    {
        for (int tries = 0; accepted < count && tries < 20'000; ++tries) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
            drainTicks(timer);
        }
    }

    // Waits, however long a busy machine takes, until a tick has been posted, and leaves it in
    // the queue.
    bool waitForQueuedTick()
    {
        MSG message;
        for (int tries = 0; tries < 2'000; ++tries) {
            if (PeekMessageW(&message, window, tickMessage, tickMessage, PM_NOREMOVE)) {
                return true;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        }
        return false;
    }

    HWND window = nullptr;
    int accepted = 0;
};

std::set<DWORD> threadsOfThisProcess()
{
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            ids.insert(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

TEST_F(RunTimerTest, TicksComeAsMessagesOfTheWindowsThread)
{
    RunTimer timer(window, tickMessage);
    timer.setInterval(1);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isTicking());
    // Until a message loop takes the waiting over, there is nothing to wait on but messages.
    EXPECT_EQ(timer.loopHandle(), nullptr);
    acceptTicks(timer, 20);
    EXPECT_EQ(accepted, 20);
}

// Waits as the program's message loop does, for a tick or a message, until `count` ticks have
// come or after many tries; ticks are counted in `waited`, messages are left in the queue.
int waitTicksInLoop(RunTimer &timer, int count)
{
    int waited = 0;
    for (int tries = 0; waited < count && tries < 20'000; ++tries) {
        HANDLE handle = timer.loopHandle();
        if (handle == nullptr) {
            break;
        }
        if (MsgWaitForMultipleObjectsEx(1, &handle, 10, QS_ALLINPUT, 0) == WAIT_OBJECT_0
            && timer.takeExpiration()) {
            ++waited;
        }
    }
    return waited;
}

TEST_F(RunTimerTest, InTheMessageLoopTicksAreWaitedForAndNoneIsPosted)
{
    RunTimer timer(window, tickMessage);
    timer.waitInLoop();
    timer.setInterval(1);
    timer.setEnabled(true);
    EXPECT_EQ(waitTicksInLoop(timer, 20), 20);
    EXPECT_EQ(drainTicks(timer), 0);
    timer.setEnabled(false);
    EXPECT_EQ(timer.loopHandle(), nullptr);
}

// As AnExpirationLeftAtAStopIsNoTickOfTheNextSetting, for the wait of the message loop: an
// expiration that came before a stop or a new interval is no wake of the next setting.
TEST_F(RunTimerTest, InTheMessageLoopAnExpirationOfAnOldSettingIsNoTick)
{
    HANDLE waitable = nullptr;
    RunTimer timer(window, tickMessage, [&waitable] {
        waitable = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        return WaitableTimer { waitable, false };
    });
    timer.waitInLoop();
    constexpr int aMinute = 60'000;
    timer.setInterval(aMinute);
    timer.setEnabled(true);
    const std::vector<std::function<void()>> changes {
        [&timer] {
            timer.setEnabled(false);
            timer.setEnabled(true);
        },
        [&timer] { timer.setInterval(aMinute + 1); },
    };
    for (const auto &change : changes) {
        LARGE_INTEGER soon;
        soon.QuadPart = -1;
        ASSERT_TRUE(SetWaitableTimer(waitable, &soon, 0, nullptr, nullptr, FALSE));
        Sleep(20);
        change();
        ASSERT_NE(timer.loopHandle(), nullptr);
        EXPECT_EQ(WaitForSingleObject(timer.loopHandle(), 200), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_EQ(drainTicks(timer), 0);
}

// A modal loop never waits on the timer: while one runs, however deeply nested, ticks come as
// messages again, and after the last one ends, by the wait again.
TEST_F(RunTimerTest, WhileAModalLoopRunsTicksComeAsMessages)
{
    RunTimer timer(window, tickMessage);
    timer.waitInLoop();
    timer.setInterval(1);
    timer.setEnabled(true);
    {
        const RunTimer::ModalLoop outer(timer);
        {
            const RunTimer::ModalLoop inner(timer);
            EXPECT_EQ(timer.loopHandle(), nullptr);
            acceptTicks(timer, 5);
            EXPECT_EQ(accepted, 5);
        }
        EXPECT_EQ(timer.loopHandle(), nullptr);
        acceptTicks(timer, 10);
        EXPECT_EQ(accepted, 10);
    }
    EXPECT_NE(timer.loopHandle(), nullptr);
    // A tick posted as the modal loop ended may still come; then none.
    Sleep(50);
    drainTicks(timer);
    EXPECT_EQ(waitTicksInLoop(timer, 20), 20);
    EXPECT_EQ(drainTicks(timer), 0);
}

TEST_F(RunTimerTest, MissedExpirationsComeAsOneTick)
{
    RunTimer timer(window, tickMessage);
    timer.setInterval(1);
    timer.setEnabled(true);
    ASSERT_TRUE(waitForQueuedTick());
    // Some 50 more expirations pass while the thread does not look at its queue.
    Sleep(50);
    EXPECT_EQ(drainTicks(timer), 1);
    EXPECT_EQ(accepted, 1);
    // Taking the tick lets the next one through.
    acceptTicks(timer, 2);
    EXPECT_EQ(accepted, 2);
}

TEST_F(RunTimerTest, NoTickRunsAfterTheTimerIsDisabled)
{
    RunTimer timer(window, tickMessage);
    timer.setInterval(1);
    timer.setEnabled(true);
    ASSERT_TRUE(waitForQueuedTick());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isTicking());
    // The tick posted before is still in the queue, but it is not run.
    EXPECT_EQ(drainTicks(timer), 1);
    EXPECT_EQ(accepted, 0);
    Sleep(20);
    EXPECT_EQ(drainTicks(timer), 0);
}

TEST_F(RunTimerTest, ANewIntervalDropsTheTickOfTheOldOne)
{
    RunTimer timer(window, tickMessage);
    timer.setInterval(1);
    timer.setEnabled(true);
    ASSERT_TRUE(waitForQueuedTick());
    timer.setInterval(2);
    EXPECT_EQ(drainTicks(timer), 1);
    EXPECT_EQ(accepted, 0);
    acceptTicks(timer, 3);
    EXPECT_EQ(accepted, 3);
}

// An expiration that has come but that the helper has not yet taken when the timer is stopped
// belongs to the old setting: it must not pass as a tick of the next one.
TEST_F(RunTimerTest, AnExpirationLeftAtAStopIsNoTickOfTheNextSetting)
{
    HANDLE waitable = nullptr;
    RunTimer timer(window, tickMessage, [&waitable] {
        waitable = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        return WaitableTimer { waitable, false };
    });
    // A period far longer than the test: no tick of it is due while the test looks.
    constexpr int aMinute = 60'000;
    timer.setInterval(aMinute);
    const std::set<DWORD> before = threadsOfThisProcess();
    timer.setEnabled(true);
    std::set<DWORD> helpers;
    for (DWORD id : threadsOfThisProcess()) {
        if (before.count(id) == 0) {
            helpers.insert(id);
        }
    }
    ASSERT_EQ(helpers.size(), 1u);
    const HANDLE helper = OpenThread(THREAD_SUSPEND_RESUME, FALSE, *helpers.begin());
    ASSERT_NE(helper, nullptr);
    // Let the helper thread settle into its wait (it runs at a high priority and has nothing
    // else to do), then hold it there while the timer expires once.
    Sleep(500);
    ASSERT_NE(SuspendThread(helper), static_cast<DWORD>(-1));
    LARGE_INTEGER soon;
    soon.QuadPart = -1;
    ASSERT_TRUE(SetWaitableTimer(waitable, &soon, 0, nullptr, nullptr, FALSE));
    Sleep(20);

    timer.setEnabled(false);
    timer.setEnabled(true);
    ResumeThread(helper);
    CloseHandle(helper);
    for (int i = 0; i < 50; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        drainTicks(timer);
    }
    EXPECT_EQ(accepted, 0);
}

TEST_F(RunTimerTest, AnOrdinaryWaitableTimerTicksToo)
{
    int made = 0;
    RunTimer timer(window, tickMessage, [&made] {
        ++made;
        return WaitableTimer { CreateWaitableTimerW(nullptr, FALSE, nullptr), true };
    });
    timer.setInterval(2);
    timer.setEnabled(true);
    acceptTicks(timer, 5);
    EXPECT_EQ(accepted, 5);
    // One timer for the timer's whole life, however often it is re-armed.
    timer.setInterval(1);
    timer.setEnabled(false);
    timer.setEnabled(true);
    EXPECT_EQ(made, 1);
}

TEST_F(RunTimerTest, ARefusalCountsAsEnabledAndOnlyANewIntervalTriesAgain)
{
    int asked = 0;
    RunTimer timer(window, tickMessage, [&asked] {
        ++asked;
        return WaitableTimer {};
    });
    std::vector<bool> told;
    timer.onTickingChanged = [&told](bool ticking) { told.push_back(ticking); };
    EXPECT_THROW(timer.setEnabled(true), ETimerRefused);
    EXPECT_TRUE(timer.enabled());
    EXPECT_FALSE(timer.isTicking());
    EXPECT_EQ(asked, 1);
    timer.setEnabled(true);
    EXPECT_EQ(asked, 1);
    EXPECT_THROW(timer.setInterval(50), ETimerRefused);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(told.empty());
    try {
        timer.setInterval(60);
        ADD_FAILURE() << "a new interval was not refused";
    } catch (const ETimerRefused &refused) {
        EXPECT_STREQ(refused.what(), "タイマーを取得できません");
    }
}

TEST_F(RunTimerTest, TickingIsToldOnAndOff)
{
    RunTimer timer(window, tickMessage);
    std::vector<bool> told;
    timer.onTickingChanged = [&told](bool ticking) { told.push_back(ticking); };
    timer.setInterval(5);
    timer.setEnabled(true);
    timer.setInterval(7);
    timer.setEnabled(false);
    EXPECT_EQ(told, (std::vector<bool> { true, false }));
}

} // namespace
