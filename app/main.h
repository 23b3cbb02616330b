#pragma once

#include "layout.h"
#include "main_view.h"
#include "main_window_handlers.h"
#include "surface_click.h"

#include <QWidget>

#include <memory>

class GuideShape;
class QLabel;
class QTextEdit;
class QPushButton;
class QSlider;
class RunSurfaceGeometry;
class RunTimer;
class ScreenSaverInhibitor;
class StartDoubleClickWatch;
class UpdateRequestFilter;
class X11PropertyChangeWatch;
class X11RunPainter;

// The main window. At rest it shows the control panel and the guide framing the instructions;
// Start turns it into a black borderless surface over the whole primary screen, on which the
// guide walks row by row. A click on that surface, or Escape, brings the panel back. The
// handlers are the shared ones; this class is their view in Qt.
class TfrmMain : public QWidget, public MainWindowHandlers, private MainView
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

    // The session is ending: saves the speed without a word, and lets every close through.
    void commitSessionData();

    // What draws a run on an X11 display; null elsewhere.
    X11RunPainter *runPainter() const { return runPainter_.get(); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // MainView
    void setPanelVisible(bool visible) override;
    void enterRunMode() override;
    void hideGuidance() override;
    void placeGuide(int left, int top) override;
    layout::Size guideSize() const override;
    layout::Size screenSize() const override;
    void guideStepped(bool runEnded) override;
    int speedPosition() const override;
    void setSpeedPosition(int position) override;
    RunTimerBase &runTimer() override;
    void showError(const std::string &text) override;
    void requestClose() override;

    // main_controls.cpp
    void createControls();
    void createPanel();
    void createGuidance();
    void sizeFromFrame();
    void placeAtRest(const QSize &outer);
    void copyGuideWhenStepsAreFrames();

    RunSurfaceGeometry *runSurface_ = nullptr;
    UpdateRequestFilter *pacer_ = nullptr;
    ScreenSaverInhibitor *screenSaver_ = nullptr;
    StartDoubleClickWatch *doubleClick_ = nullptr;
    std::unique_ptr<X11PropertyChangeWatch> frameWatch_;
    std::unique_ptr<X11RunPainter> runPainter_;
    bool shownOnce_ = false;
    SurfaceClick surfaceClick_;
    bool sizedFromFrame_ = false;
    bool sessionEnding_ = false;
};

// Names the program on the task bar and captions its error boxes.
constexpr const char *ApplicationTitle = layout::ApplicationTitle;

// The one main window, reachable before its creation handler has run.
extern TfrmMain *frmMain;
