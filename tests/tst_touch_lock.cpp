// Touch input on the main window, as a tissue and a finger give it: locked from Start on, so
// that wiping presses nothing; unlocked by a touch held still; free at rest.
#include "guide_motion.h"
#include "guide_shape.h"
#include "hold_ring.h"
#include "hold_ring_view.h"
#include "main.h"
#include "run_timer.h"
#include "settings_file.h"
#include "touch_guard.h"

#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace
{

// Where a gesture lands; pointOn() turns it into a point in the window.
enum class Target { Surface, Guide, Start, Exit, Slider };

// How the window stands when the gesture comes.
enum class Before {
    Locked, // Start pressed with the mouse, panel hidden
    LockedPanelShown, // ...then the panel shown by a mouse click
    UnlockedByHolding, // ...then the panel shown by a touch held still
};

// What the gesture did.
enum class Outcome { Nothing, RunRestarted, Closed, SpeedChanged };

} // namespace

// Qt Test keeps the table's values by meta type, so addColumn and QFETCH need these enums
// declared.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Outcome)

class TouchLockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gestures_data();
    void gestures();
    void aTouchHeldButMovingDoesNotUnlock();
    void aCancelledTouchIsNoHold();
    void aMouseClickStillShowsThePanel();
    void atRestATouchPressesAButton();
    void aHeldTouchShowsARingThatFills();
    void theRingGoesWhenTheHoldEnds_data();
    void theRingGoesWhenTheHoldEnds();

private:
    void createWindow();
    QPoint pointOn(Target target) const;
    void tap(const QPoint &at);
    void swipe(const QPoint &from, const QPoint &to);
    void holdStill(const QPoint &at);
    void startWithTheMouse();
    void clickTheSurface();

    // One device serves all the gestures, so a press, its moves and its release belong to the same
    // touch. A finger left down would carry over into the next test.
    QPointingDevice *touchScreen_ = nullptr;
    std::unique_ptr<TfrmMain> window_;
    QString settingsPath_;
};

void TouchLockTest::initTestCase()
{
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    touchScreen_ = QTest::createTouchDevice();
    settingsPath_ = QString::fromStdString(SettingsPath());
}

// Runs before each test and each row of a table. The settings file goes before the window is made,
// so no row starts with what an earlier one saved.
void TouchLockTest::init()
{
    QFile::remove(settingsPath_);
    createWindow();
}

// Runs after a failed test too, and the window may be missing if it could not be made. The file is
// removed last, when the window is gone, so that nothing written while it closes stays behind.
void TouchLockTest::cleanup()
{
    if (window_) {
        window_->Timer1->setEnabled(false);
        window_->hide();
        window_.reset();
    }
    QFile::remove(settingsPath_);
}

