/*
 * Sets the title and desktop entry name that Qt reports for the whole process.
 */
#include "application_identity.h"

#include "layout.h"

#include <QGuiApplication>

void SetApplicationIdentity()
{
    QGuiApplication::setApplicationName(QString::fromUtf8(layout::ApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wexmoor.Wexmoor"));
}
