#include "main.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // Ties the window to its menu entry in docks and task bars (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.wexmoor.Wexmoor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/wexmoor-48.png")));
    TfrmMain window;
    window.show();
    return QApplication::exec();
}
