// Measures the real main window in a run: how closely its ticks keep the speed setting, beside
// Qt's own QTimer driving the same window, and what a run costs in CPU and repainting.
//
//   tick_bench fidelity [TICKS]   tick periods at speeds 1, 5, 16, 100 and 200
//   tick_bench cost [SPEED TICKS] a whole run at speed 1 and 100 ticks at speed 100 (with the
//                                 guide, then with one pixel repainted a tick), or as given
//
// Under X11, set WEXMOOR_BENCH_XSERVER_PID to the X server's pid to count its CPU time too.
#include "cpu_time.h"
#include "guide_motion.h"
#include "guide_shape.h"
#include "main.h"
#include "run_timer.h"
#include "statistics.h"
#include "window_run.h"
#include "x11_run_painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using bench::Fidelity;
using bench::summarise;
using bench::warmUpTicks;

// Ticks of the window's own timer, restarting the run whenever it ends.
std::vector<std::int64_t> ticksOfRunTimer(int speed, int ticks)
{
    auto window = windowInRun(speed);
    std::vector<std::int64_t> at;
    QElapsedTimer clock;
    clock.start();
    // Each tick is timed as it arrives, before the window's handler runs.
    QObject::disconnect(window->Timer1, &RunTimer::timeout, window.get(), nullptr);
    QObject::connect(window->Timer1, &RunTimer::timeout, window.get(), [&] {
        at.push_back(clock.nsecsElapsed());
        window->RunHandler([&] { window->Timer1Timer(); });
        if (!window->Timer1->enabled()) {
            window->btnStartClick();
        }
    });
    runEventLoopUntil(
        window->Timer1, [&] { return at.size() > warmUpTicks + static_cast<std::size_t>(ticks); });
    return at;
}

// The same window stepped by a QTimer with Qt::PreciseTimer, the reference.
std::vector<std::int64_t> ticksOfQTimer(int speed, int ticks)
{
    auto window = windowInRun(speed);
    window->Timer1->setEnabled(false);
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setInterval(speed);
    std::vector<std::int64_t> at;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&reference, &QTimer::timeout, window.get(), [&] {
        at.push_back(clock.nsecsElapsed());
        window->RunHandler([&] { window->Timer1Timer(); });
        if (GuideMotion.GuideLeft == 0 && GuideMotion.GuideTop == 0) {
            GuideMotion.StartRun();
        }
    });
    reference.start();
    QEventLoop loop;
    QObject::connect(&reference, &QTimer::timeout, &loop, [&] {
        if (at.size() > warmUpTicks + static_cast<std::size_t>(ticks)) {
            loop.quit();
        }
    });
    loop.exec();
    return at;
}

void fidelity(int ticksWanted)
{
    std::printf("Tick fidelity on %s, %dx%d\n", qPrintable(QGuiApplication::platformName()),
        QGuiApplication::primaryScreen()->geometry().width(),
        QGuiApplication::primaryScreen()->geometry().height());
    std::printf("%6s %6s | %-28s | %-28s\n", "speed", "ticks", "run timer: mean/set p50 p99",
        "QTimer Precise: mean/set p50 p99");
    for (const int speed : { 1, 5, 16, 100, 200 }) {
        const int ticks = speed >= 100 ? std::max(20, ticksWanted / (speed / 50)) : ticksWanted;
        const Fidelity ours = summarise(ticksOfRunTimer(speed, ticks), speed);
        const Fidelity qt = summarise(ticksOfQTimer(speed, ticks), speed);
        std::printf("%6d %6d | %8.4f %7.3fms %7.3fms | %8.4f %7.3fms %7.3fms\n", speed, ticks,
            ours.meanRatio, ours.p50, ours.p99, qt.meanRatio, qt.p50, qt.p99);
        std::fflush(stdout);
    }
}

