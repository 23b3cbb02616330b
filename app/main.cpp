#include "main.h"

#include "button_icons.h"
#include "error_box.h"
#include "frame_pacer.h"
#include "guide_motion.h"
#include "guide_shape.h"
#include "run_timer.h"
#include "settings_file.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

TfrmMain *frmMain = nullptr;

namespace
{

// The client area of a 276 x 338 window with a 4-pixel frame and a 23-pixel caption bar.
constexpr QSize restingSize(268, 311);

const QStringList guidance = {
    QStringLiteral("【使い方】"),
    QStringLiteral("①ティッシュペーパー等をこのガイドの"),
    QStringLiteral("\u3000 サイズに折り畳む"),
    QString(),
    QStringLiteral("②市販のクリーナ液を染み込ませる"),
    QString(),
    QStringLiteral("③クリーニング開始ボタンをクリックし"),
    QStringLiteral("\u3000 た後このガイドに沿ってティッシュ"),
    QStringLiteral("\u3000 ペーパーでディスプレイを拭く"),
    QString(),
    QStringLiteral("④ディスプレがきれいになる"),
};

QRect primaryScreenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

QLabel *makeLabel(const QString &text, QWidget *parent, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton *makeButton(
    const QString &text, const QString &hint, const QIcon &icon, QWidget *parent, int left, int top)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setGeometry(left, top, 137, 25);
    button->setToolTip(hint);
    return button;
}

} // namespace

bool RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return false;
    }
}

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent)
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
    setWindowTitle(QStringLiteral("Wexmoor"));
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(12);
    setFont(font);
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);
    resize(restingSize);

    // Created first, so that it lies beneath the panel and the instructions.
    TPaper = new GuideShape(this);
    TPaper->setGeometry(8, 112, 249, 193);
    createPanel();
    createGuidance();

    Timer1 = new RunTimer(this);
    Timer1->setInterval(100);
    pacer_ = new FramePacer(this);
    connect(Timer1, &RunTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
    connect(
        btnStart, &QPushButton::clicked, this, [this] { RunHandler([this] { btnStartClick(); }); });
    connect(
        btnExit, &QPushButton::clicked, this, [this] { RunHandler([this] { btnExitClick(); }); });
    connect(
        tbSpeed, &QSlider::valueChanged, this, [this] { RunHandler([this] { tbSpeedChange(); }); });

    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
        QGuiApplication::primaryScreen()->availableGeometry()));
}

void TfrmMain::createPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 265, 105);
    Panel1->setAutoFillBackground(true);
    // Set on the panel itself, so that it keeps its colour when the window turns black.
    QPalette panelLook = Panel1->palette();
    panelLook.setColor(QPalette::Window, palette().color(QPalette::Button));
    Panel1->setPalette(panelLook);
    Panel1->setAttribute(Qt::WA_NoMousePropagation);

    const qreal ratio = devicePixelRatioF();
    btnStart = makeButton(QStringLiteral("クリーニング開始"),
        QStringLiteral("クリーニングを開始します"), StartIcon(ratio), Panel1, 8, 8);
    btnExit = makeButton(
        QStringLiteral("終了"), QStringLiteral("終了します"), ExitIcon(ratio), Panel1, 8, 40);

    tbSpeed = new QSlider(Qt::Horizontal, Panel1);
    tbSpeed->setGeometry(24, 72, 209, 33);
    tbSpeed->setRange(1, 200);
    tbSpeed->setValue(100);
    tbSpeed->setPageStep(10);
    tbSpeed->setSingleStep(1);
    tbSpeed->setTickPosition(QSlider::TicksBelow);
    tbSpeed->setTickInterval(10);
    tbSpeed->setToolTip(QStringLiteral("クリーニングの速度を設定します"));

    Label1 = makeLabel(QStringLiteral("Wexmoor"), Panel1, 160, 16);
    Label2 = makeLabel(QStringLiteral("Version 1.10"), Panel1, 160, 32);
    Label3 = makeLabel(QStringLiteral("(C) 開発チーム"), Panel1, 160, 48);
    Label4 = makeLabel(QStringLiteral("速"), Panel1, 8, 77);
    Label5 = makeLabel(QStringLiteral("遅"), Panel1, 240, 77);

    setTabOrder(btnStart, btnExit);
    setTabOrder(btnExit, tbSpeed);
}

void TfrmMain::createGuidance()
{
    MemoGuidance = new QTextEdit(this);
    MemoGuidance->setGeometry(32, 136, 201, 145);
    MemoGuidance->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MemoGuidance->setLineWidth(2);
    MemoGuidance->setLineWrapMode(QTextEdit::WidgetWidth);
    MemoGuidance->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoGuidance->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoGuidance->setPlainText(guidance.join(QLatin1Char('\n')));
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
    QTextBlockFormat lines;
    lines.setLineHeight(12, QTextBlockFormat::FixedHeight);
    QTextCursor all(MemoGuidance->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lines);
}

void TfrmMain::FormCreate()
{
    Timer1->setEnabled(false);
    const std::string path = SettingsPath();
    if (SettingsFileExists(path)) {
        LoadSettings(path, [](std::int32_t speed) { frmMain->tbSpeed->setValue(speed); });
    }
}

void TfrmMain::btnStartClick()
{
    Panel1->hide();
    enterRunMode();
    GuideMotion.StartRun();
    TPaper->move(0, 0);
    Timer1->setEnabled(true);
    MemoGuidance->hide();
}

void TfrmMain::enterRunMode()
{
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    setWindowTitle(QString());
    // Changing the flags hides a shown window; it is shown again below, covering the screen.
    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    }
    setGeometry(primaryScreenGeometry());
    // A window manager may keep its panels above a plain window, and on Wayland a window cannot
    // place itself: the full-screen state covers the screen there too.
    showFullScreen();
}

void TfrmMain::Timer1Timer()
{
    const QRect screen = primaryScreenGeometry();
    const TGuideTick tick
        = GuideMotion.Tick(screen.width(), screen.height(), TPaper->width(), TPaper->height());
    if (tick.ended) {
        Timer1->setEnabled(false);
    }
    TPaper->move(tick.left, tick.top);
    pacer_->stepped(tick.ended);
}

void TfrmMain::FormClick()
{
    Panel1->show();
}

void TfrmMain::tbSpeedChange()
{
    Timer1->setInterval(tbSpeed->value());
}

void TfrmMain::btnExitClick()
{
    close();
}

bool TfrmMain::FormClose()
{
    return RunHandler([this] { SaveSettings(SettingsPath(), tbSpeed->value()); });
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        FormClick();
    }
}
