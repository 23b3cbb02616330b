#pragma once

#include <windows.h>

#include <functional>

class TfrmMain;

// What a caller of the message loop may look at: each message before it is dispatched, each
// tick of the run timer before it runs, and after each, whether to end the loop.
struct MessageLoopHooks {
    std::function<void(const MSG &)> onMessage;
    std::function<void()> onTick;
    std::function<void()> afterEach;
    std::function<bool()> done;
};

// The program's message loop: it waits on the window's run timer together with the messages,
// so that a tick costs one wait and no message. Returns WM_QUIT's code, or 0 once done() holds.
int RunMessageLoop(TfrmMain &window, const MessageLoopHooks &hooks = {});
