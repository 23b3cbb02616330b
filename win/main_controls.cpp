// The main window's controls: their classes, creation, and their places at the density.
#include "main.h"

#include "button_pictures.h"
#include "guidance_box.h"
#include "ui_font.h"
#include "wide_text.h"
#include "window_frame.h"
#include "window_ids.h"

#include <tuple>

namespace
{

// Creates a visible child at zero size; applyScale gives it its place and size later. For a child
// window the menu argument carries the control's id, and the labels pass -1.
HWND makeControl(const wchar_t *type, const std::string &text, DWORD style, HWND parent, int id,
    HINSTANCE instance)
{
    const std::wstring caption = Wide(text);
    return CreateWindowExW(0, type, caption.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

} // namespace

void TfrmMain::registerClasses()
{
    WNDCLASSEXW window {};
    window.cbSize = sizeof window;
    window.style = CS_HREDRAW | CS_VREDRAW;
    window.lpfnWndProc = &TfrmMain::windowProcedure;
    window.hInstance = instance_;
    // LR_SHARED leaves the icons with the system, so neither handle has to be destroyed. The small
    // one is loaded at its own size rather than shrunk from the large one.
    window.hIcon = static_cast<HICON>(LoadImageW(instance_,
        MAKEINTRESOURCEW(window_ids::ProgramIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    window.hIconSm
        = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(window_ids::ProgramIcon),
            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.lpszClassName = window_ids::WindowClass;
    RegisterClassExW(&window);

    WNDCLASSEXW panel {};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = &TfrmMain::panelProcedure;
    panel.hInstance = instance_;
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Its own colour, which it keeps when the window turns black.
    panel.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    panel.lpszClassName = window_ids::PanelClass;
    RegisterClassExW(&panel);
}

// Needs the classes registered and handle_ valid, since every control descends from that window or
// is owned by it. The controls get no font or place here, so applyScale has to follow.
void TfrmMain::createControls()
{
    // The panel first and the instructions after it: the tab order. Both lie above the guide,
    // which is drawn on the window's own surface.
    Panel1 = CreateWindowExW(WS_EX_CONTROLPARENT, window_ids::PanelClass, nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, handle_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(window_ids::Panel)), instance_, this);
    btnStart = makeControl(WC_BUTTONW, layout::StartCaption, WS_TABSTOP | BS_PUSHBUTTON, Panel1,
        window_ids::Start, instance_);
    btnExit = makeControl(WC_BUTTONW, layout::ExitCaption, WS_TABSTOP | BS_PUSHBUTTON, Panel1,
        window_ids::Exit, instance_);
    // A track bar draws no text. Screen readers name it by the label just before it, which
    // takes no room and so shows nothing, or else by its window text: both are its hint.
    makeControl(WC_STATICW, layout::SpeedHint, SS_LEFT | SS_NOPREFIX, Panel1, -1, instance_);
    tbSpeed = makeControl(TRACKBAR_CLASSW, layout::SpeedHint,
        WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_FIXEDLENGTH, Panel1,
        window_ids::Speed, instance_);
    // The range goes in before the position, because a track bar clamps a position to the range it
    // has at that moment.
    SendMessageW(tbSpeed, TBM_SETRANGEMIN, FALSE, layout::SpeedMinimum);
    SendMessageW(tbSpeed, TBM_SETRANGEMAX, FALSE, layout::SpeedMaximum);
    SendMessageW(tbSpeed, TBM_SETPAGESIZE, 0, layout::SpeedPageStep);
    SendMessageW(tbSpeed, TBM_SETLINESIZE, 0, layout::SpeedLineStep);
    SendMessageW(tbSpeed, TBM_SETTICFREQ, layout::SpeedTickEvery, 0);
    SendMessageW(tbSpeed, TBM_SETPOS, TRUE, layout::SpeedDefault);
    // Matches the position just set, so that the recorded speed and the track bar start out in
    // agreement.
    reportedSpeed_ = layout::SpeedDefault;

    const DWORD label = SS_LEFT | SS_NOPREFIX;
    Label1 = makeControl(WC_STATICW, layout::Label1.text, label, Panel1, -1, instance_);
    Label2 = makeControl(WC_STATICW, layout::Label2.text, label, Panel1, -1, instance_);
    Label3 = makeControl(WC_STATICW, layout::Label3.text, label, Panel1, -1, instance_);
    Label4 = makeControl(WC_STATICW, layout::Label4.text, label, Panel1, -1, instance_);
    Label5 = makeControl(WC_STATICW, layout::Label5.text, label, Panel1, -1, instance_);

    MemoGuidance = GuidanceBox::Create(handle_, instance_);

    // Hints on the two buttons and the speed control only; the window shows none of its own.
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, handle_, nullptr, instance_, nullptr);
    addToolTip(btnStart, layout::StartHint);
    addToolTip(btnExit, layout::ExitHint);
    addToolTip(tbSpeed, layout::SpeedHint);
}

void TfrmMain::addToolTip(HWND control, const char *text)
{
    // The tool tip control copies the text while it handles TTM_ADDTOOLW, so this local string
    // need only outlive that call.
    std::wstring hint = Wide(text);
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    // With TTF_IDISHWND the tool is the control's whole window and uId holds its handle.
    // TTF_SUBCLASS lets the tool tip watch the control's mouse messages itself, so the message
    // loop relays none.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = hint.data();
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Can run again for a new density: the font and image lists of the previous call are replaced and
// freed. The order matters, since labels are measured with font_ and every placement uses scale_,
// so both are set before anything is placed.
void TfrmMain::applyScale(int dotsPerInch)
{
    // A density of zero or less counts as 96, the one at which the layout's own font height is
    // used unchanged.
    if (dotsPerInch <= 0) {
        dotsPerInch = 96;
    }
    if (fontFamily_.empty()) {
        fontFamily_ = ChosenFontFamily();
    }
    HFONT designed = CreateUiFont(fontFamily_, layout::FontPixelHeight);
    HFONT font = dotsPerInch == 96
        ? designed
        : CreateUiFont(fontFamily_, FontPixelsAt(layout::FontPixelHeight, dotsPerInch));
    // The scale comes from the measured text heights of the two fonts, not from the density
    // itself, so the controls grow with the text as it turns out. The design font serves only this
    // measurement; at 96 both names hold the same handle, which must then survive.
    scale_ = TextScale(TextHeightOf(font), TextHeightOf(designed));
    if (designed != font) {
        DeleteObject(designed);
    }
    HFONT old = font_;
    font_ = font;

    for (HWND control : { btnStart, btnExit, tbSpeed, Label1, Label2, Label3, Label4, Label5,
             MemoGuidance, toolTips_ }) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    // Only now, after the controls have the new font: WM_SETFONT hands over no ownership, and a
    // control would otherwise be left drawing with a deleted font.
    if (old != nullptr) {
        DeleteObject(old);
    }

    placeControl(Panel1, layout::Panel1);
    placeControl(btnStart, layout::btnStart);
    placeControl(btnExit, layout::btnExit);
    placeControl(tbSpeed, layout::tbSpeed);
    // The track bar accepts a thumb length because it was created with TBS_FIXEDLENGTH.
    SendMessageW(tbSpeed, TBM_SETTHUMBLENGTH, scale_.apply(layout::SpeedThumbLength), 0);
    placeLabel(Label1, layout::Label1);
    placeLabel(Label2, layout::Label2);
    placeLabel(Label3, layout::Label3);
    placeLabel(Label4, layout::Label4);
    placeLabel(Label5, layout::Label5);
    placeControl(MemoGuidance, layout::MemoGuidance);
    GuidanceBox::SetLinePitch(MemoGuidance, scale_.apply(layout::GuidanceLinePitch));

    const int pictureSize = scale_.apply(16);
    for (auto [button, pictures, make] : { std::tuple { btnStart, &startPictures_, &StartPictures },
             std::tuple { btnExit, &exitPictures_, &ExitPictures } }) {
        // A button only borrows its image list, so the previous one is kept until the button has
        // been given the new one. On the first call there is none to destroy.
        HIMAGELIST previous = *pictures;
        *pictures = make(pictureSize);
        BUTTON_IMAGELIST list {};
        list.himl = *pictures;
        list.margin = { scale_.apply(2), 0, 0, 0 };
        list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
        SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
        if (previous != nullptr) {
            ImageList_Destroy(previous);
        }
    }

    const layout::Size guide { scale_.apply(layout::TPaper.width),
        scale_.apply(layout::TPaper.height) };
    guideSize_ = guide;
    // During a run the guide stays where the run has brought it and only its size follows the
    // density. At rest it goes back to its place in the layout.
    if (!runMode_) {
        guidePosition_ = { scale_.apply(layout::TPaper.left), scale_.apply(layout::TPaper.top) };
    }
    paintedGuide_ = guideRect();
}

void TfrmMain::placeControl(HWND control, const layout::Box &box)
{
    // Callers pass layout units and the scaling happens here, so a box scaled beforehand would be
    // scaled twice. SWP_NOZORDER keeps the order of creation, on which the tab order rests.
    const layout::Box at = scale_.apply(box);
    SetWindowPos(
        control, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Labels size themselves to their text.
void TfrmMain::placeLabel(HWND label, const layout::Label &entry)
{
    const std::wstring text = Wide(entry.text);
    HDC dc = GetDC(label);
    // A DC from GetDC starts with the system font, whatever WM_SETFONT gave the label, so font_ is
    // selected for measuring and the old one put back before the release.
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    // Only the corner is scaled: the extent was measured in the scaled font and is already in
    // pixels.
    SetWindowPos(label, nullptr, scale_.apply(entry.box.left), scale_.apply(entry.box.top),
        extent.cx, metrics.tmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// At the window's outer size for the density, grown where the system's frame is thicker than
// the layout's own, and centred on the primary monitor's work area but never above or left of
// it.
void TfrmMain::centreOnPrimaryMonitor()
{
    RECT frame {};
    // Growing an empty rectangle yields the frame's thickness, with left and top negative. A frame
    // of 8 at the sides and bottom and 31 at the top gives { -8, -31, 8, 8 }, which the negations
    // below turn into 8, 31, 8, 8.
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)),
        FALSE, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)),
        GetDpiForWindow(handle_));
    const window_frame::Sizes sizes
        = window_frame::FramedSizes({ -frame.left, -frame.top, frame.right, frame.bottom },
            scale_.apply(layout::OuterSize), scale_.apply(layout::AssumedClientSize));
    const RECT area = primaryMonitor().rcWork;
    const window_frame::Point at = window_frame::PlaceInWorkArea(
        { area.left, area.top, area.right - area.left, area.bottom - area.top }, sizes.outer);
    SetWindowPos(handle_, nullptr, at.x, at.y, sizes.outer.width, sizes.outer.height,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

// WM_NCCREATE brings the pointer that createControls passed as the last argument of
// CreateWindowExW. It is stored before the lookup, so that this same message already reaches
// onPanelMessage; while no pointer is stored, messages get the default handling.
LRESULT CALLBACK TfrmMain::panelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *created = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(
            panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto *self = reinterpret_cast<TfrmMain *>(GetWindowLongPtrW(panel, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(panel, message, wParam, lParam);
    }
    return self->onPanelMessage(panel, message, wParam, lParam);
}

LRESULT TfrmMain::onPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Buttons notify their parent, which is the panel, so their clicks are handed on to the
        // main window's handler.
        return onMessage(message, wParam, lParam);
    case WM_HSCROLL:
        // A track bar reports to its parent with its own handle in lParam.
        if (reinterpret_cast<HWND>(lParam) == tbSpeed) {
            speedMayHaveChanged();
        }
        return 0;
    // Static controls and track bars ask for their colours here. The brush matches the panel's
    // background, and as a system brush it must not be deleted.
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        break;
    }
    return DefWindowProcW(panel, message, wParam, lParam);
}
