// The guide's picture is drawn once for the run's black surface and then only copied, at every
// scale: a run at the fastest speed must not draw it again on its paints.
#include "guide_shape.h"
#include "main.h"
#include "run_timer.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace
{

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

} // namespace

class GuidePictureTest : public QObject
{
    Q_OBJECT

private slots:
    void aRunDrawsThePictureOnce();
};

void GuidePictureTest::aRunDrawsThePictureOnce()
{
    TfrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.tbSpeed->setValue(1);
    QTRY_VERIFY(window.TPaper->pictureRenders() >= 1);

    PaintCounter counter;
    window.TPaper->installEventFilter(&counter);
    const int rendersAtStart = window.TPaper->pictureRenders();
    QEventLoop loop;
    connect(window.Timer1, &RunTimer::timeout, &loop, [&] {
        if (!window.Timer1->enabled()) {
            loop.quit();
        }
    });
    QTest::mouseClick(window.btnStart, Qt::LeftButton);
    loop.exec();
    QTRY_VERIFY(counter.paints > 10);
    const int paints = counter.paints;

    // The first frame on black draws it for the new background; no paint after that does.
    QVERIFY2(window.TPaper->pictureRenders() - rendersAtStart <= 1,
        qPrintable(QStringLiteral("drawn %1 times in %2 paints at a ratio of %3")
                       .arg(window.TPaper->pictureRenders() - rendersAtStart)
                       .arg(paints)
                       .arg(window.devicePixelRatioF())));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    GuidePictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guide_picture.moc"
