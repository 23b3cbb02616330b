/*
 * Drives a real main window through its own slider and button, so a benchmark measures the run a
 * user would get. Nested event loops carry the run on until a condition or a timeout ends them.
 * Meanwhile an event filter adds up paint events as they pass.
 */
#include "window_run.h"

#include "guide_shape.h"
#include "main.h"
#include "run_timer.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#ifdef WEXMOOR_BENCH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

std::unique_ptr<TfrmMain> windowInRun(int speed)
{
    auto window = std::make_unique<TfrmMain>();
    window->show();
    window->tbSpeed->setValue(speed);
    window->btnStart->click();
    return window;
}

void runEventLoopUntil(RunTimer *ticks, const std::function<bool()> &done)
{
    // Without this first test, a condition that already holds would wait for one more tick, and
    // for ever if the ticks have stopped.
    if (done()) {
        return;
    }
    QEventLoop loop;
    const QMetaObject::Connection check = QObject::connect(ticks, &RunTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    loop.exec();
    QObject::disconnect(check);
}

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

void syncWithDisplay()
{
#ifdef WEXMOOR_BENCH_XCB
    // The offscreen platform answers too, with no connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *x = x11 ? x11->connection() : nullptr) {
        // The X server handles a connection's requests in order, so this reply comes only after
        // the earlier ones are done. The reply is malloc'ed and ours to free.
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
#endif
}

PaintMeter::PaintMeter(QWidget *window, QWidget *guide)
    : window_(window)
{
    window->installEventFilter(this);
    guide->installEventFilter(this);
}

bool PaintMeter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        for (const QRect &r : static_cast<QPaintEvent *>(event)->region()) {
            area += double(r.width()) * r.height();
        }
        // Every move of the guide uncovers some of the window, so each frame painted while it
        // moves paints the window once.
        windowPaints += object == window_;
    }
    // False passes the event on, so the widget still paints itself.
    return false;
}
