#include "error_box.h"
#include "guide_motion.h"
#include "guide_shape.h"
#include "io_fault.h"
#include "main.h"
#include "run_surface.h"
#include "run_timer.h"
#include "settings_file.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

struct ShownError {
    QString caption;
    QString text;
};

QRect screenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The screen as the guide walks it: at a fractional scale, the units that reach its last pixel.
QSize runSurfaceSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal scale = screen->devicePixelRatio();
    return QSize(CoveringUnits(screen->geometry().width(), scale),
        CoveringUnits(screen->geometry().height(), scale));
}

// Counts the mouse releases that reach a widget itself.
class ReleaseCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            ++count;
        }
        return false;
    }
};

// Notes the guide's moves and the window's paints in the order they come: once the window has
// been painted since the guide last moved, the screen shows where the guide is now.
class MovesAndPaints : public QObject
{
public:
    MovesAndPaints(QWidget &window, QWidget &guide)
        : window_(window)
        , guide_(guide)
    {
        window_.installEventFilter(this);
        guide_.installEventFilter(this);
    }

    bool paintedSinceLastMove() const { return lastPaint_ > lastMove_; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == &guide_ && event->type() == QEvent::Move) {
            lastMove_ = ++events_;
        } else if (object == &window_ && event->type() == QEvent::Paint) {
            lastPaint_ = ++events_;
        }
        return false;
    }

private:
    QWidget &window_;
    QWidget &guide_;
    int events_ = 0;
    int lastMove_ = 0;
    int lastPaint_ = 0;
};

// Runs the event loop for a while, without QTest::qWait's coarse sleeps.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QPoint centreOf(QWidget *widget)
{
    return widget->rect().center();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restingLayout_data();
    void restingLayout();
    void restingLook();
    void startEntersRunMode();
    void ticksWalkTheGuideToTheEndOfTheRun();
    void startDuringARunBeginsAgainFromTheCorner();
    void clickOnTheSurfaceShowsThePanelAndTheRunGoesOn();
    void clicksThatDoNotReachTheWindow_data();
    void clicksThatDoNotReachTheWindow();
    void aPressLetGoOnTheGuideIsNoClick();
    void aReleaseWithoutItsPressIsNoClick();
    void theGuidesHintIsNeverShown();
    void speedChangeMidRunChangesTheInterval();
    void speedFromTheSettingsFile_data();
    void speedFromTheSettingsFile();
    void unreadableSettingsFileShowsTheErrorThenTheWindow();
    void closingSavesTheSpeed();
    void failedSaveKeepsTheWindowOpen();
    void refusedTimerSkipsTheRestOfStart();
    void guidePictureAtThisScale();
    void theRunsLastStepIsPaintedAtOnce();
    void copiedMovesLeaveTheSamePicture();
    void aChangedIntervalRestartsThePeriod();
    void missedTicksComeAsOne();
    void aNotificationWithNothingToReadIsNoTick();
    void keysDuringARun();
    void theScreenSaverIsHeldOffDuringARun();

private:
    void createWindow();
    void writeSettings(const QByteArray &bytes);
    QByteArray readSettings() const;

    QString settingsPath_;
    std::unique_ptr<TfrmMain> window_;
    QList<ShownError> errors_;
};

void MainWindowTest::initTestCase()
{
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
}

void MainWindowTest::init()
{
    settingsPath_ = QString::fromStdString(SettingsPath());
    QFile::remove(settingsPath_);
    QDir(settingsPath_).removeRecursively();
    errors_.clear();
    ReplaceErrorBox([this](const QString &caption, const QString &text) {
        errors_.append({ caption, text });
    });
}

void MainWindowTest::cleanup()
{
    if (window_) {
        window_->Timer1->setEnabled(false);
        window_->hide();
        window_.reset();
    }
    settings_io::ClearIoFaults();
    QFile::remove(settingsPath_);
    QDir(settingsPath_).removeRecursively();
}

