// The main window's handlers against a fake view that writes down every call, so that their
// order and their failure rules are checked the same on every platform.
#include "error_text.h"
#include "guide_motion.h"
#include "io_fault.h"
#include "main_view.h"
#include "main_window_handlers.h"
#include "run_timer_base.h"
#include "settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Calls = std::vector<std::string>;

// A timer that writes down what the system was asked for, and can be made to refuse.
class FakeTimer : public RunTimerBase
{
public:
    explicit FakeTimer(Calls &calls)
        : calls_(calls)
    {
    }

    // Looked at only in arm(), so disarm() still works while this is set. It stays in force until
    // a test clears it.
    bool refuse = false;

private:
    void arm(int milliseconds) override
    {
        // The attempt is written down before the throw, so a test can see that the timer was asked
        // and where in the order the refusal fell.
        if (refuse) {
            calls_.push_back("timer refused");
            throw ETimerRefused();
        }
        calls_.push_back("timer armed " + std::to_string(milliseconds));
    }
    void disarm() override { calls_.push_back("timer disarmed"); }

    // Refers to the view's own list, so timer entries and view entries fall into one sequence and
    // their order can be compared.
    Calls &calls_;
};

// Stands in for the window: orders from the handlers become text entries, while sizes and speed
// are plain fields that a test may change between calls. The speed control and the close request
// call back into the handlers, as nested calls.
class FakeView : public MainView
{
public:
    // Declared ahead of the timer that refers to it, so it is built first and destroyed last.
    Calls calls;
    FakeTimer timer { calls };
    // With the guide below, this leaves 640 - 249 = 391 units of travel across and 480 - 193 = 287
    // down.
    layout::Size screen { 640, 480 };
    layout::Size guide { 249, 193 };
    int speed = 100;

    void setPanelVisible(bool visible) override
    {
        calls.push_back(visible ? "panel shown" : "panel hidden");
    }
    void enterRunMode() override { calls.push_back("run mode"); }
    void hideGuidance() override { calls.push_back("guidance hidden"); }
    void placeGuide(int left, int top) override
    {
        calls.push_back("guide at " + std::to_string(left) + "," + std::to_string(top));
    }
    layout::Size guideSize() const override { return guide; }
    layout::Size screenSize() const override { return screen; }
    void guideStepped(bool runEnded) override
    {
        calls.push_back(runEnded ? "stepped, run ended" : "stepped");
    }
    int speedPosition() const override { return speed; }
    // Clamps and reports a change as the speed control does.
    void setSpeedPosition(int position) override
    {
        const int clamped = std::clamp(position, layout::SpeedMinimum, layout::SpeedMaximum);
        // Writes down the position asked for, not the clamped one, so an out-of-range request
        // stays visible in the list.
        calls.push_back("speed set " + std::to_string(position));
        if (clamped != speed) {
            // Stored before the handler runs: tbSpeedChange takes no argument, so the new value
            // has to be in place already. Setting the position it already has calls no handler.
            speed = clamped;
            handlers->RunHandler([this] { handlers->tbSpeedChange(); });
        }
    }
    RunTimerBase &runTimer() override { return timer; }
    void showError(const std::string &text) override { calls.push_back("error box: " + text); }
    void requestClose() override
    {
        calls.push_back("close requested");
        // Takes the handler's answer. If FormClose throws instead, the assignment is skipped and
        // the flag keeps its earlier value.
        closed = handlers->FormClose();
    }

    // Not owned. A pointer because the handlers are built from the view and so come later; SetUp
    // fills it in, and it must be set before a speed change or a close request.
    MainWindowHandlers *handlers = nullptr;
    bool closed = false;
};

class HandlersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        settingsPath_ = SettingsPath();
        removeSettings();
        view_.handlers = &handlers_;
        // The motion state is global and outlives a test, so each test starts from a fresh one.
        GuideMotion = TGuideMotion {};
    }

    void TearDown() override
    {
        // An injected fault is held outside the fixture and could otherwise reach into the next
        // test.
        settings_io::ClearIoFaults();
        removeSettings();
    }

    void removeSettings()
    {
        std::error_code ignored;
        // Removes a folder as well as a file, since some tests put a folder at this path. The
        // error code overload keeps a failed removal from throwing.
        fs::remove_all(fs::u8path(settingsPath_), ignored);
    }

    void writeSettings(const std::string &bytes)
    {
        // Binary, so that "\r\n" reaches the file unchanged on every platform.
        std::ofstream out(fs::u8path(settingsPath_), std::ios::binary);
        out << bytes;
    }

    std::string readSettings() const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(fs::u8path(settingsPath_), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs a handler as a front-end does, and returns the calls it made.
    Calls run(const std::function<void()> &handler)
    {
        // Entries from a test's preparation are dropped here, so the result holds this handler's
        // calls alone.
        view_.calls.clear();
        handlers_.RunHandler(handler);
        return view_.calls;
    }

    std::string settingsPath_;
    // Must stay above handlers_, which is constructed from it.
    FakeView view_;
    MainWindowHandlers handlers_ { view_ };
};

TEST_F(HandlersTest, CreationWithoutASettingsFileOnlySwitchesTheTimerOff)
{
    view_.timer.setEnabled(true);
    // The second creation finds the timer already off, so no call reaches the system.
    EXPECT_EQ(run([&] { handlers_.FormCreate(); }), (Calls { "timer disarmed" }));
    EXPECT_EQ(run([&] { handlers_.FormCreate(); }), (Calls {}));
    EXPECT_FALSE(view_.timer.enabled());
    EXPECT_EQ(view_.speed, 100);
}

TEST_F(HandlersTest, CreationAppliesEachSpeedEntryThroughTheControl)
{
    writeSettings("[Wexmoor]\r\nSpeed=30\r\nSpeed=500\r\nSpeed=200\r\n");
    // Entries are applied one by one, not just the last: 500 is asked for and clamped by the
    // control, then 200 replaces it. The timer is off, so no arming appears.
    EXPECT_EQ(run([&] { handlers_.FormCreate(); }),
        (Calls { "speed set 30", "speed set 500", "speed set 200" }));
    EXPECT_EQ(view_.speed, 200);
    EXPECT_EQ(view_.timer.interval(), 200);
    EXPECT_FALSE(view_.timer.isTicking());
}

TEST_F(HandlersTest, AFolderInTheFilesPlaceCountsAsNoFile)
{
    fs::create_directory(fs::u8path(settingsPath_));
    // Reading passes over the folder silently, while saving to the same path reports an error.
    EXPECT_EQ(run([&] { handlers_.FormCreate(); }), (Calls {}));
}

TEST_F(HandlersTest, AReadErrorIsReportedAndTheEntriesBeforeItStayApplied)
{
    // The long line keeps the two speed entries far apart, so the failure falls after 20 is
    // applied and before 30 is reached.
    writeSettings("Speed=20\r\n" + std::string(5000, 'X') + "\r\nSpeed=30\r\n");
#ifdef _WIN32
    const int readFault = 30; // ERROR_READ_FAULT
#else
    const int readFault = EIO;
#endif
    settings_io::InjectIoFault(settings_io::IoStep::Read, readFault, 1);
    EXPECT_EQ(run([&] { handlers_.FormCreate(); }),
        (Calls { "speed set 20", "error box: I/O エラー (" + std::to_string(readFault) + ")" }));
    EXPECT_EQ(view_.speed, 20);
}

TEST_F(HandlersTest, StartGoesIntoRunModeInOrder)
{
    EXPECT_EQ(run([&] { handlers_.btnStartClick(); }),
        (Calls {
            "panel hidden", "run mode", "guide at 0,0", "timer armed 100", "guidance hidden" }));
    EXPECT_TRUE(view_.timer.isTicking());
    EXPECT_TRUE(handlers_.touchGuard().locked());
}

