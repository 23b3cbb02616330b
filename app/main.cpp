#include "main.h"

#include "button_icons.h"
#include "error_box.h"
#include "frame_pacer.h"
#include "guide_shape.h"
#include "property_watch.h"
#include "run_surface.h"
#include "run_timer.h"
#include "screen_saver_inhibitor.h"
#include "session_end.h"
#include "start_double_click.h"
#include "touch_filter.h"
#include "uncovered_black.h"
#include "window_fonts.h"
#include "window_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSlider>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

TfrmMain *frmMain = nullptr;

namespace
{

// The primary screen in units, large enough to reach its last device pixel at any scale.
QRect runSurfaceGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect units = screen->geometry();
    const qreal scale = screen->devicePixelRatio();
    return QRect(units.topLeft(),
        QSize(CoveringUnits(units.width(), scale), CoveringUnits(units.height(), scale)));
}

// Where the frame's top-left corner goes for a window of this outer size.
QPoint restingPlace(const QSize &outer)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const window_frame::Point at
        = window_frame::PlaceInWorkArea({ area.left(), area.top(), area.width(), area.height() },
            { outer.width(), outer.height() });
    return QPoint(at.x, at.y);
}

QRect rectOf(const layout::Box &box)
{
    return QRect(box.left, box.top, box.width, box.height);
}

QLabel *makeLabel(const layout::Label &entry, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(entry.text), parent);
    label->move(entry.box.left, entry.box.top);
    label->adjustSize();
    return label;
}

