// The cheapest way found to move the guide: a plain X window, the guide's picture held in a
// pixmap on the X server, copied to its new place and the strip it uncovers filled black. Steps
// come from the same stepper and a timerfd, and frames are paced by the program's own frame
// pacer: at most one in each slot of a grid of display frames, on the first step in a new slot.
//
//   floor_window SPEED TICKS FRAME_NANOSECONDS [SCALE [timer|entry]]
//
// TICKS 0 means a whole run. At a SCALE other than 1 the guide steps in units of the scaled
// screen and is drawn that much larger, as the program is at that scale. With `timer`, the same
// timerfd loop steps the stepper and draws nothing: the bare cost of the ticks. With `entry`, a
// window of the size the program has at rest turns into the black surface over the whole screen
// with the guide in its corner, and nothing more: the least a Start costs. Prints one line:
// ticks, frames drawn, this program's CPU seconds, the X server's CPU seconds
// (WEXMOOR_BENCH_XSERVER_PID) and the wall-clock seconds of the run.
#include "cpu_time.h"
#include "frame_pacer.h"
#include "guide_motion.h"
#include "layout.h"
#include "uncovered_strips.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace
{

// In device pixels, once the scale is known.
int guideWidth = layout::TPaper.width;
int guideHeight = layout::TPaper.height;
double scale = 1;

int devicePixels(int units)
{
    return int(units * scale + 0.5);
}

std::int64_t nowNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The pacer's wake timer as the poll's timeout.
class PollTimeout : public WakeTimer
{
public:
    void start(std::int64_t milliseconds) override
    {
        at_ = nowNanoseconds() + milliseconds * 1'000'000;
    }
    void stop() override { at_.reset(); }

    int milliseconds() const
    {
        return at_ ? int(std::max<std::int64_t>(0, *at_ - nowNanoseconds()) / 1'000'000) + 1 : -1;
    }
    bool due() const { return at_ && nowNanoseconds() >= *at_; }

private:
    std::optional<std::int64_t> at_;
};

void roundTrip(xcb_connection_t *x)
{
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

xcb_rectangle_t rect(int left, int top, int width, int height)
{
    return { std::int16_t(left), std::int16_t(top), std::uint16_t(width), std::uint16_t(height) };
}

// The guide's picture: a white 3-pixel frame around a white diagonal hatch, black between.
void drawPicture(
    xcb_connection_t *x, xcb_pixmap_t picture, xcb_gcontext_t black, xcb_gcontext_t white)
{
    const int w = guideWidth, h = guideHeight, pen = devicePixels(layout::GuidePenWidth);
    const xcb_rectangle_t all = rect(0, 0, w, h);
    xcb_poly_fill_rectangle(x, picture, black, 1, &all);
    std::vector<xcb_segment_t> hatch;
    for (int left = -h; left < w + h; left += devicePixels(layout::GuideHatchSpacing)) {
        hatch.push_back({ std::int16_t(left), 0, std::int16_t(left + h), std::int16_t(h) });
        hatch.push_back({ std::int16_t(left), std::int16_t(h), std::int16_t(left + h), 0 });
    }
    xcb_poly_segment(x, picture, white, hatch.size(), hatch.data());
    const xcb_rectangle_t frame[] = { rect(0, 0, w, pen), rect(0, h - pen, w, pen),
        rect(0, 0, pen, h), rect(w - pen, 0, pen, h) };
    xcb_poly_fill_rectangle(x, picture, white, 4, frame);
}

struct Floor {
    xcb_connection_t *x;
    xcb_window_t window;
    xcb_pixmap_t picture;
    xcb_gcontext_t black;
    xcb_rectangle_t shown;
    int frames = 0;

    void draw(int left, int top)
    {
        const xcb_rectangle_t now = rect(left, top, guideWidth, guideHeight);
        xcb_copy_area(x, picture, window, black, 0, 0, now.x, now.y, now.width, now.height);
        xcb_rectangle_t bands[4];
        std::uint32_t count = 0;
        for (const layout::Box &strip : UncoveredBy({ shown.x, shown.y, shown.width, shown.height },
                 { now.x, now.y, now.width, now.height })) {
            if (strip.width > 0 && strip.height > 0) {
                bands[count++] = rect(strip.left, strip.top, strip.width, strip.height);
            }
        }
        xcb_poly_fill_rectangle(x, window, black, count, bands);
        xcb_flush(x);
        shown = now;
        ++frames;
    }
};

void waitForExpose(xcb_connection_t *x)
{
    xcb_flush(x);
    for (;;) {
        xcb_generic_event_t *event = xcb_wait_for_event(x);
        const bool exposed = event == nullptr || (event->response_type & 0x7f) == XCB_EXPOSE;
        std::free(event);
        if (exposed) {
            return;
        }
    }
}

// A window at rest, the size of the program's and filled with a grey of its own, made black,
// as large as the screen and given the guide; measured from the first request to the answer
// after the guide's first frame.
xcb_window_t windowAtRest(xcb_connection_t *x, const xcb_screen_t *screen)
{
    const std::uint32_t grey = 0xc0c0c0;
    const std::uint32_t restValues[] = { grey, XCB_EVENT_MASK_EXPOSURE };
    const int restWidth = devicePixels(layout::AssumedClientSize.width);
    const int restHeight = devicePixels(layout::AssumedClientSize.height);
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root,
        (screen->width_in_pixels - restWidth) / 2, (screen->height_in_pixels - restHeight) / 2,
        restWidth, restHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, restValues);
    xcb_map_window(x, window);
    waitForExpose(x);
    return window;
}

void coverTheScreen(xcb_connection_t *x, const xcb_screen_t *screen, xcb_window_t window)
{
    const std::uint32_t runValues[] = { screen->black_pixel, XCB_GRAVITY_BIT_FORGET };
    xcb_change_window_attributes(x, window, XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, runValues);
    const std::uint32_t whole[] = { 0, 0, screen->width_in_pixels, screen->height_in_pixels };
    xcb_configure_window(x, window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
            | XCB_CONFIG_WINDOW_HEIGHT,
        whole);
}

int measureEntry(xcb_connection_t *x, const xcb_screen_t *screen)
{
    // The X server's first screen-sized window for a new client costs it two or three times what
    // every later one does; the program's own entries are measured in a process that has had
    // such windows before.
    const xcb_window_t first = windowAtRest(x, screen);
    coverTheScreen(x, screen, first);
    xcb_destroy_window(x, first);
    roundTrip(x);

    Floor floor { x, windowAtRest(x, screen), xcb_generate_id(x), xcb_generate_id(x),
        rect(0, 0, 0, 0) };
    roundTrip(x);
    usleep(200'000);

    const std::int64_t wall0 = nowNanoseconds();
    const double cpu0 = cpuSecondsOfThisProcess(), x0 = cpuSecondsOf(xServerPid());
    coverTheScreen(x, screen, floor.window);
    xcb_create_gc(x, floor.black, floor.window, XCB_GC_FOREGROUND, &screen->black_pixel);
    const xcb_gcontext_t white = xcb_generate_id(x);
    xcb_create_gc(x, white, floor.window, XCB_GC_FOREGROUND, &screen->white_pixel);
    xcb_create_pixmap(x, screen->root_depth, floor.picture, floor.window, guideWidth, guideHeight);
    drawPicture(x, floor.picture, floor.black, white);
    floor.draw(0, 0);
    roundTrip(x);
    const double cpu = cpuSecondsOfThisProcess() - cpu0, xServer = cpuSecondsOf(xServerPid()) - x0;
    std::printf("1 1 %.6f %.6f %.6f\n", cpu, xServer, (nowNanoseconds() - wall0) / 1e9);
    xcb_disconnect(x);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: floor_window SPEED TICKS FRAME_NANOSECONDS\n");
        return 2;
    }
    const int speed = std::atoi(argv[1]);
    const int maxTicks = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 1 << 30;
    const std::int64_t framePeriod = std::atoll(argv[3]);
    scale = argc > 4 ? std::max(0.1, std::atof(argv[4])) : 1.0;
    const bool timerOnly = argc > 5 && std::string(argv[5]) == "timer";
    const bool entryOnly = argc > 5 && std::string(argv[5]) == "entry";
    guideWidth = devicePixels(layout::TPaper.width);
    guideHeight = devicePixels(layout::TPaper.height);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "floor_window: cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    if (entryOnly) {
        return measureEntry(x, screen);
    }
    // The stepper's screen, in the scaled units the program steps in.
    const int width = int(screen->width_in_pixels / scale + 0.5);
    const int height = int(screen->height_in_pixels / scale + 0.5);

    Floor floor { x, xcb_generate_id(x), xcb_generate_id(x), xcb_generate_id(x), rect(0, 0, 0, 0) };
    const std::uint32_t windowValues[] = { screen->black_pixel, XCB_EVENT_MASK_EXPOSURE };
    xcb_create_window(x, XCB_COPY_FROM_PARENT, floor.window, screen->root, 0, 0,
        screen->width_in_pixels, screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, windowValues);
    xcb_create_gc(x, floor.black, floor.window, XCB_GC_FOREGROUND, &screen->black_pixel);
    const xcb_gcontext_t white = xcb_generate_id(x);
    xcb_create_gc(x, white, floor.window, XCB_GC_FOREGROUND, &screen->white_pixel);
    xcb_create_pixmap(x, screen->root_depth, floor.picture, floor.window, guideWidth, guideHeight);
    drawPicture(x, floor.picture, floor.black, white);
    xcb_map_window(x, floor.window);
    waitForExpose(x);
    floor.draw(0, 0);
    roundTrip(x);
    // Settled as the Qt window is before its run is measured.
    usleep(200'000);
    floor.frames = 0;

    TGuideMotion motion;
    motion.StartRun();
    const int ticker = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const timespec period { speed / 1000, (speed % 1000) * 1'000'000L };
    const itimerspec setting { period, period };
    const std::int64_t wall0 = nowNanoseconds();
    const double cpu0 = cpuSecondsOfThisProcess(), x0 = cpuSecondsOf(xServerPid());
    timerfd_settime(ticker, 0, &setting, nullptr);

    PollTimeout wake;
    FramePacer pacer(
        wake, nowNanoseconds,
        [&] {
            if (!timerOnly && pacer.mayPaintNow()) {
                floor.draw(devicePixels(motion.GuideLeft), devicePixels(motion.GuideTop));
            }
        },
        framePeriod);

    int ticks = 0;
    bool ended = false;
    pollfd fds[] = { { ticker, POLLIN, 0 }, { xcb_get_file_descriptor(x), POLLIN, 0 } };
    while (!ended) {
        // A held frame is drawn at the next slot if no step comes to draw it.
        poll(fds, 2, wake.milliseconds());
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            std::free(event);
        }
        if (wake.due()) {
            pacer.wakeTimerFired();
        }
        std::uint64_t expirations = 0;
        if (!(fds[0].revents & POLLIN)
            || read(ticker, &expirations, sizeof expirations) != sizeof expirations
            || expirations == 0) {
            continue;
        }
        const TGuideTick tick
            = motion.Tick(width, height, layout::TPaper.width, layout::TPaper.height);
        ++ticks;
        ended = tick.ended || ticks >= maxTicks;
        if (timerOnly) {
            continue;
        }
        if (pacer.mayPaintNow()) {
            floor.draw(devicePixels(tick.left), devicePixels(tick.top));
        }
        // The last step is drawn at once, as the program does.
        pacer.stepped(ended);
    }
    roundTrip(x);
    const double cpu = cpuSecondsOfThisProcess() - cpu0, xServer = cpuSecondsOf(xServerPid()) - x0;
    std::printf("%d %d %.6f %.6f %.6f\n", ticks, floor.frames, cpu, xServer,
        (nowNanoseconds() - wall0) / 1e9);
    close(ticker);
    xcb_disconnect(x);
    return 0;
}