TEST_F(HandlersTest, StartDuringARunBeginsAgainFromTheCornerWithoutStoppingTheTimer)
{
    run([&] { handlers_.btnStartClick(); });
    for (int i = 0; i < 100; ++i) {
        run([&] { handlers_.Timer1Timer(); });
    }
    EXPECT_NE(GuideMotion.GuideLeft, 0);
    // No timer entry appears: it is already enabled, and enabling it again changes nothing.
    EXPECT_EQ(run([&] { handlers_.btnStartClick(); }),
        (Calls { "panel hidden", "run mode", "guide at 0,0", "guidance hidden" }));
    EXPECT_EQ(GuideMotion.GuideLeft, 0);
    EXPECT_EQ(GuideMotion.Phase, MoveRight);
}

TEST_F(HandlersTest, ARefusedTimerSkipsTheRestOfStartAndCountsAsEnabled)
{
    view_.timer.refuse = true;
    // The exception leaves the handler before the guidance is hidden, and RunHandler turns it into
    // the error box.
    EXPECT_EQ(run([&] { handlers_.btnStartClick(); }),
        (Calls { "panel hidden", "run mode", "guide at 0,0", "timer refused",
            "error box: タイマーを取得できません." }));
    EXPECT_TRUE(view_.timer.enabled());
    EXPECT_FALSE(view_.timer.isTicking());

    // A further Start does not try again...
    EXPECT_EQ(run([&] { handlers_.btnStartClick(); }),
        (Calls { "panel hidden", "run mode", "guide at 0,0", "guidance hidden" }));
    // ...but a different speed does.
    view_.timer.refuse = false;
    // No "timer disarmed" comes first, because nothing was ticking.
    EXPECT_EQ(
        run([&] { view_.setSpeedPosition(50); }), (Calls { "speed set 50", "timer armed 50" }));
    EXPECT_TRUE(view_.timer.isTicking());
}

TEST_F(HandlersTest, TicksPlaceTheGuideWhereTheStepperSaysUntilTheRunEnds)
{
    run([&] { handlers_.btnStartClick(); });
    // A second stepper, advanced in parallel with the global one. Its literal sizes must match the
    // fake view's defaults, or the two paths part.
    TGuideMotion reference;
    reference.StartRun();
    for (;;) {
        const TGuideTick expected = reference.Tick(640, 480, 249, 193);
        const Calls calls = run([&] { handlers_.Timer1Timer(); });
        const std::string placed
            = "guide at " + std::to_string(expected.left) + "," + std::to_string(expected.top);
        if (expected.ended) {
            // The timer stops first; the last place is still shown at once.
            EXPECT_EQ(calls, (Calls { "timer disarmed", placed, "stepped, run ended" }));
            break;
        }
        ASSERT_EQ(calls, (Calls { placed, "stepped" }));
    }
    EXPECT_FALSE(view_.timer.enabled());
    EXPECT_EQ(GuideMotion.GuideLeft, 0);
    EXPECT_EQ(GuideMotion.GuideTop, 0);
}

TEST_F(HandlersTest, TicksReadTheSizesAfreshEachTime)
{
    run([&] { handlers_.btnStartClick(); });
    // The width now equals the guide's, 249 - 249 = 0, so there is no room to move right and the
    // phase turns to Descend on the first tick.
    view_.screen = { 249, 480 };
    // As wide as the guide: the first step right is clamped back to the edge.
    EXPECT_EQ(run([&] { handlers_.Timer1Timer(); }), (Calls { "guide at 0,0", "stepped" }));
    EXPECT_EQ(GuideMotion.Phase, Descend);
}