// With onePixel, the guide is hidden and each tick repaints a single pixel of the window
// instead: what any frame costs, whatever is drawn in it.
void costOfRun(int speed, int maxTicks, bool onePixel = false)
{
    // One pixel repainted is Qt's painting: the X server's run painter would keep it from Qt.
    qputenv("WEXMOOR_X11_RUN_PAINTER", onePixel ? "0" : "1");
    auto window = windowInRun(speed);
    window->Timer1->setEnabled(false);
    settle();
    PaintMeter meter(window.get(), window->TPaper);
    int ticks = 0;
    double unionArea = 0;
    QRect last = window->TPaper->geometry();
    QObject::connect(window->Timer1, &RunTimer::timeout, window.get(), [&] {
        ++ticks;
        const QRect now = window->TPaper->geometry();
        unionArea += double(now.united(last).width()) * now.united(last).height();
        last = now;
    });
    window->btnStartClick();
    // Frames the X server drew, where it draws the run, or else those Qt painted.
    const X11RunPainter *painter = window->runPainter();
    const bool drawnByServer = painter != nullptr && painter->active();
    const int framesBefore = drawnByServer ? painter->frames() : 0;
    if (onePixel) {
        window->TPaper->hide();
        QObject::connect(window->Timer1, &RunTimer::timeout, window.get(),
            [&] { window->update(QRect(0, 0, 1, 1)); });
    }
    syncWithDisplay();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSecondsOfThisProcess(), x0 = cpuSecondsOf(xServerPid());
    runEventLoopUntil(
        window->Timer1, [&] { return !window->Timer1->enabled() || ticks >= maxTicks; });
    // The last move's frame, if it is still to be painted, and the X server's work on it.
    QCoreApplication::sendPostedEvents();
    syncWithDisplay();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSecondsOfThisProcess() - cpu0, x = cpuSecondsOf(xServerPid()) - x0;
    const int painted = drawnByServer ? painter->frames() - framesBefore : meter.windowPaints;
    const double frames = std::max(1, painted);
    std::printf("speed %d%s, %d ticks in %.2f s, %d frames %s (%.1f a second)\n", speed,
        onePixel ? " repainting one pixel a tick, no guide" : "", ticks, seconds, painted,
        drawnByServer ? "drawn by the X server" : "painted", painted / seconds);
    std::printf(
        "  CPU per tick:  program %.1f us, X server %.1f us\n", cpu / ticks * 1e6, x / ticks * 1e6);
    std::printf("  CPU per frame: program %.1f us, X server %.1f us, together %.1f us\n",
        cpu / frames * 1e6, x / frames * 1e6, (cpu + x) / frames * 1e6);
    std::printf("  share of a core: program %.2f%%, X server %.2f%%, together %.2f%%\n",
        cpu / seconds * 100, x / seconds * 100, (cpu + x) / seconds * 100);
    if (!drawnByServer) {
        std::printf(
            "  area repainted per tick %.0f px, union of old and new guide %.0f px (%.2fx)\n",
            meter.area / ticks, unionArea / ticks, meter.area / unionArea);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fidelity");
    if (mode == QStringLiteral("fidelity")) {
        fidelity(argc > 2 ? std::atoi(argv[2]) : 300);
    } else if (mode == QStringLiteral("cost")) {
        std::printf("Cost of a run on %s, %dx%d%s\n", qPrintable(QGuiApplication::platformName()),
            QGuiApplication::primaryScreen()->geometry().width(),
            QGuiApplication::primaryScreen()->geometry().height(),
            xServerPid() ? "" : " (X server not measured)");
        if (argc > 3) {
            costOfRun(std::atoi(argv[2]), std::atoi(argv[3]));
        } else {
            costOfRun(1, 1 << 30);
            costOfRun(100, 100);
            costOfRun(100, 100, true);
        }
    } else {
        std::fprintf(stderr, "usage: tick_bench fidelity [TICKS] | cost\n");
        return 2;
    }
    return 0;
}
