// The smallest Qt window, the yardstick for start-up time and memory. With the argument
// "label" it also shows one line of Japanese text, to tell what text alone costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(268, 311);
    if (argc > 1 && QByteArray(argv[1]) == "label") {
        auto *label = new QLabel(QStringLiteral("クリーニング開始"), &window);
        label->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}