QPushButton *makeButton(const char *caption, const char *hint, const QIcon &icon, QWidget *parent,
    const layout::Box &box)
{
    auto *button = new QPushButton(icon, QString::fromUtf8(caption), parent);
    button->setGeometry(rectOf(box));
    // Return and keypad Enter press the focused button, as Space does.
    button->setAutoDefault(true);
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent)
    , MainWindowHandlers(static_cast<MainView &>(*this))
{
    frmMain = this;
    createControls();
    RunHandler([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::createControls()
{
    setWindowTitle(QString::fromUtf8(layout::ApplicationTitle));
    QFont font = WithWindowFamilies(QFont());
    font.setPixelSize(layout::FontPixelHeight);
    setFont(font);
    // Hints in the window's families, so that their Japanese is drawn as the window's is.
    QToolTip::setFont(WithWindowFamilies(QToolTip::font()));
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);
    resize(layout::AssumedClientSize.width, layout::AssumedClientSize.height);

    // Created first, so that it lies beneath the panel and the instructions.
    TPaper = new GuideShape(this);
    TPaper->setGeometry(rectOf(layout::TPaper));
    TPaper->setToolTip(QString::fromUtf8(layout::GuideHint));
    createPanel();
    createGuidance();

    Timer1 = new RunTimer(this);
    Timer1->setInterval(layout::SpeedDefault);
    pacer_ = new FramePacer(this);
    screenSaver_ = new ScreenSaverInhibitor(this);
    Timer1->onTickingChanged = [this](bool ticking) { screenSaver_->setInhibited(ticking); };
    // Parented to the window, which ends it.
    new TouchFilter(*this, *this);
    frameWatch_ = std::make_unique<PropertyWatch>(*this, [this] { sizeFromFrame(); });
    connect(Timer1, &RunTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
    connect(
        btnStart, &QPushButton::clicked, this, [this] { RunHandler([this] { btnStartClick(); }); });
    connect(
        btnExit, &QPushButton::clicked, this, [this] { RunHandler([this] { btnExitClick(); }); });
    connect(tbSpeed, &QSlider::valueChanged, this, [this] {
        RunHandler([this] { tbSpeedChange(); });
        chooseGuideMoves();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &) { commitSessionData(); });

    // Until a window manager tells the frame, the window is as large as its client.
    move(restingPlace(size()));
}

void TfrmMain::createPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setGeometry(rectOf(layout::Panel1));
    Panel1->setAutoFillBackground(true);
    // Set on the panel itself, so that it keeps its colour when the window turns black.
    QPalette panelLook = Panel1->palette();
    panelLook.setColor(QPalette::Window, palette().color(QPalette::Button));
    Panel1->setPalette(panelLook);
    Panel1->setAttribute(Qt::WA_NoMousePropagation);

    const qreal ratio = devicePixelRatioF();
    btnStart = makeButton(
        layout::StartCaption, layout::StartHint, StartIcon(ratio), Panel1, layout::btnStart);
    btnExit = makeButton(
        layout::ExitCaption, layout::ExitHint, ExitIcon(ratio), Panel1, layout::btnExit);
    doubleClick_ = new StartDoubleClickWatch(*btnStart);

    tbSpeed = new QSlider(Qt::Horizontal, Panel1);
    tbSpeed->setGeometry(rectOf(layout::tbSpeed));
    tbSpeed->setRange(layout::SpeedMinimum, layout::SpeedMaximum);
    tbSpeed->setValue(layout::SpeedDefault);
    tbSpeed->setPageStep(layout::SpeedPageStep);
    tbSpeed->setSingleStep(layout::SpeedLineStep);
    tbSpeed->setTickPosition(QSlider::TicksBelow);
    tbSpeed->setTickInterval(layout::SpeedTickEvery);
    tbSpeed->setToolTip(QString::fromUtf8(layout::SpeedHint));
    // What a screen reader says the slider is.
    tbSpeed->setAccessibleName(QString::fromUtf8(layout::SpeedHint));

    Label1 = makeLabel(layout::Label1, Panel1);
    Label2 = makeLabel(layout::Label2, Panel1);
    Label3 = makeLabel(layout::Label3, Panel1);
    Label4 = makeLabel(layout::Label4, Panel1);
    Label5 = makeLabel(layout::Label5, Panel1);

    setTabOrder(btnStart, btnExit);
    setTabOrder(btnExit, tbSpeed);
}

void TfrmMain::createGuidance()
{
    MemoGuidance = new QTextEdit(this);
    MemoGuidance->setGeometry(rectOf(layout::MemoGuidance));
    MemoGuidance->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MemoGuidance->setLineWidth(2);
    MemoGuidance->setLineWrapMode(QTextEdit::WidgetWidth);
    MemoGuidance->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoGuidance->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList lines;
    for (const char *line : layout::GuidanceLines) {
        lines.append(QString::fromUtf8(line));
    }
    MemoGuidance->setPlainText(lines.join(QLatin1Char('\n')));
    MemoGuidance->setEnabled(false);
    // Disabled only so that it can be neither focused nor edited; it stays easy to read.
    QPalette memoLook = MemoGuidance->palette();
    for (const QPalette::ColorRole role : { QPalette::Text, QPalette::Base }) {
        memoLook.setColor(QPalette::Disabled, role, memoLook.color(QPalette::Active, role));
    }
    MemoGuidance->setPalette(memoLook);
    // A narrow margin and lines as high as the characters, as a plain text box has, so that all
    // eleven lines fit.
    MemoGuidance->document()->setDocumentMargin(1);
    QTextBlockFormat lineFormat;
    lineFormat.setLineHeight(layout::GuidanceLinePitch, QTextBlockFormat::FixedHeight);
    QTextCursor all(MemoGuidance->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineFormat);
}

void TfrmMain::setPanelVisible(bool visible)
{
    Panel1->setVisible(visible);
    // Qt leaves the focus on a hidden button when nothing else can take it; the window takes
    // it instead, so that no key reaches the hidden panel.
    if (!visible && Panel1->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

void TfrmMain::enterRunMode()
{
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
    setGeometry(runSurfaceGeometry());
    // A window manager may keep its panels above a plain window, and on Wayland a window cannot
    // place itself: the full-screen state covers the screen there too.
    showFullScreen();
    chooseGuideMoves();
}

// On the run surface, where ticks come no faster than display frames, every move is a frame of
// its own: copying the guide on the X server then costs less than repainting it.
void TfrmMain::chooseGuideMoves()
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
    TPaper->move(left, top);
}

layout::Size TfrmMain::guideSize() const
{
    return { TPaper->width(), TPaper->height() };
}

layout::Size TfrmMain::screenSize() const
{
    const QRect screen = runSurfaceGeometry();
    return { screen.width(), screen.height() };
}

void TfrmMain::guideStepped(bool runEnded)
{
    pacer_->stepped(runEnded);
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
    move(restingPlace(QSize(sizes.outer.width, sizes.outer.height)));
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

// A click is a press and a release on the bare surface: a press dragged onto the guide or the
// panel and let go there is none.
void TfrmMain::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressedOnSurface_ = childAt(event->position().toPoint()) == nullptr
            && !doubleClick_->pressBelongsToStart(*event);
    }
}

void TfrmMain::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressedOnSurface_) {
        return;
    }
    pressedOnSurface_ = false;
    const QPoint at = event->position().toPoint();
    if (rect().contains(at) && childAt(at) == nullptr) {
        RunHandler([this] { FormClick(); });
    }
}
