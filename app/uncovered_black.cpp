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
    // Black in the true-colour visuals Qt's windows have.
    const std::uint32_t black = 0;
    xcb_change_window_attributes(
        connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXEL, &black);
    xcb_flush(connection);
#endif
}
