// Measures the Windows program's main window in a run, under wine or on Windows: how closely its
// ticks keep the speed setting, beside SetTimer driving the same window, and what a whole run
// at speed 1 costs in CPU.
//
// The program's loop waits on the run timer itself; "posted" is the helper thread posting a
// message for each expiration, as while a modal loop runs. The references are a bare
// high-resolution waitable timer, for tick timing, and the floor: a bare waitable-timer loop
// that moves the same picture with BitBlt, painting once a frame as the window does.
//
//   win_tick_bench [SAMPLES [PART]]
//
// PART is "fidelity" or "cost" for one half alone, or "run" or "floor" for one whole run at
// speed 1 of the program or of the floor and nothing else, to profile (WINEDEBUG=+server).
// Set WEXMOOR_BENCH_WINESERVER_PID to the wine server's Linux pid to count its CPU time too.
#include "guide_motion.h"
#include "guide_paint.h"
#include "layout.h"
#include "main.h"
#include "message_loop.h"
#include "run_timer.h"
#include "statistics.h"
#include "window_ids.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>
#include <shellapi.h>

namespace
{

std::int64_t nowNanoseconds()
{
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1'000'000'000
        + now.QuadPart % frequency * 1'000'000'000 / frequency;
}

// This process's Linux pid under wine, or empty: the one process whose name is this program's
// file name, as wine names it (cut to 15 characters). Files under Z:\\proc are opened by the
// wine server, so that "self" there is the server, not this process.
std::wstring linuxPid()
{
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring name(module);
    name = name.substr(name.find_last_of(L"\\/") + 1).substr(0, 15);
    std::wstring pid;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return pid;
    }
    int matches = 0;
    do {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') {
            continue;
        }
        const std::wstring path = std::wstring(L"Z:\\proc\\") + found.cFileName + L"\\comm";
        std::ifstream comm(path.c_str());
        std::string line;
        std::getline(comm, line);
        if (!line.empty() && std::wstring(line.begin(), line.end()) == name) {
            pid = found.cFileName;
            ++matches;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return matches == 1 ? pid : std::wstring();
}

// This process's CPU time: under wine the sum over its Linux threads' schedstat, to the
// nanosecond, where GetProcessTimes counts in ticks of the Linux clock (10 ms a tick, as much as
// a whole short run costs); elsewhere GetProcessTimes.
double linuxThreadsCpuSeconds()
{
    static const std::wstring pid = linuxPid();
    if (pid.empty()) {
        return -1;
    }
    const std::wstring tasks = L"Z:\\proc\\" + pid + L"\\task\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((tasks + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return -1;
    }
    double nanoseconds = 0;
    int threads = 0;
    do {
        if (found.cFileName[0] == L'.') {
            continue;
        }
        const std::wstring path = tasks + found.cFileName + L"\\schedstat";
        std::ifstream schedstat(path.c_str());
        double thread = 0;
        if (schedstat >> thread) {
            nanoseconds += thread;
            ++threads;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return threads > 0 ? nanoseconds / 1e9 : -1;
}

double processCpuSeconds()
{
    const double fromLinux = linuxThreadsCpuSeconds();
    if (fromLinux >= 0) {
        return fromLinux;
    }
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME &t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
}

// The wine server's CPU time, from Linux's /proc through wine's Z: drive; 0 when not known.
double wineServerCpuSeconds()
{
    const char *pid = std::getenv("WEXMOOR_BENCH_WINESERVER_PID");
    if (pid == nullptr) {
        return 0;
    }
    std::ifstream schedstat(std::string("Z:\\proc\\") + pid + "\\schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

// The two ratios that have targets, once measured; 0 until then.
double tickMeanRatio = 0;
double cpuPerTickRatio = 0;

using bench::Fidelity;
using bench::median;
using bench::summarise;
using bench::warmUpTicks;

void setSpeed(TfrmMain &window, int speed)
{
    // As a drag of the thumb reports it.
    SendMessageW(window.tbSpeed, TBM_SETPOS, TRUE, speed);
    SendMessageW(window.Panel1, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, speed),
        reinterpret_cast<LPARAM>(window.tbSpeed));
}

// Runs the message loop, as the program does, until done() holds; onMessage sees each message
// before it is dispatched.
void runLoop(TfrmMain &window, const std::function<void(const MSG &)> &onMessage,
    const std::function<void()> &afterDispatch, const std::function<bool()> &done)
{
    MSG message;
    while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        onMessage(message);
        if (!window.filterInput(message, GetMessageExtraInfo())
            && !IsDialogMessageW(window.handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        afterDispatch();
    }
}

// Ticks of the window's own timer, timed as they reach the window's thread; a run that ends is
// started again.
std::vector<std::int64_t> ticksOfRunTimer(
    TfrmMain &window, int speed, std::size_t ticks, bool posted)
{
    setSpeed(window, speed);
    window.RunHandler([&] { window.btnStartClick(); });
    std::vector<std::int64_t> at;
    if (!posted) {
        MessageLoopHooks hooks;
        hooks.onTick = [&] { at.push_back(nowNanoseconds()); };
        hooks.afterEach = [&] {
            if (!window.Timer1->enabled()) {
                window.RunHandler([&] { window.btnStartClick(); });
            }
        };
        hooks.done = [&] { return at.size() > warmUpTicks + ticks; };
        RunMessageLoop(window, hooks);
        window.Timer1->setEnabled(false);
        return at;
    }
    // As a modal loop: the helper thread posts each tick.
    const RunTimer::ModalLoop modal(*window.Timer1);
    runLoop(
        window,
        [&](const MSG &message) {
            if (message.message == window_ids::TickMessage) {
                at.push_back(nowNanoseconds());
            }
        },
        [&] {
            if (!window.Timer1->enabled()) {
                window.RunHandler([&] { window.btnStartClick(); });
            }
        },
        [&] { return at.size() > warmUpTicks + ticks; });
    window.Timer1->setEnabled(false);
    return at;
}

// The same window stepped by SetTimer, as a plain message-based timer would.
std::vector<std::int64_t> ticksOfSetTimer(TfrmMain &window, int speed, std::size_t ticks)
{
    setSpeed(window, speed);
    window.RunHandler([&] { window.btnStartClick(); });
    window.Timer1->setEnabled(false);
    const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(speed), nullptr);
    std::vector<std::int64_t> at;
    runLoop(
        window,
        [&](const MSG &message) {
            if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer) {
                at.push_back(nowNanoseconds());
                window.RunHandler([&] { window.Timer1Timer(); });
                if (GuideMotion.GuideLeft == 0 && GuideMotion.GuideTop == 0) {
                    GuideMotion.StartRun();
                }
            }
        },
        [] {}, [&] { return at.size() > warmUpTicks + ticks; });
    KillTimer(nullptr, timer);
    return at;
}

HANDLE makeFineTimer()
{
    constexpr DWORD highResolution = 0x00000002;
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS);
    return timer != nullptr ? timer : CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

// A bare loop on a high-resolution waitable timer, with the messages, doing nothing a tick.
std::vector<std::int64_t> ticksOfBareTimer(int speed, std::size_t ticks)
{
    HANDLE timer = makeFineTimer();
    LARGE_INTEGER due;
    due.QuadPart = -10'000LL * speed;
    SetWaitableTimer(timer, &due, speed, nullptr, nullptr, FALSE);
    std::vector<std::int64_t> at;
    while (at.size() <= warmUpTicks + ticks) {
        if (MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
            == WAIT_OBJECT_0) {
            at.push_back(nowNanoseconds());
        } else {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        }
    }
    CloseHandle(timer);
    return at;
}

void fidelity(TfrmMain &window, int samples)
{
    std::printf("Tick fidelity, medians of %d samples; ticks timed as they reach the window's "
                "thread\n",
        samples);
    std::printf("%6s %6s | %-30s | %-30s | %-30s | %-30s\n", "speed", "ticks",
        "run timer: mean/set p50 p99", "posted: mean/set p50 p99", "bare timer: mean/set p50 p99",
        "SetTimer: mean/set p50 p99");
    for (const int speed : { 1, 16, 100 }) {
        const std::size_t ticks = speed == 1 ? 500 : speed == 16 ? 150 : 30;
        std::vector<double> columns[4][3];
        double ratio = 0;
        for (int sample = 0; sample < samples; ++sample) {
            const Fidelity f[4] = {
                summarise(ticksOfRunTimer(window, speed, ticks, false), speed),
                summarise(ticksOfRunTimer(window, speed, ticks, true), speed),
                summarise(ticksOfBareTimer(speed, ticks), speed),
                summarise(ticksOfSetTimer(window, speed, ticks), speed),
            };
            for (int c = 0; c < 4; ++c) {
                columns[c][0].push_back(f[c].meanRatio);
                columns[c][1].push_back(f[c].p50);
                columns[c][2].push_back(f[c].p99);
            }
        }
        std::printf("%6d %6zu", speed, ticks);
        for (auto &column : columns) {
            std::printf(" | %8.4f %8.3fms %8.3fms", median(column[0]), median(column[1]),
                median(column[2]));
        }
        std::printf("\n");
        if (speed == 1) {
            ratio = median(columns[0][0]) / median(columns[2][0]);
            tickMeanRatio = ratio;
            std::printf("  speed 1: run timer's tick mean %.4f x a bare waitable timer's (posted "
                        "%.4f x; target within 3%%)\n",
                ratio, median(columns[1][0]) / median(columns[2][0]));
        }
        std::fflush(stdout);
    }
}

// The display's rate as the window reads it; 60 where the hardware's default is all it says.
int displayRate()
{
    HDC screen = GetDC(nullptr);
    const int refresh = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    return refresh > 1 ? refresh : 60;
}

struct RunCost {
    double wall = 0, ticks = 0, program = 0, server = 0;
};

// The floor: the same stepper, screen and picture, the guide held in a memory bitmap and put
// at its new place with one BitBlt once a frame, the strip it uncovered filled black.
RunCost floorRun(int frameRate)
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT screen = monitor.rcMonitor;
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    const HDC screenDc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screenDc, LOGPIXELSX);
    ReleaseDC(nullptr, screenDc);
    const auto scaled = [dpi](int units) { return MulDiv(units, dpi, 96); };
    const int guideWidth = scaled(layout::TPaper.width),
              guideHeight = scaled(layout::TPaper.height);

