// The shared frame pacer as the Qt window uses it, on a plain window with a clock the test
// moves: which repaints it lets through, which it holds, and when it paints what it held.
#include "update_request_filter.h"

#include <QPaintEvent>
#include <QtTest>

namespace
{

constexpr qint64 ms = 1'000'000;

class CountedWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class FramePacerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesFollowTheLesserOfStepsAndDisplay_data();
    void framesFollowTheLesserOfStepsAndDisplay();
    void aRepaintInAPaintedSlotWaitsForTheNextStep();
    void theLastStepIsPaintedAtOnce();
    void aHeldFrameIsPaintedWhenStepsStop();
    void atRestNothingIsHeld();

private:
    // One step at the given time, as the window does it: move something, then tell the pacer.
    void step(qint64 at, bool last = false);
    // Delivers the window's pending repaint request, and nothing else (no timers run).
    void deliverRepaint();
    // Steps three times in one display frame: the first is painted, the rest held. Returns
    // where that frame's slot begins.
    qint64 holdAFrame();

    qint64 now_ = 0;
    CountedWindow *window_ = nullptr;
    UpdateRequestFilter *pacer_ = nullptr;
};

void FramePacerTest::init()
{
    now_ = 1000 * ms;
    window_ = new CountedWindow;
    window_->resize(100, 100);
    pacer_ = new UpdateRequestFilter(window_, [this] { return now_; });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QCoreApplication::processEvents();
    window_->paints = 0;
}

void FramePacerTest::cleanup()
{
    delete window_;
    window_ = nullptr;
}

void FramePacerTest::step(qint64 at, bool last)
{
    now_ = at;
    window_->update(QRect(0, 0, 10, 10));
    pacer_->stepped(last);
    deliverRepaint();
}

void FramePacerTest::deliverRepaint()
{
    QCoreApplication::sendPostedEvents(window_, QEvent::UpdateRequest);
}

void FramePacerTest::framesFollowTheLesserOfStepsAndDisplay_data()
{
    QTest::addColumn<int>("speed");
    QTest::newRow("speed 5") << 5;
    QTest::newRow("speed 12") << 12;
    QTest::newRow("speed 16") << 16;
    QTest::newRow("speed 17") << 17;
    QTest::newRow("speed 33") << 33;
}

void FramePacerTest::framesFollowTheLesserOfStepsAndDisplay()
{
    QFETCH(int, speed);
    const qint64 frame = pacer_->frameNanoseconds();
    const qint64 start = now_;
    const qint64 seconds = 5;
    for (qint64 at = start; at < start + seconds * 1000 * ms; at += speed * ms) {
        step(at);
    }
    const double framesPerSecond = double(window_->paints) / seconds;
    const double expected = std::min(1000.0 / speed, 1e9 / frame);
    QVERIFY2(qAbs(framesPerSecond - expected) <= 0.05 * expected,
        qPrintable(QString("%1 frames a second, not about %2").arg(framesPerSecond).arg(expected)));
}

qint64 FramePacerTest::holdAFrame()
{
    const qint64 frame = pacer_->frameNanoseconds();
    const qint64 slot = (now_ / frame + 1) * frame;
    step(slot);
    step(slot + frame / 4);
    step(slot + frame / 2);
    [&] {
        QCOMPARE(window_->paints, 1);
        QVERIFY(pacer_->isHoldingAFrame());
    }();
    return slot;
}

void FramePacerTest::aRepaintInAPaintedSlotWaitsForTheNextStep()
{
    const qint64 slot = holdAFrame();
    // The first step in the next slot paints the held frame, with both moves in it.
    now_ = slot + pacer_->frameNanoseconds() + 1;
    pacer_->stepped(false);
    QCOMPARE(window_->paints, 2);
    QVERIFY(!pacer_->isHoldingAFrame());
}

void FramePacerTest::theLastStepIsPaintedAtOnce()
{
    const qint64 slot = holdAFrame();
    now_ = slot + pacer_->frameNanoseconds() * 3 / 4;
    window_->update(QRect(0, 0, 10, 10));
    pacer_->stepped(true);
    QCOMPARE(window_->paints, 2);
    QVERIFY(!pacer_->isHoldingAFrame());
}

void FramePacerTest::aHeldFrameIsPaintedWhenStepsStop()
{
    const qint64 slot = holdAFrame();
    // No step comes to paint it: the pacer's own timer does, once the next slot has begun.
    now_ = slot + pacer_->frameNanoseconds() + 1;
    QTRY_COMPARE(window_->paints, 2);
}

void FramePacerTest::atRestNothingIsHeld()
{
    // Without steps coming, a repaint goes through even in a slot that has had its frame.
    window_->update();
    deliverRepaint();
    window_->update();
    deliverRepaint();
    QCOMPARE(window_->paints, 2);
    // After the last step of a run, too.
    step(now_ + 100 * ms);
    step(now_ + 1 * ms, true);
    window_->paints = 0;
    window_->update();
    deliverRepaint();
    QCOMPARE(window_->paints, 1);
}

QTEST_MAIN(FramePacerTest)
#include "tst_frame_pacer.moc"
