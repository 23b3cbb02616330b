/*
 * Holds off blanking in two independent ways, a suspension on the X server and an inhibition on
 * the session bus that is given back by its cookie. wanted_ is what the caller last asked for,
 * while asking_ and haveCookie_ tell how far the bus has got. The two can disagree while a reply
 * is on its way, and the reply's handler then settles it.
 */
#include "screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#ifdef WEXMOOR_X11_SCREEN_SAVER
#include <QtGui/qguiapplication_platform.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#endif

namespace
{

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent)
    : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    releaseBeforeClosing();
}

void ScreenSaverInhibitor::releaseBeforeClosing()
{
    // A second pass, as from the destructor after an explicit call, finds wanted_ and haveCookie_
    // cleared and does nothing.
    if (wanted_) {
        wanted_ = false;
        suspendX11ScreenSaver(false);
    }
    releaseOnSessionBus(QDBus::Block);
}

void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    // The X server counts a client's suspensions, so a repeated one would need a second release.
    if (inhibited == wanted_) {
        return;
    }
    wanted_ = inhibited;
    suspendX11ScreenSaver(inhibited);
    if (inhibited) {
        inhibitOnSessionBus();
    } else {
        releaseOnSessionBus(QDBus::NoBlock);
    }
}

void ScreenSaverInhibitor::inhibitOnSessionBus()
{
    // A run ended and begun again before the answer comes makes no second call: the pending cookie
    // serves the new run. Two calls would overwrite cookie_ and lose the first inhibition.
    if (asking_ || haveCookie_) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QGuiApplication::applicationName() << QStringLiteral("ディスプレイのクリーニング中");
    // Asked without waiting, so that Start is not held up by a slow desktop.
    asking_ = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // With this object as context, an answer that comes after its destruction runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        asking_ = false;
        const QDBusPendingReply<quint32> reply = *w;
        // Without a cookie there is nothing to release; asking_ is already cleared, so the next
        // run asks again.
        if (reply.isError()) {
            return;
        }
        cookie_ = reply.value();
        haveCookie_ = true;
        // The run may have ended while the desktop was answering.
        if (!wanted_) {
            releaseOnSessionBus(QDBus::NoBlock);
        }
    });
}

void ScreenSaverInhibitor::releaseOnSessionBus(QDBus::CallMode mode)
{
    if (!haveCookie_) {
        return;
    }
    haveCookie_ = false;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie_;
    // Counts only for QDBus::Block: a silent desktop delays closing by a second at most.
    constexpr int patienceMs = 1000;
    QDBusConnection::sessionBus().call(call, mode, patienceMs);
}

void ScreenSaverInhibitor::suspendX11ScreenSaver(bool suspend)
{
#ifdef WEXMOOR_X11_SCREEN_SAVER
    // The X server lifts a client's suspension when the client goes, so a crash cannot leave
    // the screen saver off. Suspension holds off display power saving too.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_screensaver_suspend(x11->connection(), suspend ? 1 : 0);
    // xcb buffers requests, so the change might otherwise wait for later traffic.
    xcb_flush(x11->connection());
#else
    (void)suspend;
#endif
}