void TouchLockTest::createWindow()
{
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// The points are in the window's coordinates, since the touches are sent to the window and not to
// the button or slider under them.
QPoint TouchLockTest::pointOn(Target target) const
{
    TfrmMain &w = *window_;
    switch (target) {
    case Target::Surface:
        return QPoint(w.width() - 30, w.height() - 30);
    case Target::Guide:
        // geometry() is in the parent's coordinates, so this needs the guide to be a direct child
        // of the window. The buttons and the slider go through mapTo, which works at any depth.
        return w.TPaper->geometry().center();
    case Target::Start:
        return w.btnStart->mapTo(&w, w.btnStart->rect().center());
    case Target::Exit:
        return w.btnExit->mapTo(&w, w.btnExit->rect().center());
    case Target::Slider:
        // The thumb, at the middle of the range.
        return w.tbSpeed->mapTo(&w, w.tbSpeed->rect().center());
    }
    return {};
}

void TouchLockTest::tap(const QPoint &at)
{
    // The temporary sequence sends its event when it is destroyed, at the end of the statement.
    // Two statements thus make two events, a press and then a release.
    QTest::touchEvent(window_.get(), touchScreen_).press(0, at);
    QTest::touchEvent(window_.get(), touchScreen_).release(0, at);
    QCoreApplication::processEvents();
}

void TouchLockTest::swipe(const QPoint &from, const QPoint &to)
{
    QTest::touchEvent(window_.get(), touchScreen_).press(0, from);
    for (int i = 1; i <= 10; ++i) {
        // Ten equal steps; multiplying before dividing makes the last one land exactly on the end.
        // A drag of (60, 0) moves 6 pixels a step, one of (-200, 150) moves (-20, 15).
        QTest::touchEvent(window_.get(), touchScreen_).move(0, from + (to - from) * i / 10);
    }
    QTest::touchEvent(window_.get(), touchScreen_).release(0, to);
    QCoreApplication::processEvents();
}

void TouchLockTest::holdStill(const QPoint &at)
{
    QTest::touchEvent(window_.get(), touchScreen_).press(0, at);
    // A finger is never quite still: this small shift has to leave the hold running.
    QTest::touchEvent(window_.get(), touchScreen_).move(0, at + QPoint(2, -1));
    // The panel must show while the finger is still down, so the release comes only after it. The
    // wait runs the event loop and ends as soon as the panel is visible; three times the hold time
    // is only the limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(window_->Panel1->isVisible(), 3 * TouchGuard::HoldMilliseconds);
    QTest::touchEvent(window_.get(), touchScreen_).release(0, at + QPoint(2, -1));
    QCoreApplication::processEvents();
}

void TouchLockTest::startWithTheMouse()
{
    QTest::mouseClick(window_->btnStart, Qt::LeftButton, {}, window_->btnStart->rect().center());
    QVERIFY(window_->Timer1->isTicking());
    // Stopped, so that the guide stays put where the test taps.
    window_->Timer1->setEnabled(false);
    window_->TPaper->move(300, 200);
    // Kept in step with the widget moved above. The value must not be 0, because the tests
    // recognise a new run by GuideLeft being back at 0.
    GuideMotion.GuideLeft = 300;
    GuideMotion.GuideTop = 200;
}

void TouchLockTest::clickTheSurface()
{
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, pointOn(Target::Surface));
    QVERIFY(window_->Panel1->isVisible());
}

// Each row gives the state before, the place touched, whether the finger swipes, and the one
// outcome allowed. The locked rows and the unlocked ones use the same targets on the panel, so the
// lock alone accounts for the difference.
void TouchLockTest::gestures_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("swiped");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("locked: a tap on the surface")
        << Before::Locked << Target::Surface << false << Outcome::Nothing;
    QTest::newRow("locked: a tap on the guide")
        << Before::Locked << Target::Guide << false << Outcome::Nothing;
    QTest::newRow("locked: a swipe across the surface")
        << Before::Locked << Target::Surface << true << Outcome::Nothing;
    QTest::newRow("locked: a tap on Start after a click showed the panel")
        << Before::LockedPanelShown << Target::Start << false << Outcome::Nothing;
    QTest::newRow("locked: a tap on Exit after a click showed the panel")
        << Before::LockedPanelShown << Target::Exit << false << Outcome::Nothing;
    // The swiped column is false here but has no effect: gestures() always drags the slider.
    QTest::newRow("locked: the slider's thumb dragged after a click showed the panel")
        << Before::LockedPanelShown << Target::Slider << false << Outcome::Nothing;
    QTest::newRow("locked: a swipe over the panel")
        << Before::LockedPanelShown << Target::Start << true << Outcome::Nothing;
    QTest::newRow("unlocked: a tap on Start after a hold showed the panel")
        << Before::UnlockedByHolding << Target::Start << false << Outcome::RunRestarted;
    QTest::newRow("unlocked: a tap on Exit after a hold showed the panel")
        << Before::UnlockedByHolding << Target::Exit << false << Outcome::Closed;
    QTest::newRow("unlocked: the slider's thumb dragged after a hold showed the panel")
        << Before::UnlockedByHolding << Target::Slider << false << Outcome::SpeedChanged;
}