void MainWindowTest::createWindow()
{
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::writeSettings(const QByteArray &bytes)
{
    QFile file(settingsPath_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray MainWindowTest::readSettings() const
{
    QFile file(settingsPath_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MainWindowTest::restingLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("guide") << "TPaper" << QRect(8, 112, 249, 193);
    QTest::newRow("panel") << "Panel1" << QRect(0, 0, 265, 105);
    QTest::newRow("start button") << "btnStart" << QRect(8, 8, 137, 25);
    QTest::newRow("exit button") << "btnExit" << QRect(8, 40, 137, 25);
    QTest::newRow("speed control") << "tbSpeed" << QRect(24, 72, 209, 33);
    QTest::newRow("instructions") << "MemoGuidance" << QRect(32, 136, 201, 145);
}

void MainWindowTest::restingLayout()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    createWindow();
    const QHash<QString, QWidget *> controls
        = { { "TPaper", window_->TPaper }, { "Panel1", window_->Panel1 },
              { "btnStart", window_->btnStart }, { "btnExit", window_->btnExit },
              { "tbSpeed", window_->tbSpeed }, { "MemoGuidance", window_->MemoGuidance } };
    QCOMPARE(controls.value(control)->geometry(), geometry);
    QVERIFY(controls.value(control)->isVisible());
}

void MainWindowTest::restingLook()
{
    createWindow();
    TfrmMain &w = *window_;
    QCOMPARE(w.windowTitle(), QStringLiteral("Wexmoor"));
    QCOMPARE(w.size(), QSize(268, 311));
    const QPoint offCentre
        = w.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // Within a pixel either way: half pixels round on each axis.
    QVERIFY(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1);
    QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(w.palette().color(QPalette::Window), w.palette().color(QPalette::Button));
    QCOMPARE(w.font().pixelSize(), 12);
    QCOMPARE(w.font().families().first(), QStringLiteral("ＭＳ Ｐゴシック"));

    QCOMPARE(w.Label1->text(), QStringLiteral("Wexmoor"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Version " WEXMOOR_VERSION));
    QVERIFY(!w.Label3->text().isEmpty());
    QCOMPARE(w.Label4->text(), QStringLiteral("速"));
    QCOMPARE(w.Label5->text(), QStringLiteral("遅"));
    QCOMPARE(w.Label1->pos(), QPoint(160, 16));
    QCOMPARE(w.Label4->pos(), QPoint(8, 77));
    QCOMPARE(w.Label5->pos(), QPoint(240, 77));
    QVERIFY(w.Label3->geometry().right() < w.Panel1->width());
    QCOMPARE(w.btnStart->text(), QStringLiteral("クリーニング開始"));
    QCOMPARE(w.btnExit->text(), QStringLiteral("終了"));
    QVERIFY(!w.btnStart->icon().isNull());
    QVERIFY(!w.btnExit->icon().isNull());

    QCOMPARE(w.btnStart->toolTip(), QStringLiteral("クリーニングを開始します"));
    QCOMPARE(w.btnExit->toolTip(), QStringLiteral("終了します"));
    QCOMPARE(w.tbSpeed->toolTip(), QStringLiteral("クリーニングの速度を設定します"));
    for (QWidget *silent : std::initializer_list<QWidget *> {
             &w, w.Panel1, w.Label1, w.Label2, w.Label3, w.Label4, w.Label5, w.MemoGuidance }) {
        QVERIFY2(silent->toolTip().isEmpty(), qPrintable(silent->metaObject()->className()));
    }

    QCOMPARE(w.tbSpeed->minimum(), 1);
    QCOMPARE(w.tbSpeed->maximum(), 200);
    QCOMPARE(w.tbSpeed->value(), 100);
    QCOMPARE(w.tbSpeed->pageStep(), 10);
    QCOMPARE(w.tbSpeed->singleStep(), 1);
    QCOMPARE(w.tbSpeed->tickInterval(), 10);
    QCOMPARE(w.tbSpeed->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(w.tbSpeed->orientation(), Qt::Horizontal);

    const QStringList lines = w.MemoGuidance->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QStringLiteral("【使い方】"));
    QCOMPARE(lines[2], QStringLiteral("\u3000 サイズに折り畳む"));
    QCOMPARE(lines[3], QString());
    QCOMPARE(lines[7], QStringLiteral("\u3000 た後このガイドに沿ってティッシュ"));
    QCOMPARE(lines[10], QStringLiteral("④ディスプレがきれいになる"));
    QVERIFY(!w.MemoGuidance->isEnabled());
    QCOMPARE(w.MemoGuidance->frameShadow(), QFrame::Sunken);
    QCOMPARE(w.MemoGuidance->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.MemoGuidance->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY2(w.MemoGuidance->document()->size().height() <= w.MemoGuidance->viewport()->height(),
        "all eleven lines fit without scrolling");

    // The guide lies beneath the panel and the instructions.
    const QObjectList order = w.children();
    QVERIFY(order.indexOf(w.TPaper) < order.indexOf(w.Panel1));
    QVERIFY(order.indexOf(w.TPaper) < order.indexOf(w.MemoGuidance));
    QCOMPARE(w.btnStart->nextInFocusChain(), w.btnExit);

    QVERIFY(!w.Timer1->enabled());
    QCOMPARE(w.Timer1->interval(), 100);
}

void MainWindowTest::startEntersRunMode()
{
    createWindow();
    TfrmMain &w = *window_;
    const QColor buttonFace = w.Panel1->palette().color(QPalette::Window);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));

    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.isVisible());
    QTRY_COMPARE(w.geometry(), screenGeometry());
    QCOMPARE(w.windowTitle(), QString());
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(w.Panel1->palette().color(QPalette::Window), buttonFace);
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(!w.MemoGuidance->isVisible());
    QCOMPARE(w.TPaper->pos(), QPoint(0, 0));
    QCOMPARE(w.TPaper->size(), QSize(249, 193));
    QVERIFY(w.Timer1->enabled());
    QVERIFY(w.Timer1->isTicking());
    QCOMPARE(w.Timer1->interval(), 100);
    QTRY_COMPARE(w.TPaper->pos(), QPoint(5, 0));
}

void MainWindowTest::ticksWalkTheGuideToTheEndOfTheRun()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(1);
    QList<QPoint> placed;
    connect(w.Timer1, &RunTimer::timeout, &w, [&] { placed.append(w.TPaper->pos()); });
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QVERIFY(spinUntil([&] { return !w.Timer1->enabled(); }, 30000));

    const QSize screen = runSurfaceSize();
    TGuideMotion reference;
    reference.StartRun();
    QList<QPoint> expected;
    for (bool ended = false; !ended;) {
        const TGuideTick t = reference.Tick(screen.width(), screen.height(), 249, 193);
        expected.append(QPoint(t.left, t.top));
        ended = t.ended;
    }
    QCOMPARE(placed.size(), expected.size());
    QCOMPARE(placed, expected);
    QCOMPARE(w.TPaper->pos(), QPoint(0, 0));
    QVERIFY(!w.Timer1->isTicking());
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::black));
    const QPoint rest = w.TPaper->pos();
    spin(50);
    QCOMPARE(w.TPaper->pos(), rest);
}

