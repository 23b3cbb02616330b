#pragma once

// The window's texts are UTF-8 in the shared code and UTF-16 for the system; the conversion is
// the settings file's own.
#include "windows_io.h"

using settings_io::Wide;
