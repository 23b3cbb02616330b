// Start-up: the common controls, the main window, and the message loop until it has closed.
#include "main.h"

#include <windows.h>

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);

    TfrmMain window(instance);
    window.show(show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Looked at before anything is dispatched: input goes to the controls too.
        if (window.filterInput(message, GetMessageExtraInfo())) {
            continue;
        }
        // Tab between the controls; Escape comes back as IDCANCEL.
        if (window.handle() != nullptr && IsDialogMessageW(window.handle(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