void TouchLockTest::gestures()
{
    QFETCH(Before, before);
    QFETCH(Target, target);
    QFETCH(bool, swiped);
    QFETCH(Outcome, outcome);
    TfrmMain &w = *window_;

    startWithTheMouse();
    if (before == Before::LockedPanelShown) {
        clickTheSurface();
    } else if (before == Before::UnlockedByHolding) {
        holdStill(pointOn(Target::Surface));
        QVERIFY(!w.touchGuard().locked());
    }
    // Read after the setup and just before the gesture, so that only what the gesture changes is
    // compared.
    const bool panelBefore = w.Panel1->isVisible();
    const int speedBefore = w.tbSpeed->value();

    const QPoint at = pointOn(target);
    if (target == Target::Slider) {
        // The thumb dragged to the right.
        swipe(at, at + QPoint(60, 0));
    } else if (swiped) {
        swipe(at, at + QPoint(-200, 150));
    } else {
        tap(at);
    }

    QCOMPARE(w.isVisible(), outcome != Outcome::Closed);
    if (outcome != Outcome::Closed) {
        // Start hides the panel again.
        QCOMPARE(w.Panel1->isVisible(), panelBefore && outcome != Outcome::RunRestarted);
    }
    // The setup left the guide at 300 with the timer stopped, so both conditions hold together
    // only if Start was pressed again. In all other rows the comparison expects false, which also
    // catches a restart nobody asked for.
    QCOMPARE(GuideMotion.GuideLeft == 0 && w.Timer1->isTicking(), outcome == Outcome::RunRestarted);
    QCOMPARE(w.tbSpeed->value() != speedBefore, outcome == Outcome::SpeedChanged);
    // Holds whatever the outcome: the timer's interval follows the slider when it is dragged and
    // stays equal to it when it is not.
    QCOMPARE(w.Timer1->interval(), w.tbSpeed->value());
}

void TouchLockTest::aTouchHeldButMovingDoesNotUnlock()
{
    TfrmMain &w = *window_;
    startWithTheMouse();
    const QPoint at = pointOn(Target::Surface);
    QTest::touchEvent(&w, touchScreen_).press(0, at);
    QTest::touchEvent(&w, touchScreen_).move(0, at + QPoint(-40, 0));
    // The move ends the hold at once; past its time, nothing has come of it either.
    QVERIFY(!w.touchGuard().holdDeadline());
    // qWait keeps the event loop running, so a hold still pending would have time to fire and show
    // the panel.
    QTest::qWait(TouchGuard::HoldMilliseconds + 500);
    QVERIFY(!w.Panel1->isVisible());
    QTest::touchEvent(&w, touchScreen_).release(0, at + QPoint(-40, 0));
    QVERIFY(w.touchGuard().locked());
}

// The system may take a touch back (a gesture of its own, a palm rejected): it is then no
// longer down, so it cannot become a hold, and it is dropped as the rest of that touch is.
void TouchLockTest::aCancelledTouchIsNoHold()
{
    TfrmMain &w = *window_;
    startWithTheMouse();
    const QPoint at = pointOn(Target::Surface);
    QTest::touchEvent(&w, touchScreen_).press(0, at);
    // Shows that a hold had begun; without this, its absence after the cancel would prove nothing.
    QVERIFY(w.touchGuard().holdDeadline());

    QEventPoint point(0, QEventPoint::Released, at, w.mapToGlobal(at));
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen_, Qt::NoModifier, { point });
    // Cleared first, so that the event being accepted afterwards shows that it was handled and not
    // just left at its default.
    cancel.setAccepted(false);
    QVERIFY(w.windowHandle());
    // Sent to the native window and not to the widget, so that it enters where touches from the
    // system do.
    QCoreApplication::sendEvent(w.windowHandle(), &cancel);
    QVERIFY(cancel.isAccepted());
    QVERIFY(!w.touchGuard().holdDeadline());
    QTest::qWait(TouchGuard::HoldMilliseconds + 500);
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(w.touchGuard().locked());
}

void TouchLockTest::aMouseClickStillShowsThePanel()
{
    startWithTheMouse();
    clickTheSurface();
    // The mouse works on the panel; touch stays locked.
    QVERIFY(window_->touchGuard().locked());
    // A second press of Start during the same run: the guide, put at 300 by the setup, must be
    // back at 0.
    QTest::mouseClick(window_->btnStart, Qt::LeftButton, {}, window_->btnStart->rect().center());
    QVERIFY(window_->Timer1->isTicking());
    QCOMPARE(GuideMotion.GuideLeft, 0);
}

