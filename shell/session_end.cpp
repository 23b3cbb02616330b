#include "session_end.h"

#include "settings_file.h"

#include <exception>

bool SaveAtSessionEnd(int speed) noexcept
{
    try {
        SaveSettings(ProgramSettings(), speed);
        return true;
    } catch (const std::exception &) {
        // No box: nobody is there to answer it, and it would keep the session from ending.
        return false;
    }
}
