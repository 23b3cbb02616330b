// Looks at the running program's main window from outside, as another program (a screen
// reader, the shell) would, and prints what it finds, one answer a line in UTF-8:
//   topmost        1 if the main window is topmost, else 0
//   notepad-above  1 if a notepad window lies above the main window in the z-order, else 0
//   speed-name     the accessible name of the speed control
//   speed-label    the text of the label just before the speed control, which Windows' own
//                  accessibility takes for its name
//   guidance-text  the instructions' text, as a screen reader reads it (the lines joined by |)
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace
{

std::string utf8(const std::wstring &text)
{
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

HWND childOfClass(HWND parent, const wchar_t *type)
{
    HWND found = nullptr;
    struct Search {
        const wchar_t *type;
        HWND *found;
    } search { type, &found };
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, s->type) == 0) {
                *s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return found;
}

// What MSAA gives for the window's client object: its name, or else its value.
std::wstring accessibleText(HWND window, bool value)
{
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(
            window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void **>(&object)))
        || object == nullptr) {
        // Without an object of its own, a window's name is its window text.
        std::fprintf(stderr, "no accessible object: read the window text\n");
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT result
        = value ? object->get_accValue(self, &text) : object->get_accName(self, &text);
    std::wstring out
        = SUCCEEDED(result) && text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    object->Release();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: win_window_probe topmost|speed-name|guidance-text\n");
        return 2;
    }
    const std::string what = argv[1];
    HWND window = FindWindowW(L"TfrmMain", nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string answer;
    if (what == "topmost") {
        answer = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? "1" : "0";
    } else if (what == "notepad-above") {
        answer = "0";
        for (HWND above = GetWindow(window, GW_HWNDPREV); above != nullptr;
             above = GetWindow(above, GW_HWNDPREV)) {
            wchar_t name[64] = {};
            GetClassNameW(above, name, 64);
            if (IsWindowVisible(above) && lstrcmpiW(name, L"Notepad") == 0) {
                answer = "1";
            }
        }
    } else if (what == "speed-name") {
        HWND speed = childOfClass(window, L"msctls_trackbar32");
        answer = speed == nullptr ? "(no speed control)" : utf8(accessibleText(speed, false));
    } else if (what == "speed-label") {
        HWND speed = childOfClass(window, L"msctls_trackbar32");
        HWND label = speed == nullptr ? nullptr : GetWindow(speed, GW_HWNDPREV);
        wchar_t type[64] = {};
        if (label != nullptr) {
            GetClassNameW(label, type, 64);
        }
        if (label == nullptr || lstrcmpiW(type, L"Static") != 0) {
            answer = "(no label)";
        } else {
            wchar_t text[1024] = {};
            GetWindowTextW(label, text, 1024);
            answer = utf8(text);
        }
    } else if (what == "guidance-text") {
        HWND guidance = childOfClass(window, L"WexmoorGuidance");
        if (guidance == nullptr) {
            answer = "(no instructions)";
        } else {
            std::wstring text = accessibleText(guidance, true);
            if (text.empty()) {
                text = accessibleText(guidance, false);
            }
            for (wchar_t &c : text) {
                if (c == L'\n') {
                    c = L'|';
                }
            }
            std::wstring joined;
            for (wchar_t c : text) {
                if (c != L'\r') {
                    joined += c;
                }
            }
            answer = utf8(joined);
        }
    } else {
        std::fprintf(stderr, "unknown question %s\n", what.c_str());
        return 2;
    }
    std::printf("%s\n", answer.c_str());
    CoUninitialize();
    return 0;
}
