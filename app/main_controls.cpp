/*
 * Builds the main window's child widgets from the layout tables and wires them to the shared
 * handlers. createControls() runs once, from the constructor, and the order matters: the window's
 * font and colours come first, then the guide, the panel and the instructions, then the timer and
 * the helpers that work with them. Signals are connected last, when everything their handlers
 * reach in this window exists. The widgets are owned by their Qt parents, so the stored pointers
 * stay valid while the window lives.
 */
#include "main.h"

#include "button_icons.h"
#include "guide_shape.h"
#include "run_timer.h"
#include "screen_saver_inhibitor.h"
#include "start_double_click.h"
#include "touch_filter.h"
#include "update_request_filter.h"
#include "window_fonts.h"
#include "x11_property_change_watch.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSessionManager>
#include <QSlider>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace
{

QRect rectOf(const layout::Box &box)
{
    return QRect(box.left, box.top, box.width, box.height);
}

// Only the left and top of the entry's box are used; the size comes from the text in the font
// inherited from the parent, so a wider font widens the label instead of cutting it off.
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

void TfrmMain::createControls()
{
    setWindowTitle(QString::fromUtf8(layout::ApplicationTitle));
    QFont font = WithWindowFamilies(QFont());
    // Set in pixels, not points, so that the text keeps its proportion to the layout's pixel boxes
    // whatever the screen's dots per inch.
    font.setPixelSize(layout::FontPixelHeight);
    setFont(font);
    // Hints in the window's families, so that their Japanese is drawn as the window's is.
    QToolTip::setFont(WithWindowFamilies(QToolTip::font()));
    QPalette look = palette();
    // The Window role is what the automatic fill paints. enterRunMode() later sets the same role
    // to black, which turns the whole surface black.
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);
    // Provisional: sizeFromFrame() sizes the client again once the window manager's frame is
    // known.
    resize(layout::AssumedClientSize.width, layout::AssumedClientSize.height);

    // Created first, so that it lies beneath the panel and the instructions.
    TPaper = new GuideShape(this);
    TPaper->setGeometry(rectOf(layout::TPaper));
    TPaper->setToolTip(QString::fromUtf8(layout::GuideHint));
    createPanel();
    createGuidance();

    Timer1 = new RunTimer(this);
    // Matches the slider's starting value, which is set before its signal is connected and so
    // never reaches the timer through tbSpeedChange().
    Timer1->setInterval(layout::SpeedDefault);
    pacer_ = new UpdateRequestFilter(this);
    screenSaver_ = new ScreenSaverInhibitor(this);
    // Ties the inhibitor to the timer's ticking, so that no handler has to switch it on or off
    // itself.
    Timer1->onTickingChanged = [this](bool ticking) { screenSaver_->setInhibited(ticking); };
    // Parented to the window, which ends it.
    new TouchFilter(*this, *this);
    // Calls sizeFromFrame() until a frame with margins is found; that call then drops the watch
    // from the event loop, as the watch may be the caller.
    frameWatch_ = std::make_unique<X11PropertyChangeWatch>(*this, [this] { sizeFromFrame(); });
    connect(Timer1, &RunTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
    connect(
        btnStart, &QPushButton::clicked, this, [this] { RunHandler([this] { btnStartClick(); }); });
    connect(
        btnExit, &QPushButton::clicked, this, [this] { RunHandler([this] { btnExitClick(); }); });
    // The guide's copying is decided after the handler, because it depends on the timer's
    // interval, which the new speed may have changed.
    connect(tbSpeed, &QSlider::valueChanged, this, [this] {
        RunHandler([this] { tbSpeedChange(); });
        copyGuideWhenStepsAreFrames();
    });
    // Marks the session as ending as well as saving, so that closeEvent() then accepts without
    // asking FormClose().
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &) { commitSessionData(); });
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
    // Clicks beside the panel's controls stop here and do not reach the window's own mouse
    // handlers, which treat a click as one on the surface.
    Panel1->setAttribute(Qt::WA_NoMousePropagation);

    // Read once: the icons are drawn for the ratio the window has while it is being built.
    const qreal ratio = devicePixelRatioF();
    btnStart = makeButton(
        layout::StartCaption, layout::StartHint, StartIcon(ratio), Panel1, layout::btnStart);
    btnExit = makeButton(
        layout::ExitCaption, layout::ExitHint, ExitIcon(ratio), Panel1, layout::btnExit);
    // Needs the finished button. mousePressEvent() asks it whether a press is the second half of a
    // double click on Start, which lands on the window once the panel is hidden.
    doubleClick_ = new StartDoubleClickWatch(*btnStart);

    tbSpeed = new QSlider(Qt::Horizontal, Panel1);
    tbSpeed->setGeometry(rectOf(layout::tbSpeed));
    // The range comes before the value: a new slider runs from 0 to 99, and a larger default would
    // be clamped to 99.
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

    // Tab goes from Start to Exit to the slider; each call links one pair, so the two together
    // make the chain.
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
    // With both scroll bars off, text that does not fit is simply out of sight, so the box must
    // hold every wrapped line.
    MemoGuidance->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoGuidance->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList lines;
    for (const char *line : layout::GuidanceLines) {
        lines.append(QString::fromUtf8(line));
    }
    // Each line break starts a new text block, so every entry becomes a block of its own.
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
    // Line height belongs to the blocks, so it is merged over the whole document after the text is
    // in; without the selection only the cursor's own block, the first, would change.
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineFormat);
}