void MainWindowTest::startDuringARunBeginsAgainFromTheCorner()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(1);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QVERIFY(spinUntil([&] { return w.TPaper->y() > 20; }, 10000));
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.width() - 10, w.height() - 10));
    QVERIFY(w.Panel1->isVisible());
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QCOMPARE(w.TPaper->pos(), QPoint(0, 0));
    QCOMPARE(GuideMotion.Phase, MoveRight);
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(spinUntil([&] { return w.TPaper->x() > 0; }, 5000));
    QCOMPARE(w.TPaper->y(), 0);
}

void MainWindowTest::clickOnTheSurfaceShowsThePanelAndTheRunGoesOn()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(5);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QVERIFY(spinUntil([&] { return w.TPaper->x() >= 50; }, 5000));

    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.width() - 20, w.height() - 20));
    QVERIFY(w.Panel1->isVisible());
    QCOMPARE(w.Panel1->pos(), QPoint(0, 0));
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.geometry(), screenGeometry());
    QVERIFY(!w.MemoGuidance->isVisible());
    const int before = w.TPaper->x();
    QVERIFY(spinUntil([&] { return w.TPaper->x() > before; }, 5000));
}

void MainWindowTest::clicksThatDoNotReachTheWindow_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the guide") << "TPaper";
    QTest::newRow("the panel") << "Panel1";
    QTest::newRow("the name label") << "Label1";
    QTest::newRow("the version label") << "Label2";
    QTest::newRow("the credit label") << "Label3";
    QTest::newRow("the fast label") << "Label4";
    QTest::newRow("the slow label") << "Label5";
}

