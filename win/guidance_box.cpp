/*
 * Shows a fixed list of text lines in a window class of its own, painted here rather than by a
 * system control. Create registers the class and makes the child window; the font then arrives by
 * message and the pitch through SetLinePitch. Both are kept in a State that is allocated as the
 * window comes into being, reached through the window's user data and freed with the window.
 * Painting breaks each line to the client width and moves down by the pitch for every piece.
 */
#include "guidance_box.h"

#include "layout.h"
#include "wide_text.h"

#include <oleacc.h>
#include <string>
#include <vector>

namespace
{

constexpr wchar_t className[] = L"WexmoorGuidance";

struct State {
    HFONT font = nullptr;
    int pitch = layout::GuidanceLinePitch;
};

// Null until WM_NCCREATE has stored a State and again after WM_NCDESTROY, so the result is tested
// before use.
State *stateOf(HWND box)
{
    return reinterpret_cast<State *>(GetWindowLongPtrW(box, GWLP_USERDATA));
}

// Breaks a line where it would run past `width`, as word wrap does for text without spaces.
std::vector<std::wstring> wrapped(HDC dc, const std::wstring &line, int width)
{
    std::vector<std::wstring> pieces;
    std::wstring rest = line;
    // The body runs at least once, so an empty line still yields one empty piece and keeps its
    // row.
    do {
        int fits = 0;
        SIZE extent {};
        GetTextExtentExPointW(
            dc, rest.c_str(), static_cast<int>(rest.size()), width, &fits, nullptr, &extent);
        // When not even the next character fits the width, one is taken anyway, or the loop would
        // never end. For an empty line the test after this brings the 1 back to 0.
        if (fits <= 0) {
            fits = 1;
        }
        if (fits > static_cast<int>(rest.size())) {
            fits = static_cast<int>(rest.size());
        }
        pieces.push_back(rest.substr(0, static_cast<std::size_t>(fits)));
        rest.erase(0, static_cast<std::size_t>(fits));
    } while (!rest.empty());
    return pieces;
}

void paint(HWND box, const State &state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(box, &paint);
    RECT client;
    GetClientRect(box, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    // The look of a disabled text box.
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int margin = 1;
    int y = margin;
    for (const char *line : layout::GuidanceLines) {
        for (const std::wstring &piece : wrapped(dc, Wide(line), client.right - 2 * margin)) {
            TextOutW(dc, margin, y, piece.c_str(), static_cast<int>(piece.size()));
            y += state.pitch;
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(box, &paint);
}

LRESULT CALLBACK procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    State *state = stateOf(box);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new State));
        break;
    case WM_NCDESTROY:
        delete state;
        // Cleared so that a later message finds null and not the freed State.
        SetWindowLongPtrW(box, GWLP_USERDATA, 0);
        break;
    case WM_SETFONT:
        if (state != nullptr) {
            // The font is only borrowed: it is not deleted with the State, so its owner must keep
            // it alive while the box uses it.
            state->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) {
                InvalidateRect(box, nullptr, TRUE);
            }
        }
        return 0;
    case WM_GETFONT:
        return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_GETOBJECT:
        // To screen readers the box is what it stands for: a read-only text box holding the
        // lines, which they read from its window text.
        if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            IAccessible *object = nullptr;
            if (SUCCEEDED(CreateStdAccessibleProxyW(box, L"EDIT", OBJID_CLIENT, IID_IAccessible,
                    reinterpret_cast<void **>(&object)))
                && object != nullptr) {
                // The result keeps the object alive by itself, so the reference obtained here is
                // released. If no proxy could be made, the default handling answers.
                const LRESULT result = LresultFromObject(IID_IAccessible, wParam, object);
                object->Release();
                return result;
            }
        }
        break;
    // Reported as erased because paint fills the whole client area; erasing first would only add
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (state != nullptr) {
            paint(box, *state);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

} // namespace

HWND GuidanceBox::Create(HWND parent, HINSTANCE instance)
{
    // Initialised on the first call only, so the class is registered once, with that call's
    // instance.
    static const ATOM registered = [instance] {
        WNDCLASSEXW type {};
        type.cbSize = sizeof type;
        type.lpfnWndProc = procedure;
        type.hInstance = instance;
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = className;
        return RegisterClassExW(&type);
    }();
    (void)registered;
    // Its text is the lines, for screen readers and anything else that asks; it draws them itself.
    std::wstring text;
    for (const char *line : layout::GuidanceLines) {
        if (!text.empty()) {
            text += L"\r\n";
        }
        text += Wide(line);
    }
    // Disabled, so that it can be neither focused nor clicked; a click on it is the window's.
    return CreateWindowExW(WS_EX_CLIENTEDGE, className, text.c_str(),
        WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
}

void GuidanceBox::SetLinePitch(HWND box, int pixels)
{
    if (State *state = stateOf(box)) {
        state->pitch = pixels;
        InvalidateRect(box, nullptr, TRUE);
    }
}
