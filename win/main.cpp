#include "main.h"

#include "guide_paint.h"
#include "hold_ring_paint.h"
#include "painted_guide.h"
#include "run_timer.h"
#include "session_end.h"
#include "shell_full_screen.h"
#include "touch_guard.h"
#include "touch_input.h"
#include "wide_text.h"
#include "window_ids.h"

#include <algorithm>
#include <windowsx.h>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(HINSTANCE instance)
    : MainWindowHandlers(static_cast<MainView &>(*this))
    , instance_(instance)
{
    frmMain = this;
    QueryPerformanceFrequency(&counterFrequency_);
    readFrameRate();
    registerClasses();
    const std::wstring title = Wide(layout::ApplicationTitle);
    handle_ = CreateWindowExW(0, window_ids::WindowClass, title.c_str(),
        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
        layout::OuterSize.width, layout::OuterSize.height, nullptr, nullptr, instance_, this);
    Timer1 = std::make_unique<RunTimer>(handle_, window_ids::TickMessage);
    Timer1->setInterval(layout::SpeedDefault);
    // The display stays on while the guide walks.
    Timer1->onTickingChanged = [](bool ticking) {
        SetThreadExecutionState(ticking ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
    };
    Timer1->onLoopWaitsChanged = [this](bool waits) { frameWake_.setLoopWaits(waits); };
    readScreenSize();
    createControls();
    applyScale(static_cast<int>(GetDpiForWindow(handle_)));
    centreOnPrimaryMonitor();
    RunHandler([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    Timer1.reset();
    runPainter_.end();
    if (handle_ != nullptr && IsWindow(handle_)) {
        DestroyWindow(handle_);
    }
    if (toolTips_ != nullptr && IsWindow(toolTips_)) {
        DestroyWindow(toolTips_);
    }
    for (HIMAGELIST pictures : { startPictures_, exitPictures_ }) {
        if (pictures != nullptr) {
            ImageList_Destroy(pictures);
        }
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::show(int how)
{
    focusBeforeDeactivation_ = btnStart;
    ShowWindow(handle_, how);
    UpdateWindow(handle_);
    SetForegroundWindow(handle_);
}

LRESULT CALLBACK TfrmMain::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *created = reinterpret_cast<CREATESTRUCTW *>(lParam);
        auto *self = static_cast<TfrmMain *>(created->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<TfrmMain *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->onMessage(message, wParam, lParam);
}

LRESULT TfrmMain::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case window_ids::TickMessage:
        if (Timer1 && Timer1->takeTick(wParam)) {
            RunHandler([this] { Timer1Timer(); });
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == window_ids::Start && HIWORD(wParam) == BN_CLICKED) {
            doubleClick_.startClicked();
            RunHandler([this] { btnStartClick(); });
        } else if (LOWORD(wParam) == window_ids::Exit && HIWORD(wParam) == BN_CLICKED) {
            RunHandler([this] { btnExitClick(); });
        } else if (LOWORD(wParam) == IDOK) {
            pressFocusedButton();
        } else if (LOWORD(wParam) == IDCANCEL) {
            // Escape, as the dialog manager reports it: the panel comes back as on a click.
            RunHandler([this] { FormClick(); });
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            RunHandler([this] { FormClick(); });
            return 0;
        }
        break;
    // The panel is a window of its own and takes its own clicks: here only the guide is in the way.
    case WM_LBUTTONDOWN: {
        const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        const DWORD screenAt = GetMessagePos();
        if (doubleClick_.surfacePressBelongsToStart(GET_X_LPARAM(screenAt), GET_Y_LPARAM(screenAt),
                static_cast<DWORD>(GetMessageTime()))) {
            return 0;
        }
        if (surfaceClick_.pressed(onGuide(at))) {
            SetCapture(handle_);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT client;
        GetClientRect(handle_, &client);
        const bool click = surfaceClick_.released(PtInRect(&client, at) != FALSE, onGuide(at));
        if (GetCapture() == handle_) {
            ReleaseCapture();
        }
        if (click) {
            RunHandler([this] { FormClick(); });
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        surfaceClick_.cancelled();
        return 0;
    case WM_TIMER:
        if (wParam == window_ids::HoldTimer) {
            hold_.wakeTimerFired();
        } else if (wParam == window_ids::RingTimer) {
            KillTimer(handle_, window_ids::RingTimer);
            updateHoldRing();
        } else if (wParam == window_ids::FrameTimer) {
            frames_.wakeTimerFired();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    // Moving, sizing and the window menu run modal loops of their own.
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        if (Timer1) {
            Timer1->enterModalLoop();
        }
        break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        if (Timer1) {
            Timer1->leaveModalLoop();
        }
        break;
    case WM_ACTIVATE:
        activated(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_DPICHANGED: {
        readScreenSize();
        applyScale(HIWORD(wParam));
        if (runMode_) {
            coverPrimaryMonitor();
        } else {
            const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
            SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                suggested->right - suggested->left, suggested->bottom - suggested->top,
                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(handle_, nullptr, TRUE);
        return 0;
    }
    case WM_DISPLAYCHANGE:
        readFrameRate();
        [[fallthrough]];
    case WM_SETTINGCHANGE:
        readScreenSize();
        if (runMode_) {
            coverPrimaryMonitor();
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            SaveAtSessionEnd(speedPosition());
        }
        return 0;
    case WM_CLOSE:
        if (FormClose()) {
            DestroyWindow(handle_);
        }
        return 0;
    case WM_DESTROY:
        runPainter_.end();
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

// Enter, as the dialog manager reports it (Return and keypad Enter alike): the focused button
// is pressed, as Space presses it. On any other control Enter does nothing.
void TfrmMain::pressFocusedButton()
{
    HWND focus = GetFocus();
    if ((focus == btnStart || focus == btnExit) && IsWindowVisible(focus)
        && IsWindowEnabled(focus)) {
        onMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
            reinterpret_cast<LPARAM>(focus));
    }
}

void TfrmMain::activated(bool active)
{
    if (!active) {
        HWND focus = GetFocus();
        if (focus != nullptr && (focus == handle_ || IsChild(handle_, focus))) {
            focusBeforeDeactivation_ = focus;
        }
        return;
    }
    HWND target = focusBeforeDeactivation_;
    if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target)) {
        target = handle_;
    }
    SetFocus(target);
}

bool TfrmMain::filterInput(const MSG &message, LPARAM extraInfo)
{
    const bool drop = DropTouchInput(message, extraInfo, touchGuard(), milliseconds());
    if (!drop && message.hwnd == btnStart
        && (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK)) {
        // Asked at every press: the user may change them while the program runs.
        doubleClick_.setSystem({ static_cast<std::int64_t>(GetDoubleClickTime()),
            GetSystemMetrics(SM_CXDOUBLECLK) / 2, GetSystemMetrics(SM_CYDOUBLECLK) / 2 });
        doubleClick_.startPressed(message.pt.x, message.pt.y, message.time);
    }
    if (IsPointerMessage(message.message)) {
        hold_.touchesChanged();
        updateHoldRing();
    }
    return drop;
}

RECT TfrmMain::guideRect() const
{
    return { guidePosition_.x, guidePosition_.y, guidePosition_.x + guideSize_.width,
        guidePosition_.y + guideSize_.height };
}

bool TfrmMain::onGuide(POINT point) const
{
    const RECT guide = guideRect();
    return PtInRect(&guide, point) != FALSE;
}

void TfrmMain::paint()
{
    // What this paint erases of the guide's last picture, before BeginPaint empties the region.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    const bool readUpdate = GetUpdateRgn(handle_, update, FALSE) != ERROR;
    const bool erasesAll = readUpdate && WholeIn(paintedGuide_, update);
    const bool erasesRing = readUpdate && WholeIn(paintedRing_, update);
    DeleteObject(update);

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle_, &paint);
    FillRect(dc, &paint.rcPaint,
        runMode_ ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                 : GetSysColorBrush(COLOR_BTNFACE));
    const RECT guide = guideRect();
    RECT overlap;
    const bool drawn = IntersectRect(&overlap, &guide, &paint.rcPaint) != FALSE;
    if (drawn) {
        PaintGuide(dc, guide, scale_.apply(layout::GuidePenWidth),
            scale_.apply(layout::GuideHatchSpacing), scale_.apply(1));
    }
    const RECT ring = holdRingRect();
    const bool ringDrawn = holdRing_ && IntersectRect(&overlap, &ring, &paint.rcPaint) != FALSE;
    if (ringDrawn) {
        PaintHoldRing(dc, holdRing_->x, holdRing_->y, scale_.apply(HoldRing::OuterRadius),
            scale_.apply(HoldRing::Thickness), holdRing_->filled, HoldRing::Steps);
    }
    EndPaint(handle_, &paint);
    // Where any picture of the guide may now be on the screen, so that the next step erases it.
    paintedGuide_ = GuideLeftOnScreen(paintedGuide_, erasesAll, drawn ? guide : RECT {});
    paintedRing_ = GuideLeftOnScreen(paintedRing_, erasesRing, ringDrawn ? ring : RECT {});
}

std::int64_t TfrmMain::nanoseconds() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const std::int64_t frequency = counterFrequency_.QuadPart > 0 ? counterFrequency_.QuadPart : 1;
    return now.QuadPart / frequency * 1'000'000'000
        + now.QuadPart % frequency * 1'000'000'000 / frequency;
}

std::int64_t TfrmMain::milliseconds()
{
    return static_cast<std::int64_t>(GetTickCount64());
}

// Steps may come far more often than the display shows frames: the guide's place is painted in
// at most one step of each frame, and the steps in between only move it.
void TfrmMain::guideMoved()
{
    if (frames_.mayPaintNow()) {
        paintGuideNow();
    }
}

void TfrmMain::paintGuideNow()
{
    const RECT guide = guideRect();
    if (moveGuidePicture(guide)) {
        return;
    }
    // Only the old place and the new one; the paint records where it drew.
    InvalidateRect(handle_, &paintedGuide_, FALSE);
    InvalidateRect(handle_, &guide, FALSE);
    UpdateWindow(handle_);
}

bool TfrmMain::moveGuidePicture(const RECT &guide)
{
    // The hold's ring may lie over the guide: then the paint draws both.
    if (!runPainter_.active() || holdRing_ || !IsRectEmpty(&paintedRing_)) {
        return false;
    }
    runPainter_.prepare(SIZE { guideSize_.width, guideSize_.height },
        scale_.apply(layout::GuidePenWidth), scale_.apply(layout::GuideHatchSpacing),
        scale_.apply(1));
    runPainter_.move(paintedGuide_, guide);
    // The old place is black now, wherever the window was shown; a part of it that was covered
    // is painted whole when it shows again.
    paintedGuide_ = guide;
    return true;
}

void TfrmMain::setPanelVisible(bool visible)
{
    ShowWindow(Panel1, visible ? SW_SHOW : SW_HIDE);
    // Hidden controls must get no keys: the window itself takes the focus from them.
    HWND focus = GetFocus();
    if (!visible && focus != nullptr && (focus == Panel1 || IsChild(Panel1, focus))) {
        SetFocus(handle_);
    }
}

void TfrmMain::enterRunMode()
{
    runMode_ = true;
    SetWindowTextW(handle_, L"");
    if (IsZoomed(handle_) || IsIconic(handle_)) {
        ShowWindow(handle_, SW_RESTORE);
    }
    const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    SetWindowLongPtrW(handle_, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    readScreenSize();
    coverPrimaryMonitor();
    InvalidateRect(handle_, nullptr, TRUE);
    runPainter_.begin(handle_);
}

MONITORINFO TfrmMain::primaryMonitor()
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &info);
    return info;
}

void TfrmMain::readFrameRate()
{
    HDC screen = GetDC(nullptr);
    const int refresh = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    // 0 and 1 stand for the hardware's default rate.
    if (refresh > 1) {
        frames_.setPeriod(1'000'000'000 / refresh);
    }
}

// The whole primary monitor, task bar included, the shell's way: a frameless window that covers
// it, in front but not topmost, so that the task bar steps back while it is the foreground
// window and any window brought forward shows above it.
void TfrmMain::coverPrimaryMonitor()
{
    const RECT screen = primaryMonitor().rcMonitor;
    SetWindowPos(handle_, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
        screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    MarkFullScreen(handle_, true);
}

void TfrmMain::hideGuidance()
{
    ShowWindow(MemoGuidance, SW_HIDE);
}

// The guide walks in lengths at 96 pixels per inch, as on every platform: 5 of them a step, the
// guide's designed size, the screen's size in them. Only where it is placed is it scaled.
void TfrmMain::placeGuide(int left, int top)
{
    guidePosition_ = { scale_.apply(left), scale_.apply(top) };
    guideMoved();
}

layout::Size TfrmMain::guideSize() const
{
    return { layout::TPaper.width, layout::TPaper.height };
}

layout::Size TfrmMain::screenSize() const
{
    return scale_.unitsIn(screenPixels_);
}

// Read when the display or its settings change, as they may in the middle of a run, and not at
// every tick.
void TfrmMain::readScreenSize()
{
    screenPixels_ = { GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
}

void TfrmMain::guideStepped(bool runEnded)
{
    frames_.stepped(runEnded);
    if (runEnded) {
        runPainter_.end();
    }
}

int TfrmMain::speedPosition() const
{
    return static_cast<int>(SendMessageW(tbSpeed, TBM_GETPOS, 0, 0));
}

void TfrmMain::setSpeedPosition(int position)
{
    const int clamped = std::clamp(position, layout::SpeedMinimum, layout::SpeedMaximum);
    SendMessageW(tbSpeed, TBM_SETPOS, TRUE, clamped);
    speedMayHaveChanged();
}

// The track bar reports every movement of its thumb; tbSpeedChange is for changes only.
void TfrmMain::speedMayHaveChanged()
{
    const int position = speedPosition();
    if (position != reportedSpeed_) {
        reportedSpeed_ = position;
        RunHandler([this] { tbSpeedChange(); });
    }
}

RunTimerBase &TfrmMain::runTimer()
{
    return *Timer1;
}

void TfrmMain::showError(const std::string &text)
{
    const std::wstring message = Wide(text);
    const std::wstring caption = Wide(ApplicationTitle);
    HWND owner = handle_ != nullptr && IsWindowVisible(handle_) ? handle_ : nullptr;
    // The box runs a message loop of its own: the run's ticks come as messages meanwhile.
    if (Timer1) {
        const RunTimer::ModalLoop modal(*Timer1);
        MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
    } else {
        MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
    }
}

void TfrmMain::requestClose()
{
    SendMessageW(handle_, WM_CLOSE, 0, 0);
}
