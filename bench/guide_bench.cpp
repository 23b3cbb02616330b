// Steps whole runs of the guide on screens from 640x480 to 7680x4320.
#include "guide_motion.h"

#include <benchmark/benchmark.h>

namespace
{

void WholeRun(benchmark::State &state)
{
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    std::int64_t ticks = 0;
    for (auto _ : state) {
        TGuideMotion motion;
        motion.StartRun();
        for (;;) {
            ++ticks;
            const TGuideTick t = motion.Tick(width, height, 249, 193);
            benchmark::DoNotOptimize(t);
            if (t.ended) {
                break;
            }
        }
    }
    state.counters["ticks_per_run"]
        = benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
    state.counters["ticks_per_s"]
        = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    // An inverted rate: printed as seconds per tick, "16n" being 16 ns.
    state.counters["time_per_tick"] = benchmark::Counter(
        static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(WholeRun)
    ->Args({ 640, 480 })
    ->Args({ 1024, 768 })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Args({ 7680, 4320 });

} // namespace

BENCHMARK_MAIN();
