// Measures the Windows program's main window in a run, under wine or on Windows: how closely its
// ticks keep the speed setting, beside SetTimer driving the same window, and what a whole run
// at speed 1 costs in CPU.
//
//   win_tick_bench [SAMPLES]
//
// Set WEXMOOR_BENCH_WINESERVER_PID to the wine server's Linux pid to count its CPU time too.
#include "guide_motion.h"
#include "main.h"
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

double processCpuSeconds()
{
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
std::vector<std::int64_t> ticksOfRunTimer(TfrmMain &window, int speed, std::size_t ticks)
{
    setSpeed(window, speed);
    window.RunHandler([&] { window.btnStartClick(); });
    std::vector<std::int64_t> at;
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

void fidelity(TfrmMain &window, int samples)
{
    std::printf("Tick fidelity, medians of %d samples; ticks timed as they reach the window's "
                "thread\n",
        samples);
    std::printf("%6s %6s | %-30s | %-30s\n", "speed", "ticks", "run timer: mean/set p50 p99",
        "SetTimer: mean/set p50 p99");
    for (const int speed : { 1, 16, 100 }) {
        const std::size_t ticks = speed == 1 ? 500 : speed == 16 ? 150 : 30;
        std::vector<double> ours[3], plain[3];
        for (int sample = 0; sample < samples; ++sample) {
            const Fidelity a = summarise(ticksOfRunTimer(window, speed, ticks), speed);
            const Fidelity b = summarise(ticksOfSetTimer(window, speed, ticks), speed);
            ours[0].push_back(a.meanRatio);
            ours[1].push_back(a.p50);
            ours[2].push_back(a.p99);
            plain[0].push_back(b.meanRatio);
            plain[1].push_back(b.p50);
            plain[2].push_back(b.p99);
        }
        std::printf("%6d %6zu | %8.4f %8.3fms %8.3fms | %8.4f %8.3fms %8.3fms\n", speed, ticks,
            median(ours[0]), median(ours[1]), median(ours[2]), median(plain[0]), median(plain[1]),
            median(plain[2]));
        std::fflush(stdout);
    }
}

// Whole runs at speed 1, from Start to the run's end.
void costOfRuns(TfrmMain &window, int samples)
{
    std::vector<double> seconds, ticksPerRun, programShare, serverShare, programPerTick,
        serverPerTick;
    for (int sample = 0; sample < samples; ++sample) {
        setSpeed(window, 1);
        int ticks = 0;
        const std::int64_t start = nowNanoseconds();
        const double cpu0 = processCpuSeconds(), server0 = wineServerCpuSeconds();
        window.RunHandler([&] { window.btnStartClick(); });
        runLoop(
            window,
            [&](const MSG &message) { ticks += message.message == window_ids::TickMessage; }, [] {},
            [&] { return !window.Timer1->enabled(); });
        const double wall = (nowNanoseconds() - start) / 1e9;
        const double cpu = processCpuSeconds() - cpu0, server = wineServerCpuSeconds() - server0;
        seconds.push_back(wall);
        ticksPerRun.push_back(ticks);
        programShare.push_back(cpu / wall * 100);
        serverShare.push_back(server / wall * 100);
        programPerTick.push_back(cpu / ticks * 1e6);
        serverPerTick.push_back(server / ticks * 1e6);
    }
    std::printf("Whole runs at speed 1, medians of %d: %.0f ticks in %.3f s\n", samples,
        median(ticksPerRun), median(seconds));
    std::printf("  share of a core: program %.1f%%, wine server %.1f%%%s\n", median(programShare),
        median(serverShare),
        std::getenv("WEXMOOR_BENCH_WINESERVER_PID") ? "" : " (wine server not measured)");
    std::printf("  CPU per tick: program %.1f us, wine server %.1f us\n", median(programPerTick),
        median(serverPerTick));
    std::fflush(stdout);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int arguments = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &arguments);
    const int samples = arguments > 1 ? std::max(1, _wtoi(argv[1])) : 5;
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
    fidelity(window, samples);
    costOfRuns(window, samples);
    // Closed without saving: nothing of the bench is to be kept.
    return 0;
}