void MainWindowTest::clicksThatDoNotReachTheWindow()
{
    QFETCH(QString, target);
    createWindow();
    TfrmMain &w = *window_;
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    w.Timer1->setEnabled(false);
    w.TPaper->move(300, 200);
    if (target != QStringLiteral("TPaper")) {
        w.FormClick();
    }
    const QHash<QString, QWidget *> targets = { { "TPaper", w.TPaper }, { "Panel1", w.Panel1 },
        { "Label1", w.Label1 }, { "Label2", w.Label2 }, { "Label3", w.Label3 },
        { "Label4", w.Label4 }, { "Label5", w.Label5 } };
    QWidget *widget = targets.value(target);
    QVERIFY(widget->isVisible());

    ReleaseCounter counter;
    w.installEventFilter(&counter);
    QPoint spot = centreOf(widget);
    if (widget == w.Panel1) {
        spot = QPoint(150, 40); // between the buttons and the labels
        QCOMPARE(w.Panel1->childAt(spot), nullptr);
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, spot);
    QCOMPARE(counter.count, 0);
    if (widget == w.TPaper) {
        QVERIFY(!w.Panel1->isVisible());
    }

    // The same click beside the guide does reach the window.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(300 - 5, 200 + 50));
    QCOMPARE(counter.count, 1);
    QVERIFY(w.Panel1->isVisible());
    w.removeEventFilter(&counter);
}

void MainWindowTest::aPressLetGoOnTheGuideIsNoClick()
{
    createWindow();
    TfrmMain &w = *window_;
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    w.Timer1->setEnabled(false);
    w.TPaper->move(300, 200);
    const QPoint beside(300 - 20, 200 + 50);
    const QPoint onGuide(300 + 50, 200 + 50);
    QCOMPARE(w.childAt(onGuide), w.TPaper);

    // Pressed beside the guide, let go on it: the window keeps the press, but it is no click.
    QTest::mousePress(&w, Qt::LeftButton, {}, beside);
    QTest::mouseMove(&w, onGuide);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, onGuide);
    QVERIFY(!w.Panel1->isVisible());

    // Pressed and let go beside it: a click.
    QTest::mousePress(&w, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, beside);
    QVERIFY(w.Panel1->isVisible());
}

// A release on the surface whose press went elsewhere (to a popup it closed, to another
// window) is no click.
void MainWindowTest::aReleaseWithoutItsPressIsNoClick()
{
    createWindow();
    TfrmMain &w = *window_;
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    w.Timer1->setEnabled(false);
    const QPoint surface(w.width() - 20, w.height() - 20);
    QCOMPARE(w.childAt(surface), nullptr);

    QTest::mouseRelease(&w, Qt::LeftButton, {}, surface);
    QVERIFY(!w.Panel1->isVisible());
    // A press on the guide and its release beside it: no click either.
    const QPoint onGuide = w.TPaper->geometry().center();
    QTest::mousePress(&w, Qt::LeftButton, {}, onGuide);
    QTest::mouseMove(&w, surface);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, surface);
    QVERIFY(!w.Panel1->isVisible());

    QTest::mouseClick(&w, Qt::LeftButton, {}, surface);
    QVERIFY(w.Panel1->isVisible());
}

// The guide keeps its hint text, but it is never shown; the buttons' hints are.
void MainWindowTest::theGuidesHintIsNeverShown()
{
    createWindow();
    TfrmMain &w = *window_;
    QCOMPARE(w.TPaper->toolTip(), QStringLiteral("このガイドに沿ってディスプレイを拭いてください"));
    const auto askForHint = [&](QWidget *widget) {
        const QPoint at = centreOf(widget);
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
        QCoreApplication::processEvents();
    };
    askForHint(w.TPaper);
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString());

    askForHint(w.btnStart);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("クリーニングを開始します"));
    QToolTip::hideText();
}

