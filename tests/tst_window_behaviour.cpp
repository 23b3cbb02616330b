// The window as people meet it: a double click on Start, Enter on a button, the speed slider
// for screen readers, sign-out, the fonts of hints and the error box, and where the window
// rests on a small screen.
#include "application_identity.h"
#include "error_box.h"
#include "guide_shape.h"
#include "io_fault.h"
#include "main.h"
#include "run_timer.h"
#include "settings_file.h"
#include "window_fonts.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSlider>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The entry through which Qt Test gives the window system's mouse events, with their time stamps.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
    int timestamp);

namespace
{

// A press or a release of the left button at a point of the screen, at a time.
void mouseAt(QWidget &window, QPoint global, QEvent::Type type, int timestamp)
{
    QWindow *handle = window.windowHandle();
    const Qt::MouseButtons state = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(handle, handle->mapFromGlobal(global), global, state, Qt::LeftButton, type,
        Qt::NoModifier, timestamp);
    QCoreApplication::processEvents();
}

} // namespace

class WindowBehaviourTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theProgramIsNamedAfterItsMenuEntry();
    void restsWithinTheWorkArea();
    void aDoubleClickOnStartIsOneAction_data();
    void aDoubleClickOnStartIsOneAction();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterDuringARunPressesNothing();
    void theSpeedSliderHasAnAccessibleName();
    void theSessionsEndSavesTheSpeed();
    void aFailedSaveAtTheSessionsEndShowsNothing();
    void hintsAndTheErrorBoxUseTheWindowsFonts();

private:
    void createWindow();
    QByteArray readSettings() const;

    QString settingsPath_;
    std::unique_ptr<TfrmMain> window_;
    QStringList errors_;
};

void WindowBehaviourTest::initTestCase()
{
    SetApplicationIdentity();
}

void WindowBehaviourTest::init()
{
    settingsPath_ = QString::fromStdString(SettingsPath());
    QFile::remove(settingsPath_);
    QDir(settingsPath_).removeRecursively();
    errors_.clear();
    ReplaceErrorBox([this](const QString &, const QString &text) { errors_.append(text); });
}

void WindowBehaviourTest::cleanup()
{
    if (window_) {
        window_->Timer1->setEnabled(false);
        window_->hide();
        window_.reset();
    }
    QFile::remove(settingsPath_);
    QDir(settingsPath_).removeRecursively();
}

void WindowBehaviourTest::createWindow()
{
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QByteArray WindowBehaviourTest::readSettings() const
{
    QFile file(settingsPath_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WindowBehaviourTest::theProgramIsNamedAfterItsMenuEntry()
{
    QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("Wexmoor"));
    const QString entry = QGuiApplication::desktopFileName();
    QCOMPARE(entry, QStringLiteral("org.wexmoor.Wexmoor"));
    QVERIFY2(QFile::exists(QStringLiteral(WEXMOOR_APP_SOURCES "/") + entry + ".desktop.in"),
        "the menu entry bears the name");
}

// Centred in the work area, but with the frame's top-left corner never outside it: on a
// screen lower than the window, the caption bar and Start stay on the screen.
void WindowBehaviourTest::restsWithinTheWorkArea()
{
    createWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window_->frameGeometry();
    QVERIFY2(area.contains(frame.topLeft()),
        qPrintable(QStringLiteral("frame at %1,%2 in %3x%4")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(area.width())
                       .arg(area.height())));
    for (const auto &[start, room, length, at] :
        { std::tuple { area.left(), area.width(), frame.width(), frame.left() },
            std::tuple { area.top(), area.height(), frame.height(), frame.top() } }) {
        const int centred = start + (room - length) / 2;
        QCOMPARE(at, std::max(start, centred));
    }
    QVERIFY(area.contains(window_->btnStart->mapToGlobal(window_->btnStart->rect().center())));
}

void WindowBehaviourTest::aDoubleClickOnStartIsOneAction_data()
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    const int distance = hints->mouseDoubleClickDistance();
    QTest::addColumn<int>("after");
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<bool>("panelBack");
    QTest::newRow("a double click") << interval / 3 << QPoint(0, 0) << false;
    QTest::newRow("a double click that moved a little")
        << interval / 3 << QPoint(distance, -distance) << false;
    QTest::newRow("a second click after the double-click time") << interval << QPoint(0, 0) << true;
    QTest::newRow("a second click farther than the double-click distance")
        << interval / 3 << QPoint(distance + 1, 0) << true;
}

// The second click of a double click on Start lands on the run surface, where a click brings
// the panel back: it belongs to the click that started the run, and does nothing.
void WindowBehaviourTest::aDoubleClickOnStartIsOneAction()
{
    QFETCH(int, after);
    QFETCH(QPoint, moved);
    QFETCH(bool, panelBack);
    createWindow();
    TfrmMain &w = *window_;
    // Slow, so that the guide is nowhere near the second click.
    w.tbSpeed->setValue(200);
    const QPoint start = w.btnStart->mapToGlobal(w.btnStart->rect().center());
    const int t0 = 100'000;
    mouseAt(w, start, QEvent::MouseButtonPress, t0);
    mouseAt(w, start, QEvent::MouseButtonRelease, t0 + 40);
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(!w.Panel1->isVisible());
    // The run surface now lies under the pointer, not the guide.
    QVERIFY(!w.TPaper->geometry().contains(w.mapFromGlobal(start + moved)));

    mouseAt(w, start + moved, QEvent::MouseButtonPress, t0 + after);
    mouseAt(w, start + moved, QEvent::MouseButtonRelease, t0 + after + 40);
    QCOMPARE(w.Panel1->isVisible(), panelBack);
    QVERIFY(w.Timer1->isTicking());

    // A later click works as ever.
    if (!panelBack) {
        const int later
            = t0 + after + 40 + QGuiApplication::styleHints()->mouseDoubleClickInterval();
        mouseAt(w, start + moved, QEvent::MouseButtonPress, later);
        mouseAt(w, start + moved, QEvent::MouseButtonRelease, later + 40);
        QVERIFY(w.Panel1->isVisible());
    }
}

void WindowBehaviourTest::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return on Start") << "start" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter on Start")
        << "start" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space on Start") << "start" << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Return on Exit") << "exit" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter on Exit")
        << "exit" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    // No button is the window's default: Enter elsewhere presses none.
    QTest::newRow("Return on the speed slider")
        << "slider" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

void WindowBehaviourTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    createWindow();
    TfrmMain &w = *window_;
    QWidget *target = button == "start" ? static_cast<QWidget *>(w.btnStart)
        : button == "exit"              ? static_cast<QWidget *>(w.btnExit)
                                        : w.tbSpeed;
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    if (target == w.tbSpeed) {
        QVERIFY(!w.Timer1->enabled());
        QVERIFY(w.isVisible());
        QCOMPARE(w.tbSpeed->value(), 100);
    } else if (target == w.btnStart) {
        QVERIFY(w.Timer1->isTicking());
        QVERIFY(!w.Panel1->isVisible());
    } else {
        QVERIFY(!w.isVisible());
        QCOMPARE(readSettings(), QByteArray("[Wexmoor]\r\nSpeed=100\r\n"));
    }
}

// During a run the panel is hidden, and Enter reaches none of its buttons.
void WindowBehaviourTest::enterDuringARunPressesNothing()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(5);
    w.btnStart->setFocus();
    QTest::keyClick(w.btnStart, Qt::Key_Return);
    QVERIFY(w.Timer1->isTicking());
    QTRY_VERIFY_WITH_TIMEOUT(w.TPaper->x() >= 50, 60'000);
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY2(w.TPaper->x() >= 50, "Enter restarted the run");
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(w.isVisible());
}

void WindowBehaviourTest::theSpeedSliderHasAnAccessibleName()
{
    createWindow();
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(window_->tbSpeed);
    QVERIFY(slider != nullptr);
    QCOMPARE(slider->role(), QAccessible::Slider);
    QCOMPARE(slider->text(QAccessible::Name), QStringLiteral("クリーニングの速度を設定します"));
}

// QSessionManager cannot be made outside Qt, so the session's request is played through the
// handler the window connects to it; that it is connected is checked by taking it off.
void WindowBehaviourTest::theSessionsEndSavesTheSpeed()
{
    createWindow();
    TfrmMain &w = *window_;
    w.tbSpeed->setValue(42);
    w.commitSessionData();
    QCOMPARE(readSettings(), QByteArray("[Wexmoor]\r\nSpeed=42\r\n"));
    QVERIFY(errors_.isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, &w, nullptr));
}

void WindowBehaviourTest::aFailedSaveAtTheSessionsEndShowsNothing()
{
    createWindow();
    TfrmMain &w = *window_;
    QVERIFY(QDir().mkdir(settingsPath_));
    w.commitSessionData();
    QVERIFY(errors_.isEmpty());
    // The session then closes the window: that goes through, without a box, too.
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QVERIFY(errors_.isEmpty());
    QVERIFY(QFileInfo(settingsPath_).isDir());
}

void WindowBehaviourTest::hintsAndTheErrorBoxUseTheWindowsFonts()
{
    createWindow();
    const QStringList families = window_->font().families();
    QCOMPARE(families, WindowFontFamilies());
    QCOMPARE(QToolTip::font().families(), families);

    // The real box, closed as soon as it shows.
    ReplaceErrorBox(nullptr);
    QStringList boxFamilies;
    QStringList labelFamilies;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        boxFamilies = box->font().families();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("テスト.")) {
                labelFamilies = label->font().families();
            }
        }
        box->done(QMessageBox::Ok);
    });
    closer.start(20);
    ShowErrorBox(QStringLiteral("テスト."));
    closer.stop();
    QCOMPARE(boxFamilies, families);
    QCOMPARE(labelFamilies, families);
}

QTEST_MAIN(WindowBehaviourTest)
#include "tst_window_behaviour.moc"
