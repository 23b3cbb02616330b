#pragma once

#include <cstdint>

// The session is ending (sign-out, shut-down): the speed is saved as a close saves it. A save
// that fails must not hold the session up, so nothing is shown; returns whether it was saved.
bool SaveAtSessionEnd(std::int32_t speed);
