// How far the program's run is from the floor: the CPU a tick and a painted frame cost the
// program and the X server, beside two references measured in the same rounds:
//
//   bare timerfd loop  floor_window's own timerfd and poll stepping the stepper, drawing nothing
//   timer only         the program's own tick source in Qt's event loop, drawing nothing
//   floor              floor_window: the guide moved with xcb alone, a pixmap copied and the
//                      strip it uncovers filled, paced to the display as the program paces
//   wexmoor, Qt paints the real main window in a run with the X server's run painter switched
//                      off: Qt paints the surface and the guide through its backing store (the
//                      path of Wayland and offscreen)
//   wexmoor            the real main window in a run as it is shipped
//
// Whole runs are measured from the click on Start, so they include entering run mode; that
// entry is also measured on its own, with the shared memory the run holds, beside the floor's
// entry: floor_window turning a window of the program's size at rest into the black surface
// with the guide in its corner, the least a Start costs. The scale is the
// process's own (QT_SCALE_FACTOR); the floor draws at the same scale.
//
//   floor_bench FLOOR_WINDOW [ROUNDS]
//
// Each round measures every subject once, in an order that turns from round to round, so that
// the machine's noise falls on all of them alike. Set WEXMOOR_BENCH_XSERVER_PID to the X
// server's pid to count its CPU time.
#include "cpu_time.h"
#include "guide_motion.h"
#include "guide_shape.h"
#include "layout.h"
#include "main.h"
#include "run_timer.h"
#include "statistics.h"
#include "update_request_filter.h"
#include "window_run.h"
#include "x11_run_painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Sample {
    int ticks = 0;
    int frames = 0;
    double program = 0; // CPU seconds
    double xServer = 0;
    double seconds = 0;

    double sharedKb = 0; // shared memory mapped at the end of the run

    double perTick() const { return (program + xServer) / std::max(1, ticks); }
    double perFrame() const { return (program + xServer) / std::max(1, frames); }
};

// Measures `run` between two round trips to the X server.
Sample measure(const std::function<void(Sample &)> &run)
{
    Sample sample;
    syncWithDisplay();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSecondsOfThisProcess(), x0 = cpuSecondsOf(xServerPid());
    run(sample);
    syncWithDisplay();
    sample.program = cpuSecondsOfThisProcess() - cpu0;
    sample.xServer = cpuSecondsOf(xServerPid()) - x0;
    sample.seconds = wall.nsecsElapsed() / 1e9;
    return sample;
}

Sample timerOnly(int speed, int maxTicks)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    RunTimer timer;
    timer.setInterval(speed);
    TGuideMotion motion;
    motion.StartRun();
    settle();
    return measure([&](Sample &sample) {
        QObject::connect(&timer, &RunTimer::timeout, [&] {
            const TGuideTick tick = motion.Tick(
                screen.width(), screen.height(), layout::TPaper.width, layout::TPaper.height);
            ++sample.ticks;
            if (tick.ended || sample.ticks >= maxTicks) {
                timer.setEnabled(false);
            }
        });
        timer.setEnabled(true);
        runEventLoopUntil(&timer, [&] { return !timer.enabled(); });
    });
}

constexpr int wholeRun = 1 << 30;

qreal scale()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Kilobytes of shared memory this process maps that no file backs: the buffers it shares with
// the X server.
double sharedMemoryKb()
{
    std::ifstream maps("/proc/self/maps");
    double kb = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode >> name;
        if (perms.size() == 4 && perms[3] == 's'
            && (name.rfind("/memfd:", 0) == 0 || name.rfind("/SYSV", 0) == 0
                || name.rfind("/dev/shm/", 0) == 0)) {
            const auto dash = range.find('-');
            kb += double(std::stoull(range.substr(dash + 1), nullptr, 16)
                      - std::stoull(range.substr(0, dash), nullptr, 16))
                / 1024;
        }
    }
    return kb;
}

