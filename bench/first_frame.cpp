// Times programs from exec to their first frame on the X server named by DISPLAY, and takes
// their peak resident memory and the private memory they hold once settled (what is theirs
// alone, not the shared libraries' pages), alternating between them over several runs:
//
//   first_frame RUNS COMMAND...
//
// Each COMMAND is a program and its arguments in one word, separated by spaces.
//
// The first frame is the first damage the X server reports on a window the program created.
#include "statistics.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Every figure starts at -1, meaning not measured; measure also uses a negative firstFrameMs as
// its sign to keep waiting.
struct Sample {
    double firstFrameMs = -1;
    double peakRssMb = -1;
    double privateMb = -1;
};

// Private_Clean and Private_Dirty of a live process, from its smaps_rollup.
double privateMegabytes(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double kb = 0;
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            // The values are in kB: atof skips the blanks after the colon and stops at the unit,
            // so "Private_Dirty:    512 kB" adds 512. If the file can't be opened, the sum stays
            // 0.
            kb += std::atof(line.c_str() + line.find(':') + 1);
        }
    }
    return kb / 1024;
}

using bench::median;

// Splits at spaces only, with no quoting. For "a  b" the ends found are 1, 2 and 4: the first
// gives "a", the second an empty piece that is skipped, and the third is npos cut down to the
// length, giving "b".
std::vector<std::string> words(const std::string &command)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < command.size()) {
        const std::size_t end = std::min(command.find(' ', start), command.size());
        if (end > start) {
            result.push_back(command.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// Needs main to have selected substructure events on the root first, since the program's windows
// are discovered through their create events.
Sample measure(xcb_connection_t *x, xcb_window_t root, const std::string &command)
{
    Sample sample;
    std::vector<std::string> argv = words(command);
    std::vector<char *> args;
    for (std::string &word : argv) {
        // These pointers lead into the strings of argv, which must stay untouched until the child
        // has called execv.
        args.push_back(word.data());
    }
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stderr);
        // execv does not search PATH, so each command has to name its program by path. If it
        // fails, _exit leaves without running the exit handlers or flushing the stdio buffers
        // copied from the parent.
        execv(args[0], args.data());
        _exit(127);
    }
    std::vector<xcb_damage_damage_t> damages;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    pollfd fd { xcb_get_file_descriptor(x), POLLIN, 0 };
    while (sample.firstFrameMs < 0) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (event == nullptr) {
            const auto waited = Clock::now() - start;
            // The 100 ms limit on poll brings the loop back to check the 20 second deadline even
            // when the server sends nothing. Giving up leaves firstFrameMs at -1.
            if (waited > std::chrono::seconds(20) || poll(&fd, 1, 100) < 0) {
                break;
            }
            continue;
        }
        // The top bit only marks events sent by another client, so it is masked off. Errors arrive
        // here as type 0, match neither branch and are just freed.
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == root) {
                const xcb_damage_damage_t id = xcb_generate_id(x);
                xcb_damage_create(x, id, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages.push_back(id);
                // Polling for events does not send queued requests; without this flush the damage
                // object might not exist on the server when the program first draws.
                xcb_flush(x);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            sample.firstFrameMs
                = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::free(event);
    }
    // Let it settle, then end it and take its peak memory.
    usleep(300'000);
    // Read while the child is still alive, because its memory figures are gone once it has exited.
    sample.privateMb = privateMegabytes(child);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage {};
    // wait4 returns the usage of this one child, so an earlier program's larger peak can't carry
    // over; a wait broken by a signal is retried.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    sample.peakRssMb = usage.ru_maxrss / 1024.0;
    for (const xcb_damage_damage_t id : damages) {
        xcb_damage_destroy(x, id);
    }
    xcb_flush(x);
    return sample;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame RUNS COMMAND...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "first_frame: cannot connect to the X server\n");
        return 1;
    }
    // The DAMAGE extension expects each client to negotiate a version before its other requests.
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(x,
        xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
    if (version == nullptr) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(version);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const int programs = argc - 2;
    std::vector<std::vector<double>> frames(programs), memory(programs), own(programs);
    for (int run = 0; run < runs; ++run) {
        // Programs take turns within each run, so slow drift in the machine's load touches them
        // all rather than one.
        for (int p = 0; p < programs; ++p) {
            const Sample s = measure(x, root, argv[2 + p]);
            frames[p].push_back(s.firstFrameMs);
            memory[p].push_back(s.peakRssMb);
            own[p].push_back(s.privateMb);
        }
    }
    std::printf("%-48s %22s %18s %18s\n", "program", "exec to first frame", "peak RSS", "private");
    for (int p = 0; p < programs; ++p) {
        const double f = median(frames[p]), m = median(memory[p]), o = median(own[p]);
        // The last command is the yardstick: 300 ms against its 200 ms prints 1.50x, and its own
        // row prints 1.00x.
        const double f0 = median(frames.back()), m0 = median(memory.back()),
                     o0 = median(own.back());
        std::printf("%-40s %10.1f ms (%5.2fx) %8.1f MB (%5.2fx) %8.1f MB (%5.2fx)\n", argv[2 + p],
            f, f / f0, m, m / m0, o, o / o0);
    }
    std::printf("medians of %d runs each, alternated; ratios against the last\n", runs);
    xcb_disconnect(x);
    return 0;
}