void MainWindowTest::speedChangeMidRunChangesTheInterval()
{
    createWindow();
    TfrmMain &w = *window_;
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.width() - 20, w.height() - 20));
    w.tbSpeed->setFocus();
    QTest::keyClick(w.tbSpeed, Qt::Key_Home);
    QCOMPARE(w.tbSpeed->value(), 1);
    QCOMPARE(w.Timer1->interval(), 1);
    QVERIFY(w.Timer1->isTicking());
    const int x = w.TPaper->x();
    QVERIFY(spinUntil([&] { return w.TPaper->x() > x; }, 5000));

    QTest::keyClick(w.tbSpeed, Qt::Key_End);
    QCOMPARE(w.Timer1->interval(), 200);
    QTest::keyClick(w.tbSpeed, Qt::Key_Left);
    QCOMPARE(w.Timer1->interval(), 199);
    QTest::keyClick(w.tbSpeed, Qt::Key_PageDown);
    QCOMPARE(w.tbSpeed->value(), 189);
    QCOMPARE(w.Timer1->interval(), 189);
    QVERIFY(w.Timer1->isTicking());
}

void MainWindowTest::speedFromTheSettingsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("speed");
    // The reader's tests cover the bytes; these rows show its speeds reach the slider, which
    // clamps them.
    QTest::newRow("as written") << QByteArray("[Wexmoor]\r\nSpeed=30\r\n") << 30;
    QTest::newRow("too slow is clamped") << QByteArray("Speed=500\r\n") << 200;
    QTest::newRow("zero is clamped") << QByteArray("Speed=0\r\n") << 1;
}

void MainWindowTest::speedFromTheSettingsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, speed);
    writeSettings(bytes);
    createWindow();
    QCOMPARE(window_->tbSpeed->value(), speed);
    QCOMPARE(window_->Timer1->interval(), speed);
    QVERIFY(!window_->Timer1->enabled());
    QVERIFY(errors_.isEmpty());
}

void MainWindowTest::unreadableSettingsFileShowsTheErrorThenTheWindow()
{
    writeSettings("Speed=20\r\n" + QByteArray(5000, 'X') + "\r\nSpeed=30\r\n");
    settings_io::InjectIoFault(settings_io::IoStep::Read, EIO, 1);
    createWindow();
    QCOMPARE(errors_.size(), 1);
    QCOMPARE(errors_[0].caption, QStringLiteral("Wexmoor"));
    QCOMPARE(errors_[0].text, QStringLiteral("I/O エラー (5)"));
    QCOMPARE(window_->tbSpeed->value(), 20);
    QCOMPARE(window_->Timer1->interval(), 20);
    QVERIFY(window_->isVisible());
    QVERIFY(!window_->Timer1->enabled());
}

void MainWindowTest::closingSavesTheSpeed()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(42);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(readSettings(), QByteArray("[Wexmoor]\r\nSpeed=42\r\n"));
    QVERIFY(errors_.isEmpty());

    createWindow();
    QCOMPARE(window_->tbSpeed->value(), 42);
    QTest::mouseClick(window_->btnExit, Qt::LeftButton, {}, centreOf(window_->btnExit));
    QVERIFY(!window_->isVisible());
    QCOMPARE(readSettings(), QByteArray("[Wexmoor]\r\nSpeed=42\r\n"));
}

void MainWindowTest::failedSaveKeepsTheWindowOpen()
{
    createWindow();
    TfrmMain &w = *window_;
    QVERIFY(QDir().mkdir(settingsPath_));
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(errors_.size(), 1);
    QCOMPARE(errors_[0].caption, QStringLiteral("Wexmoor"));
    QCOMPARE(errors_[0].text, QStringLiteral("ファイルへのアクセスが拒否されました."));

    QTest::mouseClick(w.btnExit, Qt::LeftButton, {}, centreOf(w.btnExit));
    QVERIFY(w.isVisible());
    QCOMPARE(errors_.size(), 2);

    QVERIFY(QDir(settingsPath_).removeRecursively());
    QVERIFY(w.close());
    QCOMPARE(readSettings(), QByteArray("[Wexmoor]\r\nSpeed=100\r\n"));
    QCOMPARE(errors_.size(), 2);
}

