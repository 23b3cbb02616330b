#include "message_loop.h"

#include "main.h"
#include "run_timer.h"

int RunMessageLoop(TfrmMain &window, const MessageLoopHooks &hooks)
{
    window.Timer1->waitInLoop();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
        const DWORD woke = MsgWaitForMultipleObjectsEx(
            timer != nullptr ? 1 : 0, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (timer != nullptr && woke == WAIT_OBJECT_0 && window.Timer1->takeExpiration()) {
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
        }
    }
}