TEST_F(HandlersTest, AClickOnTheSurfaceOnlyShowsThePanel)
{
    run([&] { handlers_.btnStartClick(); });
    // The run goes on behind the panel and touches stay locked; it takes a held touch to unlock
    // them.
    EXPECT_EQ(run([&] { handlers_.FormClick(); }), (Calls { "panel shown" }));
    EXPECT_TRUE(view_.timer.isTicking());
    EXPECT_TRUE(handlers_.touchGuard().locked());
}

TEST_F(HandlersTest, ASpeedChangeSetsTheIntervalAndRestartsARunningPeriod)
{
    EXPECT_EQ(run([&] { view_.setSpeedPosition(40); }), (Calls { "speed set 40" }));
    EXPECT_EQ(view_.timer.interval(), 40);
    run([&] { handlers_.btnStartClick(); });
    // A ticking timer is stopped and armed anew, whereas the change to 40 above, made at rest,
    // only stored the interval.
    EXPECT_EQ(run([&] { view_.setSpeedPosition(1); }),
        (Calls { "speed set 1", "timer disarmed", "timer armed 1" }));
    // An unchanged value changes nothing.
    EXPECT_EQ(run([&] { handlers_.tbSpeedChange(); }), (Calls {}));
}

TEST_F(HandlersTest, ExitSavesTheSpeedAndCloses)
{
    view_.speed = 42;
    EXPECT_EQ(run([&] { handlers_.btnExitClick(); }), (Calls { "close requested" }));
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(readSettings(), "[Wexmoor]\r\nSpeed=42\r\n");
}

TEST_F(HandlersTest, AFailedSaveIsReportedAndKeepsTheWindowOpenUntilASaveWorks)
{
    // A folder at the settings path makes the save fail. The window can close once it is gone,
    // with no state left over from the failed try.
    fs::create_directory(fs::u8path(settingsPath_));
    EXPECT_EQ(run([&] { handlers_.btnExitClick(); }),
        (Calls { "close requested", "error box: ファイルへのアクセスが拒否されました." }));
    EXPECT_FALSE(view_.closed);
    removeSettings();
    EXPECT_EQ(run([&] { handlers_.btnExitClick(); }), (Calls { "close requested" }));
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(readSettings(), "[Wexmoor]\r\nSpeed=100\r\n");
}

TEST_F(HandlersTest, AHeldTouchUnlocksAndShowsThePanel)
{
    run([&] { handlers_.btnStartClick(); });
    EXPECT_EQ(run([&] { handlers_.touchHeld(); }), (Calls { "panel shown" }));
    EXPECT_FALSE(handlers_.touchGuard().locked());
    run([&] { handlers_.btnStartClick(); });
    EXPECT_TRUE(handlers_.touchGuard().locked());
}

// --- The error box's text ---

struct ErrorTextCase {
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    std::string name;
    std::string message;
    std::string shown;
};

class ErrorText : public testing::TestWithParam<ErrorTextCase>
{
};

// The full stop is 0x2E. A space (0x20), ")" (0x29) and "-" (0x2D) sort below it and get nothing
// added; "/" (0x2F), "5" (0x35) and the Japanese ending sort above and get one. An empty message
// stays empty.
TEST_P(ErrorText, AddsAFullStopUnlessTheLastCharacterSortsAtOrBelowIt)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorText,
    testing::Values(ErrorTextCase { "empty", "", "" },
        ErrorTextCase { "japanese", "ファイルが見つかりません", "ファイルが見つかりません." },
        ErrorTextCase { "parenthesis", "I/O エラー (32)", "I/O エラー (32)" },
        ErrorTextCase { "full_stop", "done.", "done." }, ErrorTextCase { "hyphen", "x-", "x-" },
        ErrorTextCase { "space", "x ", "x " }, ErrorTextCase { "slash", "x/", "x/." },
        ErrorTextCase { "digit", "code 5", "code 5." }),
    [](const auto &info) { return info.param.name; });

} // namespace
