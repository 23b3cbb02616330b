/*
 * Decides for one input message at a time whether it is dropped. Mouse messages are judged by the
 * guard's lock and the system's marker, while touch and pen pointer messages go to the guard,
 * whose answer is returned. Everything else passes, a real mouse included, even while the guard is
 * locked.
 */
#include "touch_input.h"

#include "touch_guard.h"

#include <windowsx.h>

namespace
{

// Two ranges, as the messages for the title bar and borders are numbered apart from those for the
// client area.
bool isMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

} // namespace

bool IsPointerMessage(UINT message)
{
    switch (message) {
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
    case WM_POINTERENTER:
    case WM_POINTERLEAVE:
    case WM_POINTERCAPTURECHANGED:
    case WM_POINTERACTIVATE:
    case WM_POINTERWHEEL:
    case WM_POINTERHWHEEL:
    case WM_NCPOINTERDOWN:
    case WM_NCPOINTERUPDATE:
    case WM_NCPOINTERUP:
        return true;
    default:
        return false;
    }
}

PointerKind SystemPointerKind(UINT32 pointerId)
{
    POINTER_INPUT_TYPE type = PT_POINTER;
    // The call fails for an id the system does not know; Other then lets the message pass in
    // DropTouchInput.
    if (!GetPointerType(pointerId, &type)) {
        return PointerKind::Other;
    }
    switch (type) {
    case PT_MOUSE:
    case PT_TOUCHPAD:
        return PointerKind::Mouse;
    case PT_TOUCH:
        return PointerKind::Touch;
    case PT_PEN:
        return PointerKind::Pen;
    default:
        return PointerKind::Other;
    }
}

// Both 0xFF515700 and 0xFF515780 match, as the mask clears the low byte. It also clears the upper
// 32 bits, so a sign-extended value compares equal too.
bool MadeFromTouchOrPen(LPARAM extraInfo)
{
    // The system's signature for mouse input made from a touch or a pen; the low byte tells
    // which.
    return (static_cast<std::uint64_t>(extraInfo) & 0xFFFFFF00u) == 0xFF515700u;
}

bool DropTouchInput(
    const MSG &message, LPARAM extraInfo, TouchGuard &guard, std::int64_t now, PointerKindOf kindOf)
{
    if (isMouseMessage(message.message)) {
        return guard.locked() && MadeFromTouchOrPen(extraInfo);
    }
    if (!IsPointerMessage(message.message)) {
        return false;
    }
    const UINT32 id = GET_POINTERID_WPARAM(message.wParam);
    const PointerKind kind = kindOf(id);
    if (kind != PointerKind::Touch && kind != PointerKind::Pen) {
        return false;
    }
    // The macros keep the sign: on a monitor left of the primary one x may be -5, which LOWORD
    // would turn into 65531.
    const int x = GET_X_LPARAM(message.lParam);
    const int y = GET_Y_LPARAM(message.lParam);
    switch (message.message) {
    case WM_POINTERDOWN:
    case WM_NCPOINTERDOWN:
        return guard.pointDown(static_cast<int>(id), x, y, now);
    case WM_POINTERUPDATE:
    case WM_NCPOINTERUPDATE:
        return guard.pointMoved(static_cast<int>(id), x, y);
    case WM_POINTERUP:
    case WM_NCPOINTERUP:
    // Lost capture is passed on as an up, since no WM_POINTERUP need follow for that contact.
    case WM_POINTERCAPTURECHANGED:
        return guard.pointUp(static_cast<int>(id));
    default:
        // Entering, leaving, activating, wheels: nothing the guard counts.
        return guard.locked();
    }
}
