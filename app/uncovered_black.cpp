#include "uncovered_black.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef WEXMOOR_X11
#include <xcb/xcb.h>
#endif

void FillUnpaintedWithBlack([[maybe_unused]] QWidget &window)
{
#ifdef WEXMOOR_X11
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers too, without a connection.
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || window.windowHandle() == nullptr) {
        return;
    }
    // Black in the true-colour visuals Qt's windows have. Nothing of the window's old picture is
    // kept through a resize either: the server fills all of the grown window at once, instead
    // of copying the old picture over and filling around it.
    const std::uint32_t blackAndForget[] = { 0, XCB_GRAVITY_BIT_FORGET };
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()),
        XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, blackAndForget);
    xcb_flush(connection);
#endif
}