void MainWindowTest::refusedTimerSkipsTheRestOfStart()
{
    createWindow();
    TfrmMain &w = *window_;

    // Leave the process no free descriptor, so that the system really refuses the timer.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);

    QCOMPARE(errors_.size(), 1);
    QCOMPARE(errors_[0].text, QStringLiteral("タイマーを取得できません."));
    QVERIFY(w.MemoGuidance->isVisible());
    QVERIFY(w.Timer1->enabled());
    QVERIFY(!w.Timer1->isTicking());
    spin(250);
    QCOMPARE(w.TPaper->pos(), QPoint(0, 0));

    // Still counted as enabled: a further Start does not try again...
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(w.width() - 20, w.height() - 20));
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QVERIFY(!w.Timer1->isTicking());
    QVERIFY(w.MemoGuidance->isHidden());
    // ...but a different speed does.
    w.tbSpeed->setValue(5);
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(spinUntil([&] { return w.TPaper->x() > 0; }, 5000));
    QCOMPARE(errors_.size(), 1);
}

void MainWindowTest::guidePictureAtThisScale()
{
    createWindow();
    TfrmMain &w = *window_;
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    w.Timer1->setEnabled(false);
    QCoreApplication::processEvents();

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const qreal ratio = w.devicePixelRatioF();
    // The device pixels the 3-pixel frame covers whole; at a fractional scale a frame's edge
    // may cover one more in part.
    const int border = static_cast<int>(3 * ratio);
    const int width = static_cast<int>(249 * ratio), height = static_cast<int>(193 * ratio);
    const int rightFrame = static_cast<int>(std::ceil((249 - 3) * ratio));
    const int bottomFrame = static_cast<int>(std::ceil((193 - 3) * ratio));
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int i = 0; i < border; ++i) {
        QCOMPARE(shot.pixel(width / 2, i) & 0xFFFFFF, white & 0xFFFFFF);
        QCOMPARE(shot.pixel(i, height / 2) & 0xFFFFFF, white & 0xFFFFFF);
    }
    for (int x = rightFrame; x < width; ++x) {
        QCOMPARE(shot.pixel(x, height / 3) & 0xFFFFFF, white & 0xFFFFFF);
    }
    for (int y = bottomFrame; y < height; ++y) {
        QCOMPARE(shot.pixel(width / 3, y) & 0xFFFFFF, white & 0xFFFFFF);
    }
    QCOMPARE(shot.pixel(width + 2, height / 2) & 0xFFFFFF, black & 0xFFFFFF);
    QCOMPARE(shot.pixel(width / 2, height + 2) & 0xFFFFFF, black & 0xFFFFFF);
    // Inside the frame, white hatch lines with black showing between them.
    int whites = 0, blacks = 0;
    for (int x = border; x < width - border; ++x) {
        const QRgb p = shot.pixel(x, height / 2) & 0xFFFFFF;
        whites += p == (white & 0xFFFFFF);
        blacks += p == (black & 0xFFFFFF);
    }
    QVERIFY2(whites > width / 16 && blacks > width / 2,
        qPrintable(QString("%1 white, %2 black").arg(whites).arg(blacks)));
}

// The run's last step puts the guide back at the corner; it shows there at once, even where
// the step before was held back to pace the frames.
void MainWindowTest::theRunsLastStepIsPaintedAtOnce()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(1);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    w.Timer1->setEnabled(false);
    // The last descent, at the far right, ten 1 ms steps before the one that takes the guide's
    // top below the screen: the end falls in a frame that has had its paint.
    const QSize screen = runSurfaceSize();
    const int right = screen.width() - w.TPaper->width();
    const int top = screen.height() - 4 - 10 * 5;
    GuideMotion.GuideLeft = right;
    GuideMotion.GuideTop = top;
    GuideMotion.RowDrop = 0;
    GuideMotion.Phase = Descend;
    w.TPaper->move(right, top);
    QCoreApplication::processEvents();
    MovesAndPaints order(w, *w.TPaper);
    w.Timer1->setEnabled(true);
    QVERIFY(spinUntil([&] { return !w.Timer1->enabled(); }, 60000));
    QCOMPARE(w.TPaper->pos(), QPoint(0, 0));
    // At once: the repaint the last step asks for is already on its way and waits for no
    // frame, so delivering what is posted paints it, however late the ticks came.
    QCoreApplication::sendPostedEvents();
    QVERIFY(order.paintedSinceLastMove());

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const qreal ratio = w.devicePixelRatioF();
    QCOMPARE(shot.pixel(1, qRound(96 * ratio)) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(
        shot.pixel(qRound((right + 1) * ratio), qRound((screen.height() - 2) * ratio)) & 0xFFFFFF,
        0u);
}

