#include "x11_run_painter.h"

#include "guide_shape.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

xcb_rectangle_t rectangleOf(const QRect &r)
{
    return { std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
        std::uint16_t(r.height()) };
}

// What of `old` the guide at `now` no longer covers: at most four bands.
std::vector<xcb_rectangle_t> uncovered(const QRect &old, const QRect &now)
{
    if (old.isEmpty()) {
        return {};
    }
    if (!old.intersects(now)) {
        return { rectangleOf(old) };
    }
    std::vector<xcb_rectangle_t> bands;
    const int oldBottom = old.y() + old.height(), nowBottom = now.y() + now.height();
    const int oldRight = old.x() + old.width(), nowRight = now.x() + now.width();
    if (now.y() > old.y()) {
        bands.push_back(rectangleOf(QRect(old.x(), old.y(), old.width(), now.y() - old.y())));
    }
    if (nowBottom < oldBottom) {
        bands.push_back(rectangleOf(QRect(old.x(), nowBottom, old.width(), oldBottom - nowBottom)));
    }
    const int top = std::max(old.y(), now.y()), bottom = std::min(oldBottom, nowBottom);
    if (now.x() > old.x()) {
        bands.push_back(rectangleOf(QRect(old.x(), top, now.x() - old.x(), bottom - top)));
    }
    if (nowRight < oldRight) {
        bands.push_back(rectangleOf(QRect(nowRight, top, oldRight - nowRight, bottom - top)));
    }
    return bands;
}

// True where the window's pixels are 32-bit words of 8-bit red, green and blue, least
// significant byte first, as a QImage of Format_RGB32 holds them on this machine.
bool takesRgb32(xcb_connection_t *x, xcb_window_t window, std::uint8_t depth)
{
    const xcb_setup_t *setup = xcb_get_setup(x);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32)) {
        return false;
    }
    bool wordPixels = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        wordPixels |= f.data->depth == depth && f.data->bits_per_pixel == 32;
    }
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
    if (attributes == nullptr) {
        return false;
    }
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    bool rgb = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                rgb |= v.data->visual_id == visual && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                    && v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00
                    && v.data->blue_mask == 0xff;
            }
        }
    }
    return wordPixels && rgb;
}

qint64 frameNanosecondsOf(const QWidget &window)
{
    const QScreen *screen = window.screen();
    const qreal rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<qint64>(1e9 / rate);
}

} // namespace

std::unique_ptr<X11RunPainter> X11RunPainter::create(QWidget &window, GuideShape &guide)
{
    const char *wanted = std::getenv("WEXMOOR_X11_RUN_PAINTER");
    if (wanted != nullptr && qstrcmp(wanted, "0") == 0) {
        return nullptr;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11RunPainter>(new X11RunPainter(window, guide, connection));
}

X11RunPainter::X11RunPainter(QWidget &window, GuideShape &guide, xcb_connection_t *connection)
    : window_(window)
    , guide_(guide)
    , x_(connection)
    , wake_([this] { pacer_.wakeTimerFired(); })
    , pacer_(
          wake_, [this] { return elapsed_.nsecsElapsed(); },
          [this] {
              if (pacer_.mayPaintNow()) {
                  drawFrame();
              }
          })
{
    elapsed_.start();
    QCoreApplication::instance()->installNativeEventFilter(this);
    window_.installEventFilter(this);
}

X11RunPainter::~X11RunPainter()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    releasePicture();
}

void X11RunPainter::begin(const QSize &shownBefore)
{
    // A run begun again over a run: the surface is cleared below, and Qt need not paint it.
    releasePicture();
    wake_.stop();
    windowId_ = std::uint32_t(window_.winId());
    // Input reaches the window before Qt finds the widget under it: the guide widget is put
    // where the guide is drawn only then, not on every frame.
    if (QWindow *handle = window_.windowHandle()) {
        handle->installEventFilter(this);
    }
    ratio_ = window_.devicePixelRatioF();
    if (!uploadPicture()) {
        end();
        return;
    }
    active_ = true;
    // Qt paints nothing more until the run is over: the server keeps the surface black.
    window_.setUpdatesEnabled(false);
    // Nor does it keep the window's picture meanwhile: a buffer it grew to the screen's size for
    // a panel shown during an earlier run is given back. It paints all afresh at the end. The
    // small one of the window at rest costs more to give back than to keep.
    if (QBackingStore *store = window_.backingStore()) {
        if (store->size().width() >= window_.width()
            || store->size().height() >= window_.height()) {
            store->resize(QSize(1, 1));
        }
    }
    xcb_change_window_attributes(x_, windowId_, XCB_CW_BACK_PIXEL, &black_);
    // What grew with the window the server has filled with the background already; what the
    // window showed before stays at its top-left corner, or was filled too. (A width or height
    // of 0 clears to the window's edge.)
    const auto devicePixels = [this](int units) {
        return std::uint16_t(std::clamp(int(std::ceil(units * ratio_)), 0, 0xffff));
    };
    xcb_clear_area(x_, 0, windowId_, 0, 0, devicePixels(shownBefore.width()),
        devicePixels(shownBefore.height()));
    shown_ = QRect();
    pacer_.setPeriod(frameNanosecondsOf(window_));
    xcb_flush(x_);
}

