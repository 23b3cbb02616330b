#pragma once

#include <cstdint>
#include <windows.h>

class TouchGuard;

// What kind of device a pointer message comes from.
enum class PointerKind { Mouse, Touch, Pen, Other };
using PointerKindOf = PointerKind (*)(UINT32 pointerId);
// Asks the system.
PointerKind SystemPointerKind(UINT32 pointerId);

// Looks at an input message before it is dispatched, to the window or to any of its controls,
// and says whether to drop it. Touch and pen pointers are fed to the guard, and dropped while it
// says so: undispatched, they make no mouse messages either. The mouse messages the system makes
// from a touch or a pen (their extra info carries the system's marker) are dropped while the
// guard is locked. `extraInfo` is GetMessageExtraInfo() for the message; times are milliseconds.
bool DropTouchInput(const MSG &message, LPARAM extraInfo, TouchGuard &guard, std::int64_t now,
    PointerKindOf kindOf = SystemPointerKind);

// True for the messages of touch and pen pointers (WM_POINTER...).
bool IsPointerMessage(UINT message);

// True when a mouse message's extra info marks it as made from a touch or a pen.
bool MadeFromTouchOrPen(LPARAM extraInfo);