// No run is started first: the new window from init() is at rest, where touch is free. Pressing
// Start by touch then locks it, just as the mouse does.
void TouchLockTest::atRestATouchPressesAButton()
{

    TfrmMain &w = *window_;
    tap(pointOn(Target::Start));
    QVERIFY(w.Timer1->isTicking());
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(w.touchGuard().locked());
}

void TouchLockTest::aHeldTouchShowsARingThatFills()
{
    TfrmMain &w = *window_;
    startWithTheMouse();
    // Found by type and object name, so renaming the object makes this null and the next check
    // fails.
    auto *ring = w.findChild<HoldRingView *>(QStringLiteral("holdRing"));
    QVERIFY(ring != nullptr);
    QVERIFY(!ring->isVisible());
    const QPoint at = pointOn(Target::Surface);
    QTest::touchEvent(&w, touchScreen_).press(0, at);
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->geometry().center(), at);
    // It fills, never emptying, until the hold shows the panel; then it goes.
    QList<int> seen { ring->filled() };
    QElapsedTimer waited;
    waited.start();
    // Ends when the panel shows, or at three times the hold time, so that a hold that never
    // completes fails the check below instead of hanging.
    while (!w.Panel1->isVisible() && waited.elapsed() < 3 * TouchGuard::HoldMilliseconds) {
        QTest::qWait(20);
        // Looked at only while visible, so that a ring reset as it hides is not taken for one that
        // empties. Only changed values are recorded.
        if (ring->isVisible() && ring->filled() != seen.last()) {
            QVERIFY2(ring->filled() > seen.last(), "the ring emptied while held");
            seen << ring->filled();
        }
    }
    QVERIFY(w.Panel1->isVisible());
    // The value at the press is counted, so three means that the ring grew at least twice.
    QVERIFY2(seen.size() >= 3, "the ring did not fill step by step");
    QVERIFY(!ring->isVisible());
    QTest::touchEvent(&w, touchScreen_).release(0, at);
}

void TouchLockTest::theRingGoesWhenTheHoldEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the finger lifted") << QStringLiteral("lift");
    QTest::newRow("the finger moved away") << QStringLiteral("move");
    QTest::newRow("a second finger") << QStringLiteral("second");
}

void TouchLockTest::theRingGoesWhenTheHoldEnds()
{
    QFETCH(QString, how);
    TfrmMain &w = *window_;
    startWithTheMouse();
    auto *ring = w.findChild<HoldRingView *>(QStringLiteral("holdRing"));
    QVERIFY(ring != nullptr);
    const QPoint at = pointOn(Target::Surface);
    QTest::touchEvent(&w, touchScreen_).press(0, at);
    QVERIFY(ring->isVisible());
    if (how == QLatin1String("lift")) {
        QTest::touchEvent(&w, touchScreen_).release(0, at);
    } else if (how == QLatin1String("move")) {
        // Ten pixels beyond the distance that still counts as holding still, so the test follows
        // if that limit is changed.
        QTest::touchEvent(&w, touchScreen_).move(0, at + QPoint(TouchGuard::StillDistance + 10, 0));
    } else {
        // Any value other than the two above comes here. Marking the first finger stationary keeps
        // it down in the same event in which the second lands.
        QTest::touchEvent(&w, touchScreen_).stationary(0).press(1, at + QPoint(60, 60));
    }
    // Checked without waiting: the ring has to go while the event itself is handled, not at a
    // later tick.
    QVERIFY(!ring->isVisible());
    // Nothing else changed: the panel stays hidden and touch stays locked.
    QVERIFY(!w.Panel1->isVisible());
    QVERIFY(w.touchGuard().locked());
    // The first row has already lifted its finger; the other two lift theirs here, so that the
    // shared device has none down when the next row starts.
    if (how == QLatin1String("move")) {
        QTest::touchEvent(&w, touchScreen_)
            .release(0, at + QPoint(TouchGuard::StillDistance + 10, 0));
    } else if (how == QLatin1String("second")) {
        QTest::touchEvent(&w, touchScreen_).release(0, at).release(1, at + QPoint(60, 60));
    }
}

// Makes the application object and runs the tests. The moc file is included after it because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TouchLockTest)
#include "tst_touch_lock.moc"
