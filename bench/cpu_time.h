#pragma once

// CPU time of this process and of the X server, for the cost benchmarks.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

// All threads of this process, user and system time.
inline double cpuSecondsOfThisProcess()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of another process, to the nanosecond from /proc/PID/schedstat; 0 when there is none.
inline double cpuSecondsOf(long pid)
{
    if (pid <= 0) {
        return 0;
    }
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

// The X server to count, from WEXMOOR_BENCH_XSERVER_PID; 0 when none is given.
inline long xServerPid()
{
    const char *pid = std::getenv("WEXMOOR_BENCH_XSERVER_PID");
    return pid ? std::atol(pid) : 0;
}
