#pragma once

// The figures the benchmarks print: medians and ranges of samples, and how closely a timer's
// ticks keep to their setting.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench
{

inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

struct Fidelity {
    // The mean period over the setting.
    double meanRatio;
    // How far single periods stray from the setting, in milliseconds.
    double p50;
    double p99;
};

// The first ticks of a run wait for the window to settle in its new size, so they are left out.
constexpr std::size_t warmUpTicks = 10;

// From the times of the ticks, in nanoseconds, of a timer set to `setting` milliseconds. Too
// few ticks past the warm-up to make one period give no figures (NaN).
inline Fidelity summarise(std::vector<std::int64_t> at, int setting)
{
    at.erase(at.begin(), at.begin() + std::min(warmUpTicks, at.size()));
    if (at.size() < 2) {
        return { NAN, NAN, NAN };
    }
    std::vector<double> deviations;
    for (std::size_t i = 1; i < at.size(); ++i) {
        deviations.push_back(std::abs((at[i] - at[i - 1]) / 1e6 - setting));
    }
    const double mean = (at.back() - at.front()) / 1e6 / static_cast<double>(at.size() - 1);
    return { mean / setting, percentile(deviations, 0.50), percentile(deviations, 0.99) };
}

} // namespace bench
