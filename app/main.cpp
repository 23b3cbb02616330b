#include "main.h"

#include "error_box.h"
#include "guide_shape.h"
#include "run_surface_geometry.h"
#include "run_timer.h"
#include "screen_saver_inhibitor.h"
#include "session_end.h"
#include "start_double_click.h"
#include "uncovered_black.h"
#include "update_request_filter.h"
#include "window_frame.h"
#include "x11_property_change_watch.h"
#include "x11_run_painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent)
    , MainWindowHandlers(static_cast<MainView &>(*this))
{
    frmMain = this;
    runSurface_ = new RunSurfaceGeometry(this);
    createControls();
    // Until a window manager tells the frame, the window is as large as its client.
    placeAtRest(size());
    runPainter_ = X11RunPainter::create(*this, *TPaper);
    RunHandler([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::setPanelVisible(bool visible)
{
    if (visible && runPainter_) {
        runPainter_->end();
    }
    Panel1->setVisible(visible);
    // Qt leaves the focus on a hidden button when nothing else can take it; the window takes
    // it instead, so that no key reaches the hidden panel.
    if (!visible && Panel1->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

void TfrmMain::enterRunMode()
{
    if (runPainter_) {
        runPainter_->askWindowFormat();
    }
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    setWindowTitle(QString());
    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        const Qt::WindowFlags frameless = windowFlags() | Qt::FramelessWindowHint;
        if (QWindow *handle = windowHandle()) {
            // Told to the shown window directly: QWidget::setWindowFlags would unmap and map it
            // again, and a window manager may lose it or its state on the way.
            overrideWindowFlags(frameless);
            handle->setFlags(frameless);
        } else {
            setWindowFlags(frameless);
        }
    }
    FillUnpaintedWithBlack(*this);
    const QSize shownBefore = size();
    runSurface_->forget();
    setGeometry(runSurface_->geometry());
    // A window manager may keep its panels above a plain window, and on Wayland a window cannot
    // place itself: the full-screen state covers the screen there too. What showFullScreen does,
    // but the window Start was pressed in is active already, and asking for that again would
    // cost a round trip to the display server.
    setWindowState(
        (windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    setVisible(true);
    if (!isActiveWindow()) {
        activateWindow();
    }
    copyGuideWhenStepsAreFrames();
    if (runPainter_) {
        runPainter_->begin(shownBefore);
    }
}

// On the run surface, where ticks come no faster than display frames, every move is a frame of
// its own: copying the guide on the X server then costs less than repainting it.
void TfrmMain::copyGuideWhenStepsAreFrames()
{
    const bool running = windowFlags() & Qt::FramelessWindowHint;
    const qint64 tick = qint64(Timer1->interval()) * 1'000'000;
    TPaper->setCopiedOnMove(running && tick >= pacer_->frameNanoseconds());
}

void TfrmMain::hideGuidance()
{
    MemoGuidance->hide();
}

void TfrmMain::placeGuide(int left, int top)
{
    // The X server's run painter moves the guide widget once a painted frame.
    if (runPainter_ && runPainter_->active()) {
        runPainter_->moved(left, top);
        return;
    }
    TPaper->move(left, top);
}

layout::Size TfrmMain::guideSize() const
{
    return { TPaper->width(), TPaper->height() };
}

layout::Size TfrmMain::screenSize() const
{
    const QRect screen = runSurface_->geometry();
    return { screen.width(), screen.height() };
}

void TfrmMain::guideStepped(bool runEnded)
{
    if (runPainter_ && runPainter_->active()) {
        runPainter_->stepped(runEnded);
    } else {
        pacer_->stepped(runEnded);
    }
}

int TfrmMain::speedPosition() const
{
    return tbSpeed->value();
}

void TfrmMain::setSpeedPosition(int position)
{
    tbSpeed->setValue(position);
}

RunTimerBase &TfrmMain::runTimer()
{
    return *Timer1;
}

void TfrmMain::showError(const std::string &text)
{
    ShowErrorBox(QString::fromUtf8(text));
}

void TfrmMain::requestClose()
{
    close();
}

bool TfrmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!shownOnce_) {
            shownOnce_ = true;
            // Without a window manager nobody else gives the new window the keyboard.
            activateWindow();
        }
        sizeFromFrame();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        sizeFromFrame();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The window's outer size is fixed, frame included; the frame is known only once a window
// manager has framed the window, so the client is sized again then, once.
void TfrmMain::sizeFromFrame()
{
    if (sizedFromFrame_ || windowHandle() == nullptr || (windowFlags() & Qt::FramelessWindowHint)) {
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) {
        return;
    }
    sizedFromFrame_ = true;
    // Not from inside its own call.
    QTimer::singleShot(0, this, [this] { frameWatch_.reset(); });
    const window_frame::Sizes sizes
        = window_frame::FramedSizes({ frame.left(), frame.top(), frame.right(), frame.bottom() });
    resize(sizes.client.width, sizes.client.height);
    placeAtRest(QSize(sizes.outer.width, sizes.outer.height));
}

// Centred in the work area, the frame's top-left corner never outside it.
void TfrmMain::placeAtRest(const QSize &outer)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const window_frame::Point at
        = window_frame::PlaceInWorkArea({ area.left(), area.top(), area.width(), area.height() },
            { outer.width(), outer.height() });
    move(at.x, at.y);
}

void TfrmMain::commitSessionData()
{
    sessionEnding_ = true;
    SaveAtSessionEnd(tbSpeed->value());
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A session that ends closes the window after it has saved; a box or a refusal then would
    // hold the session up.
    if (sessionEnding_) {
        SaveAtSessionEnd(tbSpeed->value());
        screenSaver_->releaseBeforeClosing();
        event->accept();
        return;
    }
    if (FormClose()) {
        screenSaver_->releaseBeforeClosing();
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        RunHandler([this] { FormClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// The guide and the panel are the window's children.
void TfrmMain::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The second press of a double click on Start belongs to Start, not to the surface.
        surfaceClick_.pressed(childAt(event->position().toPoint()) != nullptr
            || doubleClick_->pressBelongsToStart(*event));
    }
}

void TfrmMain::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    if (surfaceClick_.released(rect().contains(at), childAt(at) != nullptr)) {
        RunHandler([this] { FormClick(); });
    }
}
