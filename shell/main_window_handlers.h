#pragma once

#include "touch_guard.h"

#include <functional>

class MainView;

// The main window's event handlers, written against MainView so that every front-end runs the
// same ones. The front-end calls each handler through RunHandler, which shows an error that
// leaves it, except FormClose: it is called directly, shows its own error and says whether the
// window may close.
class MainWindowHandlers
{
public:
    explicit MainWindowHandlers(MainView &view);

    void FormCreate();
    void btnStartClick();
    void btnExitClick();
    void Timer1Timer();
    void FormClick();
    void tbSpeedChange();
    // Saves the settings; returns false when the window is to stay open.
    bool FormClose();

    // Runs a handler; an error that leaves it is shown in the error box. Returns false then.
    bool RunHandler(const std::function<void()> &handler);

    // Touch input while a run may be going on; the front-end feeds it every touch.
    TouchGuard &touchGuard() { return touchGuard_; }
    // Called when the guard has seen a touch held still long enough: the panel comes back.
    void touchHeld();

private:
    MainView &view_;
    TouchGuard touchGuard_;
};
