/*
 * Connects the window's events to the settings, the run timer, the guide's motion and the touch
 * lock, reaching the window only through MainView. FormCreate loads the speed, btnStartClick
 * begins a run, Timer1Timer moves the guide until a tick reports the end, and FormClose saves the
 * speed.
 */
#include "main_window_handlers.h"

#include "error_text.h"
#include "guide_motion.h"
#include "main_view.h"
#include "run_timer_base.h"
#include "settings_file.h"

#include <exception>

MainWindowHandlers::MainWindowHandlers(MainView &view)
    : view_(view)
{
}

// A std::exception ends here as an error box and a false result; anything else thrown passes
// through.
bool MainWindowHandlers::RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        view_.showError(ErrorBoxText(error.what()));
        return false;
    }
}

void MainWindowHandlers::FormCreate()
{
    view_.runTimer().setEnabled(false);
    const std::string &path = ProgramSettings().readPath;
    // Without a file the speed control keeps the position it has.
    if (SettingsFileExists(path)) {
        LoadSettings(path, [this](std::int32_t speed) { view_.setSpeedPosition(speed); });
    }
}

void MainWindowHandlers::btnStartClick()
{
    // A tissue on a touch screen must not drive the program while it wipes.
    touchGuard_.lock();
    view_.setPanelVisible(false);
    view_.enterRunMode();
    GuideMotion.StartRun();
    view_.placeGuide(0, 0);
    // Enabled only after StartRun and the first placement, so that the first tick follows both.
    view_.runTimer().setEnabled(true);
    view_.hideGuidance();
}

void MainWindowHandlers::btnExitClick()
{
    view_.requestClose();
}

void MainWindowHandlers::Timer1Timer()
{
    const layout::Size screen = view_.screenSize();
    const layout::Size guide = view_.guideSize();
    const TGuideTick tick
        = GuideMotion.Tick(screen.width, screen.height, guide.width, guide.height);
    if (tick.ended) {
        // The ending tick still carries a position, which is placed below before guideStepped is
        // told.
        view_.runTimer().setEnabled(false);
    }
    view_.placeGuide(tick.left, tick.top);
    view_.guideStepped(tick.ended);
}

void MainWindowHandlers::FormClick()
{
    view_.setPanelVisible(true);
}

void MainWindowHandlers::tbSpeedChange()
{
    // The position is itself the interval, so a larger one makes a slower run.
    view_.runTimer().setInterval(view_.speedPosition());
}

bool MainWindowHandlers::FormClose()
{
    // False when the save failed, once the error has been shown.
    return RunHandler([this] { SaveSettings(ProgramSettings(), view_.speedPosition()); });
}

void MainWindowHandlers::touchHeld()
{
    touchGuard_.unlock();
    FormClick();
}