// floor_window as it is, or in one of its modes ("timer", "entry").
Sample floorWindow(const QString &program, int speed, int maxTicks, qint64 frameNanoseconds,
    const QString &mode = QString())
{
    QProcess floor;
    QStringList arguments { QString::number(speed),
        QString::number(maxTicks == wholeRun ? 0 : maxTicks), QString::number(frameNanoseconds),
        QString::number(scale()) };
    if (!mode.isEmpty()) {
        arguments << mode;
    }
    floor.start(program, arguments);
    Sample sample;
    if (!floor.waitForFinished(120'000) || floor.exitCode() != 0) {
        std::fprintf(stderr, "floor_bench: %s failed\n", qPrintable(program));
        return sample;
    }
    std::sscanf(floor.readAllStandardOutput().constData(), "%d %d %lf %lf %lf", &sample.ticks,
        &sample.frames, &sample.program, &sample.xServer, &sample.seconds);
    return sample;
}

// A main window at rest, shown, at the given speed, with the X server's run painter or not.
std::unique_ptr<TfrmMain> windowAtRest(int speed, bool serverPainter)
{
    qputenv("WEXMOOR_X11_RUN_PAINTER", serverPainter ? "1" : "0");
    auto window = std::make_unique<TfrmMain>();
    window->show();
    window->tbSpeed->setValue(speed);
    settle();
    return window;
}

int painterFrames(const TfrmMain &window)
{
    return window.runPainter() != nullptr ? window.runPainter()->frames() : 0;
}

// A whole run from the click on Start; part of one from a run begun already.
Sample wexmoor(int speed, int maxTicks, bool serverPainter)
{
    const bool whole = maxTicks == wholeRun;
    auto window = whole ? windowAtRest(speed, serverPainter) : nullptr;
    if (!whole) {
        qputenv("WEXMOOR_X11_RUN_PAINTER", serverPainter ? "1" : "0");
        window = windowInRun(speed);
        window->Timer1->setEnabled(false);
        settle();
    }
    PaintMeter meter(window.get(), window->TPaper);
    const int frames0 = painterFrames(*window);
    if (!whole) {
        window->btnStartClick();
    }
    Sample sample = measure([&](Sample &sample) {
        if (whole) {
            window->btnStartClick();
        }
        QObject::connect(window->Timer1, &RunTimer::timeout, window.get(), [&] { ++sample.ticks; });
        runEventLoopUntil(
            window->Timer1, [&] { return !window->Timer1->enabled() || sample.ticks >= maxTicks; });
        // The last move's frame, if it is still to be painted.
        QCoreApplication::sendPostedEvents();
    });
    // Frames the X server drew, or else those Qt painted.
    const bool drawnByServer = window->runPainter() != nullptr && window->runPainter()->active();
    sample.frames = drawnByServer ? painterFrames(*window) - frames0 : meter.windowPaints;
    sample.sharedKb = sharedMemoryKb();
    return sample;
}

// Entering run mode alone: the click on Start and all it makes the program and the X server do,
// with the run's ticks stopped at once.
Sample entry(int speed, bool serverPainter)
{
    auto window = windowAtRest(speed, serverPainter);
    Sample sample = measure([&](Sample &) {
        window->btnStartClick();
        window->Timer1->setEnabled(false);
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    });
    sample.ticks = 1;
    sample.sharedKb = sharedMemoryKb();
    return sample;
}

struct Figure {
    double median, low, high;
};

Figure figure(const std::vector<double> &values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return { bench::median(values), *low, *high };
}

template <typename F> Figure figureOf(const std::vector<Sample> &samples, F value)
{
    std::vector<double> values;
    for (const Sample &s : samples) {
        values.push_back(value(s));
    }
    return figure(values);
}

std::string microseconds(const Figure &f)
{
    char text[64];
    std::snprintf(
        text, sizeof text, "%6.1f (%.1f-%.1f)", f.median * 1e6, f.low * 1e6, f.high * 1e6);
    return text;
}

// The program's figure over a reference's, as the ratio of their medians, and the range of the
// ratios taken round by round.
void printRatio(const char *what, const std::vector<Sample> &ours,
    const std::vector<Sample> &theirs, double (Sample::*cost)() const)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ratios.push_back((ours[i].*cost)() / (theirs[i].*cost)());
    }
    const Figure r = figure(ratios);
    const double ofMedians
        = figureOf(ours, std::mem_fn(cost)).median / figureOf(theirs, std::mem_fn(cost)).median;
    std::printf("  %-34s %5.2fx (round by round %.2f-%.2fx)\n", what, ofMedians, r.low, r.high);
}

