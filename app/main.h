#pragma once

#include <QWidget>

#include <functional>

class FramePacer;
class GuideShape;
class QLabel;
class QTextEdit;
class QPushButton;
class QSlider;
class RunTimer;

// The main window. At rest it shows the control panel and the guide framing the instructions;
// Start turns it into a black borderless surface over the whole primary screen, on which the
// guide walks row by row. A click on that surface brings the panel back.
class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    GuideShape *TPaper;
    QWidget *Panel1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QPushButton *btnStart;
    QPushButton *btnExit;
    QSlider *tbSpeed;
    QTextEdit *MemoGuidance;
    RunTimer *Timer1;

    void FormCreate();
    void btnStartClick();
    void btnExitClick();
    void Timer1Timer();
    void FormClick();
    void tbSpeedChange();
    // Returns false when the window is to stay open.
    bool FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void createControls();
    void createPanel();
    void createGuidance();
    void enterRunMode();

    FramePacer *pacer_ = nullptr;
};

// Names the program on the task bar and captions its error boxes.
constexpr const char *ApplicationTitle = "Wexmoor";

// The one main window, reachable before its creation handler has run.
extern TfrmMain *frmMain;

// Runs an event handler; an error that leaves it is shown in the error box. Returns false then.
bool RunHandler(const std::function<void()> &handler);
