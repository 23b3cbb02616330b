#pragma once

#include "frame_pacer.h"
#include "qt_wake_timer.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

class GuideShape;
class QWidget;
struct xcb_connection_t;

// Draws a run on an X11 display the way the X server does it cheapest. While the guide walks
// over the bare black surface, Qt paints nothing: the X server fills the surface with the
// window's background pixel, the guide's picture lives in a pixmap on the server, and each frame
// copies it to its new place and fills the strip it uncovered. No image leaves the program and
// no frame waits for an answer, and the run holds no buffer the size of the screen.
//
// Anything Qt has to show over the surface (the panel) ends it; Qt then paints the window as it
// does at rest, guide included, until the next run.
class X11RunPainter : public QObject, public QAbstractNativeEventFilter
{
public:
    // Null where the window is not on an X11 display, or WEXMOOR_X11_RUN_PAINTER is 0.
    static std::unique_ptr<X11RunPainter> create(QWidget &window, GuideShape &guide);
    ~X11RunPainter() override;

    // As a Start begins, before the window changes: asks the server what the window's pixels are
    // like, where that is not known yet, so that the answer comes back with the round trips Qt
    // makes for the window's new state instead of costing one of its own in begin().
    void askWindowFormat();
    // Once the window has turned into the run's surface and before the guide is first placed,
    // given the window's size before it did. Does nothing where the display's pixel format is
    // not one it can copy the picture in.
    void begin(const QSize &shownBefore);
    // Before Qt is to show anything over the surface.
    void end();
    bool active() const { return active_; }

    // The guide's new place in the window's units, on every tick; drawn at most once a frame.
    // The guide widget is moved there when input comes to the window, and at the end.
    void moved(int left, int top);
    // After each tick, once the guide is placed.
    void stepped(bool last);

    // Frames drawn since the window was made.
    int frames() const { return frames_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    X11RunPainter(QWidget &window, GuideShape &guide, xcb_connection_t *connection);

    // Whether the window's pixels are true colour and the server's one-bit images a layout the
    // picture can be sent in; asked of the server once for each window.
    bool windowTakesThePicture();
    bool uploadPicture();
    void releasePicture();
    // Drops the answers still to come to askWindowFormat.
    void forgetQuestions();
    void drawFrame();
    void placeGuideWidget();
    // All of the guide again where the server has filled what it showed with black.
    void drawWhole();

    QWidget &window_;
    GuideShape &guide_;
    xcb_connection_t *x_;
    std::uint32_t windowId_ = 0;
    std::uint32_t picture_ = 0;
    std::uint32_t gc_ = 0;
    std::uint32_t checkedWindow_ = 0;
    // The questions of askWindowFormat still to be answered: the window and the requests' numbers.
    std::uint32_t askedWindow_ = 0;
    unsigned int geometryAsked_ = 0;
    unsigned int attributesAsked_ = 0;
    bool takesPicture_ = false;
    std::uint8_t depth_ = 0;
    std::uint32_t white_ = 0;
    std::uint32_t black_ = 0;
    qreal ratio_ = 1;
    bool active_ = false;
    // Where the guide is to go, in the window's units; in device pixels, where it is to go and
    // where the server shows it.
    QPoint wantedUnits_;
    QRect wanted_;
    QRect shown_;
    int frames_ = 0;
    QElapsedTimer elapsed_;
    QtWakeTimer wake_;
    FramePacer pacer_;
};