void compare(const QString &floorProgram, int speed, int maxTicks, int rounds)
{
    QWidget probe;
    const qint64 frame = UpdateRequestFilter(&probe).frameNanoseconds();
    const bool whole = maxTicks == wholeRun;
    // In this order in the table; measured in an order that turns from round to round.
    const std::vector<std::pair<const char *, std::function<Sample()>>> subjects {
        { "bare timerfd loop",
            [&] { return floorWindow(floorProgram, speed, maxTicks, frame, "timer"); } },
        { "timer only", [&] { return timerOnly(speed, maxTicks); } },
        { "floor (xcb copy and fill)",
            [&] { return floorWindow(floorProgram, speed, maxTicks, frame); } },
        { "wexmoor, Qt paints", [&] { return wexmoor(speed, maxTicks, false); } },
        { "wexmoor", [&] { return wexmoor(speed, maxTicks, true); } },
        { "entry, Qt paints", [&] { return entry(speed, false); } },
        { "entry", [&] { return entry(speed, true); } },
        { "floor's entry",
            [&] { return floorWindow(floorProgram, speed, maxTicks, frame, "entry"); } },
    };
    const std::size_t measured = whole ? subjects.size() : subjects.size() - 3;
    std::vector<std::vector<Sample>> samples(subjects.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < measured; ++i) {
            const std::size_t s = (round + i) % measured;
            samples[s].push_back(subjects[s].second());
        }
    }

    std::printf("speed %d, %s at %g%%: CPU in us, median (min-max) of %d rounds\n", speed,
        whole ? "a whole run from Start" : qPrintable(QString("%1 ticks").arg(maxTicks)),
        scale() * 100, rounds);
    std::printf("  %-26s %5s %6s  %-20s %-20s %-20s %-22s %s\n", "", "ticks", "frames",
        "per tick: program", "X server", "together", "per frame: together", "shared KB");
    for (std::size_t s = 0; s < measured; ++s) {
        const std::vector<Sample> &runs = samples[s];
        const bool isEntry = s >= 5;
        if (isEntry) {
            // The floor shares no memory with the server.
            const QString shared = s == 7
                ? QString()
                : QString::number(
                    figureOf(runs, [](const Sample &x) { return x.sharedKb; }).median, 'f', 0);
            std::printf("  %-26s %5s %6s  %-20s %-20s %-20s %-22s %s\n", subjects[s].first, "", "",
                microseconds(figureOf(runs, [](const Sample &x) { return x.program; })).c_str(),
                microseconds(figureOf(runs, [](const Sample &x) { return x.xServer; })).c_str(),
                microseconds(figureOf(runs, std::mem_fn(&Sample::perTick))).c_str(), "(each Start)",
                qPrintable(shared));
            continue;
        }
        const Figure frames = figureOf(runs, [](const Sample &x) { return double(x.frames); });
        const Figure shared = figureOf(runs, [](const Sample &x) { return x.sharedKb; });
        std::printf("  %-26s %5.0f %6.0f  %-20s %-20s %-20s %-22s %s\n", subjects[s].first,
            figureOf(runs, [](const Sample &x) { return double(x.ticks); }).median, frames.median,
            microseconds(figureOf(runs, [](const Sample &x) { return x.program / x.ticks; }))
                .c_str(),
            microseconds(figureOf(runs, [](const Sample &x) { return x.xServer / x.ticks; }))
                .c_str(),
            microseconds(figureOf(runs, std::mem_fn(&Sample::perTick))).c_str(),
            frames.median > 0 ? microseconds(figureOf(runs, std::mem_fn(&Sample::perFrame))).c_str()
                              : "-",
            s >= 3 ? qPrintable(QString::number(shared.median, 'f', 0)) : "");
    }
    const std::vector<Sample> &bare = samples[0], &timer = samples[1], &floor = samples[2],
                              &qtPaints = samples[3], &ours = samples[4];
    printRatio("timer only / bare timerfd loop", timer, bare, &Sample::perTick);
    printRatio("wexmoor, Qt paints / floor, per tick", qtPaints, floor, &Sample::perTick);
    printRatio("wexmoor / floor, per tick", ours, floor, &Sample::perTick);
    printRatio("wexmoor / floor, per frame", ours, floor, &Sample::perFrame);
    if (whole) {
        // The floor's window is made and mapped before it is measured: like for like, the run
        // less the entry measured in the same round.
        std::vector<Sample> afterEntry = ours;
        for (std::size_t i = 0; i < afterEntry.size(); ++i) {
            afterEntry[i].program -= samples[6][i].program;
            afterEntry[i].xServer -= samples[6][i].xServer;
        }
        printRatio("wexmoor less its entry / floor", afterEntry, floor, &Sample::perTick);
        // And the floor with its own entry, the least a Start costs, beside the whole run.
        std::vector<Sample> floorFromStart = floor;
        for (std::size_t i = 0; i < floorFromStart.size(); ++i) {
            floorFromStart[i].program += samples[7][i].program;
            floorFromStart[i].xServer += samples[7][i].xServer;
        }
        printRatio("wexmoor / floor, both from Start", ours, floorFromStart, &Sample::perTick);
        printRatio("entry / floor's entry", samples[6], samples[7], &Sample::perTick);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_bench FLOOR_WINDOW [ROUNDS]\n");
        return 2;
    }
    const QString floorProgram = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::printf("Distance to the floor on %s, %dx%d%s\n",
        qPrintable(QGuiApplication::platformName()), screen.width(), screen.height(),
        xServerPid() ? "" : " (X server not measured)");
    compare(floorProgram, 1, wholeRun, rounds);
    compare(floorProgram, 100, 100, rounds);
    return 0;
}
