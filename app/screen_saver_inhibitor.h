#pragma once

#include <QDBusConnection>
#include <QObject>

// Keeps the screen saver and the display's power saving away while a run goes on, so that a
// long run is not blanked halfway: through the desktop's ScreenSaver service on the session bus
// where there is one, and on X11 by suspending the X server's own screen saver. Released when
// the run ends or the program closes.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject *parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);
    // Releases for good, waiting for the desktop to have heard it: the program is closing.
    void releaseBeforeClosing();

private:
    void inhibitOnSessionBus();
    void releaseOnSessionBus(QDBus::CallMode mode);
    void suspendX11ScreenSaver(bool suspend);

    bool wanted_ = false;
    // The desktop's cookie for our inhibition, once it has answered.
    quint32 cookie_ = 0;
    bool haveCookie_ = false;
    bool asking_ = false;
};
