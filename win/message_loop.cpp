#include "message_loop.h"

#include "main.h"
#include "run_timer.h"

namespace
{

// After a tick the loop waits again at once, without looking into the queue: the wait wakes for
// anything in it. But a timer that is due again at every wait would always win over the queue,
// so after this many ticks in a row the queue is looked at anyway.
constexpr int ticksBeforeLookingAtMessages = 8;

} // namespace

int RunMessageLoop(TfrmMain &window, const MessageLoopHooks &hooks)
{
    window.Timer1->waitInLoop();
    int ticksInARow = 0;
    for (;;) {
        MSG message;
        while (ticksInARow == 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            if (hooks.onMessage) {
                hooks.onMessage(message);
            }
            // Looked at before anything is dispatched: input goes to the controls too.
            if (!window.filterInput(message, GetMessageExtraInfo())
                // Tab between the controls; Escape comes back as IDCANCEL.
                && (window.handle() == nullptr || !IsDialogMessageW(window.handle(), &message))) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (hooks.afterEach) {
                hooks.afterEach();
            }
            if (hooks.done && hooks.done()) {
                return 0;
            }
        }
        HANDLE timer = window.Timer1->loopHandle();
        // Input already in the queue wakes the wait too, not only input that comes after it.
        // The frame pacer's wake is the wait's timeout.
        const DWORD woke = MsgWaitForMultipleObjectsEx(timer != nullptr ? 1 : 0, &timer,
            window.frameWakeTimeout(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_TIMEOUT && window.frameWakeDue()) {
            window.frameWakeFired();
        }
        if (timer != nullptr && woke == WAIT_OBJECT_0 && window.Timer1->takeExpiration()) {
            ticksInARow = (ticksInARow + 1) % ticksBeforeLookingAtMessages;
            if (hooks.onTick) {
                hooks.onTick();
            }
            window.RunHandler([&window] { window.Timer1Timer(); });
            if (hooks.afterEach) {
                hooks.afterEach();
            }
            if (hooks.done && hooks.done()) {
                return 0;
            }
        } else {
            ticksInARow = 0;
        }
    }
}
