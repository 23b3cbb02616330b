#include "main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The title names the program on the task bar and captions its error boxes.
    QApplication::setApplicationName(QStringLiteral("Wexmoor"));
    TfrmMain window;
    window.show();
    return QApplication::exec();
}
