// The guide's picture is drawn once for the run's black surface and then only copied, at every
// scale: a run at the fastest speed must not draw it again on its paints. Its lines, taken as a
// mask, are the same on any background.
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
    void theLineMaskIsTheLinesOnAnyBackground_data();
    void theLineMaskIsTheLinesOnAnyBackground();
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

void GuidePictureTest::theLineMaskIsTheLinesOnAnyBackground_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("renders");
    // Taken from the picture as it stands, except where its background hides the lines.
    QTest::newRow("grey") << QColor(0xf0, 0xf0, 0xf0) << 0;
    QTest::newRow("black") << QColor(Qt::black) << 0;
    QTest::newRow("white") << QColor(Qt::white) << 1;
}

void GuidePictureTest::theLineMaskIsTheLinesOnAnyBackground()
{
    QFETCH(QColor, background);
    QFETCH(int, renders);
    // What the lines are: the white of the picture drawn on black.
    GuideShape reference;
    reference.resize(249, 193);
    QPalette black = reference.palette();
    black.setColor(QPalette::Window, Qt::black);
    reference.setPalette(black);
    const QImage lines = reference.picture().toImage().convertToFormat(QImage::Format_RGB32);

    GuideShape guide;
    guide.resize(249, 193);
    QPalette look = guide.palette();
    look.setColor(QPalette::Window, background);
    guide.setPalette(look);
    guide.picture();
    const int rendersBefore = guide.pictureRenders();
    const QImage mask = guide.lineMask();
    QCOMPARE(guide.pictureRenders() - rendersBefore, renders);

    QCOMPARE(mask.format(), QImage::Format_MonoLSB);
    QCOMPARE(mask.size(), lines.size());
    int set = 0;
    for (int y = 0; y < lines.height(); ++y) {
        for (int x = 0; x < lines.width(); ++x) {
            const bool line = lines.pixel(x, y) == qRgb(255, 255, 255);
            QVERIFY2(line || lines.pixel(x, y) == qRgb(0, 0, 0),
                qPrintable(
                    QStringLiteral("a pixel neither white nor black at %1,%2").arg(x).arg(y)));
            QVERIFY2(mask.pixelIndex(x, y) == int(line),
                qPrintable(QStringLiteral("the mask is wrong at %1,%2").arg(x).arg(y)));
            set += line;
        }
    }
    // The frame and the hatch, not an empty or a full mask.
    QVERIFY(set > 2 * (lines.width() + lines.height()));
    QVERIFY(set < lines.width() * lines.height() / 2);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    GuidePictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guide_picture.moc"
