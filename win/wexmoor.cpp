// Start-up: the common controls, the main window, and the message loop until it has closed.
#include "main.h"
#include "message_loop.h"

#include <windows.h>

#include <commctrl.h>
#include <sddl.h>

#include <memory>

namespace
{

using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;

// Held while the program runs, so that its installer and uninstaller can see it and ask for it to
// be closed before they replace or remove its files. In the global namespace, as a program
// installed for all users may run in another user's session; everyone may open it, so that a
// second user's program holds the same one. Where that is refused, the session's own.
Handle holdRunningMark()
{
    PSECURITY_DESCRIPTOR everyoneMaySee = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1, &everyoneMaySee, nullptr)) {
        everyoneMaySee = nullptr;
    }
    SECURITY_ATTRIBUTES attributes { sizeof attributes, everyoneMaySee, FALSE };
    HANDLE mark = CreateMutexExW(&attributes, L"Global\\Wexmoor.Running", 0, SYNCHRONIZE);
    if (mark == nullptr) {
        mark = CreateMutexExW(&attributes, L"Local\\Wexmoor.Running", 0, SYNCHRONIZE);
    }
    LocalFree(everyoneMaySee);
    return Handle(mark, &CloseHandle);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    const Handle running = holdRunningMark();

    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);

    TfrmMain window(instance);
    window.show(show);
    return RunMessageLoop(window);
}
