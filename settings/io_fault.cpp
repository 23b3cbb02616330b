/*
 * Holds one pending fault per step in an unlocked table: arming a step overwrites its entry, and
 * each query of that step counts it down.
 */
#include "io_fault.h"

#include <array>

namespace settings_io
{

namespace
{

struct Fault {
    bool armed = false;
    int osError = 0;
    int skip = 0;
};

// One for each step, up to the last one.
std::array<Fault, static_cast<std::size_t>(IoStep::Permissions) + 1> faults;

} // namespace

void InjectIoFault(IoStep step, int osError, int skip)
{
    faults[static_cast<int>(step)] = { true, osError, skip };
}

void ClearIoFaults()
{
    faults = {};
}

bool TakeIoFault(IoStep step, int &osError)
{
    Fault &fault = faults[static_cast<int>(step)];
    if (!fault.armed) {
        return false;
    }
    // With skip 2, two queries pass and the third fails.
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    // Each fault fires once; later queries pass until the step is armed again.
    fault.armed = false;
    osError = fault.osError;
    return true;
}

} // namespace settings_io
