/*
 * Puts one property into the window's shell property store, or takes it out again, through a
 * Shell32 function looked up at run time. The lookup runs on the first call and its result is
 * kept, null included, so without the function every call returns at once. Failures are not
 * reported to the caller.
 */
#include "shell_full_screen.h"

#include <objbase.h>
#include <propsys.h>
#include <propvarutil.h>

namespace
{

// System.EdgeGesture.DisableTouchWhenFullscreen.
constexpr PROPERTYKEY disableEdgeTouchWhenFullScreen {
    { 0x32CE38B2, 0x2C9A, 0x41B1, { 0x9B, 0xC5, 0xB3, 0x78, 0x43, 0x94, 0xAA, 0x44 } }, 2
};

using GetStoreForWindow = HRESULT(WINAPI *)(HWND, REFIID, void **);

// Shell32's own, looked up when needed: it is missing before Windows 7.
GetStoreForWindow storeForWindow()
{
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (shell == nullptr) {
        shell = LoadLibraryW(L"shell32.dll");
    }
    return shell == nullptr ? nullptr
                            : reinterpret_cast<GetStoreForWindow>(reinterpret_cast<void *>(
                                GetProcAddress(shell, "SHGetPropertyStoreForWindow")));
}

} // namespace

void MarkFullScreen(HWND window, bool fullScreen)
{
    static const GetStoreForWindow getStore = storeForWindow();
    if (getStore == nullptr) {
        return;
    }
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IPropertyStore *store = nullptr;
    if (SUCCEEDED(getStore(window, __uuidof(IPropertyStore), reinterpret_cast<void **>(&store)))
        && store != nullptr) {
        PROPVARIANT value;
        if (fullScreen) {
            InitPropVariantFromBoolean(TRUE, &value);
        } else {
            // An empty value takes the property off the window.
            PropVariantInit(&value);
        }
        store->SetValue(disableEdgeTouchWhenFullScreen, value);
        PropVariantClear(&value);
        store->Release();
    }
    // Balances only a CoInitializeEx that succeeded, S_FALSE (already initialized on this thread)
    // included. RPC_E_CHANGED_MODE took no reference, so undoing it would end someone else's. The
    // store is released first, while COM is still up.
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}