// While each tick is a frame of its own, the guide is copied to its new place rather than
// repainted; what shows must be just what a full repaint shows.
void MainWindowTest::copiedMovesLeaveTheSamePicture()
{
    createWindow();
    TfrmMain &w = *window_;
    QVERIFY(!w.TPaper->testAttribute(Qt::WA_OpaquePaintEvent));
    MovesAndPaints order(w, *w.TPaper);
    w.tbSpeed->setValue(20);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    // Qt can copy a move only by a whole number of device pixels; at a fractional scale the
    // guide is repainted instead.
    const qreal ratio = w.devicePixelRatioF();
    const bool wholeRatio = ratio == std::floor(ratio);
    QCOMPARE(w.TPaper->testAttribute(Qt::WA_OpaquePaintEvent), wholeRatio);
    // Across the top row, down the right edge and back along the next row.
    const int right = runSurfaceSize().width() - w.TPaper->width();
    QVERIFY(spinUntil([&] { return w.TPaper->y() > 0 && w.TPaper->x() < right - 50; }, 60000));
    w.Timer1->setEnabled(false);
    // Where ticks came late and two fell in one frame, the last move's paint is held to the
    // next frame; until then the strip it uncovers is still to be filled.
    QVERIFY(spinUntil([&] { return order.paintedSinceLastMove(); }, 60000));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QRect guide(w.TPaper->pos() * ratio, w.TPaper->size() * ratio);
    // The guide as a fresh paint of it would show it. At a fractional scale its last device
    // row and column may fall on pixels it covers only in part, which a fresh paint rounds up.
    const QImage fresh = w.TPaper->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int partial = wholeRatio ? 0 : 1;
    const QRect whole(0, 0, fresh.width() - partial, fresh.height() - partial);
    QCOMPARE(shot.copy(guide).copy(whole), fresh.copy(whole));
    // ...and nothing left behind where it has been, on the device pixels the window's own units
    // cover whole. At a fractional scale a platform that sizes the window to the screen in
    // rounded units leaves the last column to no one but the guide, which reaches the edge.
    const QSize covered(int(w.width() * ratio), int(w.height() * ratio));
    int stray = 0;
    for (int y = 0; y < std::min(shot.height(), covered.height()); ++y) {
        for (int x = 0; x < std::min(shot.width(), covered.width()); ++x) {
            stray += !guide.contains(x, y) && (shot.pixel(x, y) & 0xFFFFFF) != 0;
        }
    }
    QCOMPARE(stray, 0);

    // Where several moves fall in one frame, the guide is repainted once where it has got to.
    w.tbSpeed->setValue(1);
    QVERIFY(!w.TPaper->testAttribute(Qt::WA_OpaquePaintEvent));
}

// A new interval restarts the period from the change: no tick comes before it has passed.
void MainWindowTest::aChangedIntervalRestartsThePeriod()
{
    RunTimer timer;
    timer.setInterval(5);
    QElapsedTimer clock;
    QList<qint64> at;
    connect(&timer, &RunTimer::timeout, [&] { at.append(clock.nsecsElapsed()); });
    clock.start();
    timer.setEnabled(true);
    QVERIFY(spinUntil([&] { return !at.isEmpty(); }, 5000));
    const qint64 changed = clock.nsecsElapsed();
    timer.setInterval(150);
    at.clear();
    QVERIFY(spinUntil([&] { return at.size() >= 2; }, 5000));
    timer.setEnabled(false);
    QVERIFY2(at[0] - changed >= 150'000'000,
        qPrintable(QString("a tick %1 ms after the change").arg((at[0] - changed) / 1e6)));
    // The second tick belongs to the second new period, however late the first one came.
    QVERIFY2(at[1] - changed >= 300'000'000,
        qPrintable(QString("a second tick %1 ms after the change").arg((at[1] - changed) / 1e6)));
}

