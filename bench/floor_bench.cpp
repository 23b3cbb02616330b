// How far the program's run is from the floor: the CPU a tick and a painted frame cost the
// program and the X server, beside two references measured in the same rounds:
//
//   timer only  the program's own tick source stepping the stepper, drawing nothing
//   floor       floor_window: the guide moved with xcb alone, a pixmap copied and the strip it
//               uncovers filled, paced to the display as the program paces
//   wexmoor     the real main window in a run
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

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <functional>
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

Sample floorWindow(const QString &program, int speed, int maxTicks, qint64 frameNanoseconds)
{
    QProcess floor;
    floor.start(program,
        { QString::number(speed), QString::number(maxTicks == 1 << 30 ? 0 : maxTicks),
            QString::number(frameNanoseconds) });
    Sample sample;
    if (!floor.waitForFinished(120'000) || floor.exitCode() != 0) {
        std::fprintf(stderr, "floor_bench: %s failed\n", qPrintable(program));
        return sample;
    }
    std::sscanf(floor.readAllStandardOutput().constData(), "%d %d %lf %lf %lf", &sample.ticks,
        &sample.frames, &sample.program, &sample.xServer, &sample.seconds);
    return sample;
}

Sample wexmoor(int speed, int maxTicks)
{
    auto window = windowInRun(speed);
    window->Timer1->setEnabled(false);
    settle();
    PaintMeter meter(window.get(), window->TPaper);
    window->btnStartClick();
    Sample sample = measure([&](Sample &sample) {
        QObject::connect(window->Timer1, &RunTimer::timeout, window.get(), [&] { ++sample.ticks; });
        runEventLoopUntil(
            window->Timer1, [&] { return !window->Timer1->enabled() || sample.ticks >= maxTicks; });
        // The last move's frame, if it is still to be painted.
        QCoreApplication::sendPostedEvents();
    });
    sample.frames = meter.windowPaints;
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
    const std::vector<std::pair<const char *, std::function<Sample()>>> subjects {
        { "timer only", [&] { return timerOnly(speed, maxTicks); } },
        { "floor (xcb copy and fill)",
            [&] { return floorWindow(floorProgram, speed, maxTicks, frame); } },
        { "wexmoor", [&] { return wexmoor(speed, maxTicks); } },
    };
    std::vector<std::vector<Sample>> samples(subjects.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            const std::size_t s = (round + i) % subjects.size();
            samples[s].push_back(subjects[s].second());
        }
    }

    std::printf("speed %d, %s: CPU in us, median (min-max) of %d rounds\n", speed,
        maxTicks == 1 << 30 ? "a whole run" : qPrintable(QString("%1 ticks").arg(maxTicks)),
        rounds);
    std::printf("  %-26s %5s %6s  %-20s %-20s %-20s %-22s\n", "", "ticks", "frames",
        "per tick: program", "X server", "together", "per frame: together");
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        const std::vector<Sample> &runs = samples[s];
        const Figure frames = figureOf(runs, [](const Sample &x) { return double(x.frames); });
        std::printf("  %-26s %5.0f %6.0f  %-20s %-20s %-20s %-22s\n", subjects[s].first,
            figureOf(runs, [](const Sample &x) { return double(x.ticks); }).median, frames.median,
            microseconds(figureOf(runs, [](const Sample &x) { return x.program / x.ticks; }))
                .c_str(),
            microseconds(figureOf(runs, [](const Sample &x) { return x.xServer / x.ticks; }))
                .c_str(),
            microseconds(figureOf(runs, std::mem_fn(&Sample::perTick))).c_str(),
            frames.median > 0 ? microseconds(figureOf(runs, std::mem_fn(&Sample::perFrame))).c_str()
                              : "-");
    }
    const std::vector<Sample> &timer = samples[0], &floor = samples[1], &ours = samples[2];
    printRatio("wexmoor / timer only, per tick", ours, timer, &Sample::perTick);
    printRatio("wexmoor / floor, per tick", ours, floor, &Sample::perTick);
    printRatio("wexmoor / floor, per frame", ours, floor, &Sample::perFrame);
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
    compare(floorProgram, 1, 1 << 30, rounds);
    compare(floorProgram, 100, 100, rounds);
    return 0;
}
