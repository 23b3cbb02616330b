#pragma once

// The session is ending (sign-out, shut-down): the speed is saved as a close saves it. A save
// that fails shows nothing and holds nothing up: the session ends all the same. Returns whether
// the save succeeded.
bool SaveAtSessionEnd(int speed) noexcept;
