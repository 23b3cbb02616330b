#include "run_surface.h"

#include <algorithm>
#include <cmath>

namespace
{

// Takes up the error of products such as 683 × 1.5 computed in binary floating point.
constexpr double Slack = 1e-6;

} // namespace

int CoveringUnits(int units, double scale)
{
    if (!(scale > 0) || units <= 0) {
        return units;
    }
    // Device lengths below (units + ½) × scale round to `units`.
    const int longest = static_cast<int>(std::ceil((units + 0.5) * scale - Slack)) - 1;
    // A pixel is painted when its centre lies on the surface.
    const int needed = static_cast<int>(std::ceil((longest - 0.5) / scale - Slack));
    return std::max(units, needed);
}