    WNDCLASSW type {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    type.lpszClassName = L"WexmoorFloorWindow";
    RegisterClassW(&type);
    HWND surface
        = CreateWindowExW(WS_EX_TOPMOST, type.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE,
            screen.left, screen.top, width, height, nullptr, nullptr, type.hInstance, nullptr);
    UpdateWindow(surface);
    HDC dc = GetDC(surface);
    HDC pictureDc = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, guideWidth, guideHeight);
    HGDIOBJ kept = SelectObject(pictureDc, picture);
    const RECT whole { 0, 0, guideWidth, guideHeight };
    FillRect(pictureDc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    PaintGuide(pictureDc, whole, scaled(layout::GuidePenWidth), scaled(layout::GuideHatchSpacing),
        scaled(1));

    TGuideMotion motion;
    motion.StartRun();
    HANDLE timer = makeFineTimer();
    LARGE_INTEGER due;
    due.QuadPart = -10'000LL;
    const std::int64_t frame = 1'000'000'000LL / std::max(1, frameRate);
    std::int64_t nextFrame = 0;
    RECT shown {};
    RunCost cost;
    const std::int64_t start = nowNanoseconds();
    const double cpu0 = processCpuSeconds(), server0 = wineServerCpuSeconds();
    SetWaitableTimer(timer, &due, 1, nullptr, nullptr, FALSE);
    for (bool ended = false; !ended;) {
        if (MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
            != WAIT_OBJECT_0) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            continue;
        }
        ++cost.ticks;
        const TGuideTick step = motion.Tick(width, height, guideWidth, guideHeight);
        ended = step.ended;
        const std::int64_t now = nowNanoseconds();
        if (ended || now < nextFrame) {
            continue;
        }
        nextFrame = now + frame;
        const RECT place { step.left, step.top, step.left + guideWidth, step.top + guideHeight };
        BitBlt(dc, place.left, place.top, guideWidth, guideHeight, pictureDc, 0, 0, SRCCOPY);
        RECT uncovered;
        if (SubtractRect(&uncovered, &shown, &place)) {
            FillRect(dc, &uncovered, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        shown = place;
    }
    GdiFlush();
    cost.wall = (nowNanoseconds() - start) / 1e9;
    cost.program = processCpuSeconds() - cpu0;
    cost.server = wineServerCpuSeconds() - server0;
    CancelWaitableTimer(timer);
    CloseHandle(timer);
    SelectObject(pictureDc, kept);
    DeleteObject(picture);
    DeleteDC(pictureDc);
    ReleaseDC(surface, dc);
    DestroyWindow(surface);
    return cost;
}

RunCost programRun(TfrmMain &window, bool posted)
{
    setSpeed(window, 1);
    RunCost cost;
    const std::int64_t start = nowNanoseconds();
    const double cpu0 = processCpuSeconds(), server0 = wineServerCpuSeconds();
    window.RunHandler([&] { window.btnStartClick(); });
    if (posted) {
        const RunTimer::ModalLoop modal(*window.Timer1);
        runLoop(
            window,
            [&](const MSG &message) { cost.ticks += message.message == window_ids::TickMessage; },
            [] {}, [&] { return !window.Timer1->enabled(); });
    } else {
        MessageLoopHooks hooks;
        hooks.onTick = [&] { ++cost.ticks; };
        hooks.done = [&] { return !window.Timer1->enabled(); };
        RunMessageLoop(window, hooks);
    }
    cost.wall = (nowNanoseconds() - start) / 1e9;
    cost.program = processCpuSeconds() - cpu0;
    cost.server = wineServerCpuSeconds() - server0;
    return cost;
}

// Whole runs at speed 1, from Start to the run's end, the program's loop, the posted ticks and
// the floor in turn.
void costOfRuns(TfrmMain &window, int samples)
{
    const char *names[3] = { "run timer", "posted", "floor" };
    std::vector<double> seconds[3], ticksPerRun[3], programShare[3], serverShare[3],
        programPerTick[3], serverPerTick[3], perTick[3];
    for (int sample = 0; sample < samples; ++sample) {
        for (int kind = 0; kind < 3; ++kind) {
            const RunCost cost
                = kind == 2 ? floorRun(displayRate()) : programRun(window, kind == 1);
            seconds[kind].push_back(cost.wall);
            ticksPerRun[kind].push_back(cost.ticks);
            programShare[kind].push_back(cost.program / cost.wall * 100);
            serverShare[kind].push_back(cost.server / cost.wall * 100);
            programPerTick[kind].push_back(cost.program / cost.ticks * 1e6);
            serverPerTick[kind].push_back(cost.server / cost.ticks * 1e6);
            perTick[kind].push_back((cost.program + cost.server) / cost.ticks * 1e6);
        }
    }
    std::printf("Whole runs at speed 1, medians of %d, taken in turn%s\n", samples,
        std::getenv("WEXMOOR_BENCH_WINESERVER_PID") ? "" : " (wine server not measured)");
    for (int kind = 0; kind < 3; ++kind) {
        std::printf("  %-9s: %.0f ticks in %.3f s; core: program %.1f%%, wine server %.1f%%; "
                    "CPU per tick: program %.1f us + wine server %.1f us = %.1f us\n",
            names[kind], median(ticksPerRun[kind]), median(seconds[kind]),
            median(programShare[kind]), median(serverShare[kind]), median(programPerTick[kind]),
            median(serverPerTick[kind]), median(perTick[kind]));
    }
    cpuPerTickRatio = median(perTick[0]) / median(perTick[2]);
    std::printf("  CPU per tick against the floor (program + wine server): run timer %.2f x, "
                "posted %.2f x (target at most 1.5 x)\n",
        median(perTick[0]) / median(perTick[2]), median(perTick[1]) / median(perTick[2]));
    std::fflush(stdout);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int arguments = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &arguments);
    const int samples = arguments > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    const std::wstring part = arguments > 2 ? argv[2] : L"";
    LocalFree(argv);

    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);
    TfrmMain window(instance);
    window.show(SW_SHOWNORMAL);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &monitor);
    std::printf("Screen %ldx%ld\n", monitor.rcMonitor.right - monitor.rcMonitor.left,
        monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    if (part == L"run" || part == L"floor") {
        const RunCost cost = part == L"run" ? programRun(window, false) : floorRun(displayRate());
        std::printf("One run: %.0f ticks, CPU per tick: program %.1f us + wine server %.1f us\n",
            cost.ticks, cost.program / cost.ticks * 1e6, cost.server / cost.ticks * 1e6);
        return 0;
    }
    if (part.empty() || part == L"fidelity") {
        fidelity(window, samples);
    }
    if (part.empty() || part == L"cost") {
        costOfRuns(window, samples);
    }
    if (tickMeanRatio > 0 && cpuPerTickRatio > 0) {
        const auto verdict
            = [](double ratio, double target) { return ratio <= target ? "within" : "NOT within"; };
        std::printf("Targets: tick mean %.4f x the bare timer's, %s 1.03 x; CPU per tick %.2f x "
                    "the floor's, %s 1.5 x\n",
            tickMeanRatio, verdict(tickMeanRatio, 1.03), cpuPerTickRatio,
            verdict(cpuPerTickRatio, 1.5));
    }
    // Closed without saving: nothing of the bench is to be kept.
    return 0;
}