void X11RunPainter::end()
{
    if (!active_) {
        return;
    }
    active_ = false;
    wake_.stop();
    releasePicture();
    guide_.move(wantedUnits_);
    // Qt paints the whole window afresh, the guide where it has got to.
    window_.setUpdatesEnabled(true);
    // At once: a request to paint that came during the run was kept from Qt, which waits for
    // its answer before it asks again.
    window_.repaint();
}

bool X11RunPainter::uploadPicture()
{
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(x_, xcb_get_geometry(x_, windowId_), nullptr);
    if (geometry == nullptr) {
        return false;
    }
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    if (!takesRgb32(x_, windowId_, depth)) {
        return false;
    }
    black_ = depth == 32 ? 0xff000000u : 0u;

    const QImage image = guide_.picture().toImage().convertToFormat(QImage::Format_RGB32);
    picture_ = xcb_generate_id(x_);
    xcb_create_pixmap(x_, depth, picture_, windowId_, image.width(), image.height());
    gc_ = xcb_generate_id(x_);
    // No NoExpose event for every copy.
    const std::uint32_t values[] = { black_, 0 };
    xcb_create_gc(x_, gc_, picture_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // In bands that stay well inside the smallest request an X server takes.
    const int bytesPerRow = image.width() * 4;
    const int rowsPerBand = std::max(1, 64 * 1024 / bytesPerRow);
    for (int top = 0; top < image.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, image.height() - top);
        std::vector<std::uint8_t> band(std::size_t(bytesPerRow) * rows);
        for (int row = 0; row < rows; ++row) {
            std::copy_n(image.constScanLine(top + row), bytesPerRow,
                band.begin() + std::ptrdiff_t(row) * bytesPerRow);
        }
        xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, picture_, gc_, image.width(), rows, 0, top, 0,
            depth, std::uint32_t(band.size()), band.data());
    }
    wanted_ = QRect(0, 0, image.width(), image.height());
    wantedUnits_ = guide_.pos();
    return true;
}

void X11RunPainter::releasePicture()
{
    if (picture_ != 0) {
        xcb_free_pixmap(x_, picture_);
        xcb_free_gc(x_, gc_);
        xcb_flush(x_);
        picture_ = gc_ = 0;
    }
}

void X11RunPainter::moved(int left, int top)
{
    if (!active_) {
        return;
    }
    wantedUnits_ = QPoint(left, top);
    // Where Qt puts a child widget at a fractional ratio.
    wanted_.moveTo(qRound(left * ratio_), qRound(top * ratio_));
    if (pacer_.mayPaintNow()) {
        drawFrame();
    }
}

void X11RunPainter::stepped(bool last)
{
    if (active_) {
        pacer_.stepped(last);
    }
}

void X11RunPainter::drawFrame()
{
    if (!active_) {
        return;
    }
    xcb_copy_area(x_, picture_, windowId_, gc_, 0, 0, std::int16_t(wanted_.x()),
        std::int16_t(wanted_.y()), std::uint16_t(wanted_.width()), std::uint16_t(wanted_.height()));
    const std::vector<xcb_rectangle_t> bands = uncovered(shown_, wanted_);
    if (!bands.empty()) {
        xcb_poly_fill_rectangle(x_, windowId_, gc_, std::uint32_t(bands.size()), bands.data());
    }
    xcb_flush(x_);
    shown_ = wanted_;
    ++frames_;
}

void X11RunPainter::placeGuideWidget()
{
    if (guide_.pos() != wantedUnits_) {
        guide_.move(wantedUnits_);
    }
}

void X11RunPainter::drawWhole()
{
    if (!shown_.isEmpty()) {
        xcb_copy_area(x_, picture_, windowId_, gc_, 0, 0, std::int16_t(shown_.x()),
            std::int16_t(shown_.y()), std::uint16_t(shown_.width()),
            std::uint16_t(shown_.height()));
        xcb_flush(x_);
    }
}

bool X11RunPainter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!active_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_EXPOSE) {
        return false;
    }
    const auto *expose = static_cast<const xcb_expose_event_t *>(message);
    if (expose->window != windowId_) {
        return false;
    }
    // The server has filled what came back into view with the background.
    if (QRect(expose->x, expose->y, expose->width, expose->height).intersects(shown_)) {
        drawWhole();
    }
    // Qt sees it too and, with its updates off, paints nothing.
    return false;
}

bool X11RunPainter::eventFilter(QObject *object, QEvent *event)
{
    if (!active_) {
        return false;
    }
    if (object != &window_) {
        if (event->isInputEvent()) {
            placeGuideWidget();
        }
        return false;
    }
    // Qt's sync of the window, asked for before the run began, would grow its buffer to the
    // window's size even with nothing to paint.
    return event->type() == QEvent::UpdateRequest;
}
