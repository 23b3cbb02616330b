#include "session_end.h"

#include "settings_file.h"

#include <exception>

bool SaveAtSessionEnd(std::int32_t speed)
{
    try {
        SaveSettings(ProgramSettings(), speed);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
