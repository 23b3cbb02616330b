// Back-to-back runs at the fastest speed, started as a user starts them, watching the
// process's memory. With an argument N, makes N runs and checks nothing (for valgrind).
#include "main.h"
#include "run_timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <fstream>
#include <string>

namespace
{

// Resident set size in kilobytes.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Position 0 makes rfind test only the start of the line, so the name elsewhere in a line
        // does not match.
        if (line.rfind("VmRSS:", 0) == 0) {
            // stol skips the blanks before the number and stops at the unit: "VmRSS:   5120 kB"
            // gives 5120.
            return std::stol(line.substr(6));
        }
    }
    // Reached when the file cannot be read or has no such line; the test's check for a value above
    // zero then fails.
    return -1;
}

void runToTheEnd(TfrmMain &window)
{
    QEventLoop loop;
    // Each tick looks whether the run has switched its timer off, and the first one that finds it
    // off ends the loop. Connected before Start is pressed, so no tick is missed.
    const auto connection = QObject::connect(window.Timer1, &RunTimer::timeout, &loop, [&] {
        if (!window.Timer1->enabled()) {
            loop.quit();
        }
    });
    window.FormClick();
    QTest::mouseClick(window.btnStart, Qt::LeftButton);
    loop.exec();
    QObject::disconnect(connection);
}

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void hundredRunsDoNotGrowTheProcess();
};

void SoakTest::hundredRunsDoNotGrowTheProcess()
{
    TfrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.tbSpeed->setValue(1);
    // One run before the first reading, so that memory taken once and kept is not counted as
    // growth.
    runToTheEnd(window);
    const long before = residentKilobytes();
    QVERIFY(before > 0);
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < 100; ++run) {
        runToTheEnd(window);
    }
    const long after = residentKilobytes();
    qInfo("100 runs in %.1f s; resident %ld kB before, %ld kB after (%+ld kB)",
        clock.elapsed() / 1000.0, before, after, after - before);
    QVERIFY2(after - before <= 1024, "the process grew by more than 1 MB");
    window.Timer1->setEnabled(false);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // toInt gives 0 for text that is not a number, so "5" makes five runs while "-v2" goes on to
    // Qt Test.
    if (argc == 2 && QByteArray(argv[1]).toInt() > 0) {
        TfrmMain window;
        window.show();
        window.tbSpeed->setValue(1);
        for (int run = QByteArray(argv[1]).toInt(); run > 0; --run) {
            runToTheEnd(window);
        }
        window.Timer1->setEnabled(false);
        return 0;
    }
    SoakTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
