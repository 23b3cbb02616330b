/*
 * Reads the primary screen's rectangle when asked and keeps it until a screen signal marks it
 * stale, so several changes in a row cost one read at the next question. When another screen
 * becomes primary, its own signals have to be connected as well.
 */
#include "run_surface_geometry.h"

#include "run_surface.h"

#include <QGuiApplication>
#include <QScreen>

RunSurfaceGeometry::RunSurfaceGeometry(QObject *parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        forget();
        follow(screen);
    });
    follow(QGuiApplication::primaryScreen());
}

void RunSurfaceGeometry::follow(QScreen *screen)
{
    if (screen == nullptr) {
        return;
    }
    // Signals of a screen that is no longer the primary one only make a needless fresh read.
    connect(screen, &QScreen::geometryChanged, this, [this] { forget(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { forget(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { forget(); });
}

QRect RunSurfaceGeometry::geometry() const
{
    if (!known_) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect units = screen->geometry();
        const qreal scale = screen->devicePixelRatio();
        // Only the size is adjusted to the scale; the corner stays where Qt puts it on the
        // desktop.
        geometry_ = QRect(units.topLeft(),
            QSize(CoveringUnits(units.width(), scale), CoveringUnits(units.height(), scale)));
        known_ = true;
    }
    return geometry_;
}
