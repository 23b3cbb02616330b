/*
 * Gives the application its identity and icon before building the main window, then runs the event
 * loop.
 */
#include "application_identity.h"
#include "main.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetApplicationIdentity();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/wexmoor-48.png")));
    TfrmMain window;
    window.show();
    return QApplication::exec();
}