void MainWindowTest::missedTicksComeAsOne()
{
    RunTimer timer;
    timer.setInterval(1);
    int ticks = 0;
    connect(&timer, &RunTimer::timeout, [&] { ++ticks; });
    timer.setEnabled(true);
    usleep(30000); // a handler that runs for 30 ms
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 1);
    timer.setEnabled(false);
    spin(20);
    QCOMPARE(ticks, 1);
}

namespace
{

bool isTimerFd(int fd)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0
        && std::string(target, static_cast<std::size_t>(length)) == "anon_inode:[timerfd]";
}

// Empties a timer's descriptor just before each notification of it is delivered, as happens
// when the event loop learns of it late: every notification then has nothing to read.
class TimerFdDrainer : public QObject
{
public:
    int notifications = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *notifier = qobject_cast<QSocketNotifier *>(object);
        if (event->type() == QEvent::SockAct && notifier != nullptr
            && isTimerFd(static_cast<int>(notifier->socket()))) {
            std::uint64_t expirations = 0;
            if (::read(static_cast<int>(notifier->socket()), &expirations, sizeof expirations)
                == sizeof expirations) {
                ++notifications;
            }
        }
        return false;
    }
};

} // namespace

void MainWindowTest::aNotificationWithNothingToReadIsNoTick()
{
    RunTimer timer;
    timer.setInterval(2);
    int ticks = 0;
    connect(&timer, &RunTimer::timeout, [&] { ++ticks; });
    TimerFdDrainer drainer;
    QCoreApplication::instance()->installEventFilter(&drainer);
    timer.setEnabled(true);
    QVERIFY(spinUntil([&] { return drainer.notifications >= 5; }, 30000));
    QCoreApplication::instance()->removeEventFilter(&drainer);
    QCOMPARE(ticks, 0);
    // The same timer ticks once its expirations are left to it.
    QVERIFY(spinUntil([&] { return ticks > 0; }, 30000));
    timer.setEnabled(false);
}

// Space must not reach the hidden Start button; Escape brings the panel back as a click does.
void MainWindowTest::keysDuringARun()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(5);
    w.btnStart->setFocus();
    QTest::keyClick(w.btnStart, Qt::Key_Space);
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(!w.Panel1->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(spinUntil([&] { return w.TPaper->x() >= 50; }, 5000));

    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(focused, Qt::Key_Space);
    QVERIFY2(w.TPaper->x() >= 50, "Space restarted the run");
    QVERIFY(!w.Panel1->isVisible());

    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(w.Panel1->isVisible());
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(!w.MemoGuidance->isVisible());
    QCOMPARE(w.geometry(), screenGeometry());
    QVERIFY(w.TPaper->x() >= 50);
}

namespace
{

// The desktop's screen saver service, as far as the program uses it.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls.append(
            QStringLiteral("Inhibit %1 (%2)").arg(application, reason.isEmpty() ? "" : "why"));
        return ++lastCookie_;
    }
    void UnInhibit(uint cookie) { calls.append(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
    uint lastCookie_ = 40;
};

} // namespace

void MainWindowTest::theScreenSaverIsHeldOffDuringARun()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QSKIP("no session bus (the test command runs this under dbus-run-session)");
    }
    FakeScreenSaver screenSaver;
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
        QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(1);
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QTRY_COMPARE(screenSaver.calls, QStringList { "Inhibit Wexmoor (why)" });
    // Released when the run ends.
    QVERIFY(spinUntil([&] { return !w.Timer1->enabled(); }, 30000));
    QTRY_COMPARE(screenSaver.calls, (QStringList { "Inhibit Wexmoor (why)", "UnInhibit 41" }));

    // And when the window closes in the middle of a run.
    w.tbSpeed->setValue(100);
    w.FormClick();
    QTest::mouseClick(w.btnStart, Qt::LeftButton, {}, centreOf(w.btnStart));
    QTRY_COMPARE(screenSaver.calls.size(), 3);
    QVERIFY(w.close());
    QTRY_COMPARE(screenSaver.calls.last(), QStringLiteral("UnInhibit 42"));

    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
