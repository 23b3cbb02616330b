#pragma once

#include "wake_timer.h"

#include <windows.h>

// The shared rules' wake timer as a timer of the window, which reports it with WM_TIMER and
// its identifier. The window's handle is read at each call: it is set only once the window
// exists.
class WindowTimer : public WakeTimer
{
public:
    WindowTimer(const HWND &window, UINT_PTR id)
        : window_(window)
        , id_(id)
    {
    }

    void start(std::int64_t milliseconds) override
    {
        SetTimer(window_, id_, static_cast<UINT>(milliseconds), nullptr);
    }
    void stop() override { KillTimer(window_, id_); }

private:
    const HWND &window_;
    UINT_PTR id_;
};
