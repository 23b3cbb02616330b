#include "x11_run_painter.h"

#include "guide_shape.h"
#include "uncovered_strips.h"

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
#include <optional>
#include <vector>

namespace
{

layout::Box boxOf(const QRect &r)
{
    return { r.x(), r.y(), r.width(), r.height() };
}

// The pixel values of white and black in a true-colour visual, with any bits outside its
// colours (the alpha of a 32-bit window) set in both.
struct WhiteAndBlack {
    std::uint32_t white, black;
};

std::optional<WhiteAndBlack> whiteAndBlackOf(
    const xcb_setup_t *setup, xcb_visualid_t visual, std::uint8_t depth)
{
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual || v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
                    continue;
                }
                const std::uint32_t all = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
                const std::uint32_t colours
                    = v.data->red_mask | v.data->green_mask | v.data->blue_mask;
                return WhiteAndBlack { all, all & ~colours };
            }
        }
    }
    return std::nullopt;
}

// The layout of the server's one-bit images as a QImage format, where there is one: bits in a
// byte in the server's bit order, and bytes in order within a scanline unit wider than a byte.
QImage::Format bitmapFormatOf(const xcb_setup_t *setup)
{
    const bool lowBitFirst = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool lowByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (setup->bitmap_format_scanline_unit != 8 && lowBitFirst != lowByteFirst) {
        return QImage::Format_Invalid;
    }
    return lowBitFirst ? QImage::Format_MonoLSB : QImage::Format_Mono;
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
    forgetQuestions();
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

void X11RunPainter::askWindowFormat()
{
    // Asking for the id of a window not made yet would make it, before its run's flags are set.
    if (!window_.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const auto id = std::uint32_t(window_.winId());
    if (id == checkedWindow_ || id == askedWindow_) {
        return;
    }
    forgetQuestions();
    // Both at once: their answers come back together.
    askedWindow_ = id;
    geometryAsked_ = xcb_get_geometry(x_, id).sequence;
    attributesAsked_ = xcb_get_window_attributes(x_, id).sequence;
}

void X11RunPainter::forgetQuestions()
{
    if (askedWindow_ != 0) {
        xcb_discard_reply(x_, geometryAsked_);
        xcb_discard_reply(x_, attributesAsked_);
        askedWindow_ = 0;
    }
}

bool X11RunPainter::windowTakesThePicture()
{
    if (checkedWindow_ == windowId_) {
        return takesPicture_;
    }
    // Asked now unless asked as the Start began, of this window (Qt may have made a new one).
    askWindowFormat();
    askedWindow_ = 0;
    checkedWindow_ = windowId_;
    takesPicture_ = false;
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(x_, xcb_get_geometry_cookie_t { geometryAsked_ }, nullptr);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        x_, xcb_get_window_attributes_cookie_t { attributesAsked_ }, nullptr);
    if (geometry != nullptr && attributes != nullptr) {
        const xcb_setup_t *setup = xcb_get_setup(x_);
        const auto pixels = whiteAndBlackOf(setup, attributes->visual, geometry->depth);
        if (pixels && bitmapFormatOf(setup) != QImage::Format_Invalid) {
            depth_ = geometry->depth;
            white_ = pixels->white;
            black_ = pixels->black;
            takesPicture_ = true;
        }
    }
    std::free(geometry);
    std::free(attributes);
    return takesPicture_;
}

bool X11RunPainter::uploadPicture()
{
    if (!windowTakesThePicture()) {
        return false;
    }
    // The picture is white lines on the surface's black: sent as one bit a pixel, which the
    // server turns into the gc's foreground and background.
    const xcb_setup_t *setup = xcb_get_setup(x_);
    QImage lines = guide_.lineMask();
    if (lines.format() != bitmapFormatOf(setup)) {
        lines = lines.convertToFormat(bitmapFormatOf(setup));
    }
    picture_ = xcb_generate_id(x_);
    xcb_create_pixmap(x_, depth_, picture_, windowId_, lines.width(), lines.height());
    gc_ = xcb_generate_id(x_);
    // No NoExpose event for every copy.
    const std::uint32_t values[] = { white_, black_, 0 };
    xcb_create_gc(x_, gc_, picture_,
        XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    const int pad = setup->bitmap_format_scanline_pad;
    const int bytesPerRow = (lines.width() + pad - 1) / pad * pad / 8;
    // In bands that stay well inside the smallest request an X server takes.
    const int rowsPerBand = std::max(1, 64 * 1024 / bytesPerRow);
    std::vector<std::uint8_t> band;
    for (int top = 0; top < lines.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, lines.height() - top);
        const std::uint8_t *data = lines.constScanLine(top);
        if (lines.bytesPerLine() != bytesPerRow) {
            band.resize(std::size_t(bytesPerRow) * rows);
            for (int row = 0; row < rows; ++row) {
                std::copy_n(lines.constScanLine(top + row), bytesPerRow,
                    band.begin() + std::ptrdiff_t(row) * bytesPerRow);
            }
            data = band.data();
        }
        xcb_put_image(x_, XCB_IMAGE_FORMAT_XY_BITMAP, picture_, gc_, lines.width(), rows, 0, top, 0,
            1, std::uint32_t(bytesPerRow) * rows, data);
    }
    // From here the gc fills what the guide uncovers.
    xcb_change_gc(x_, gc_, XCB_GC_FOREGROUND, &black_);
    wanted_ = QRect(0, 0, lines.width(), lines.height());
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
    xcb_rectangle_t bands[4];
    std::uint32_t count = 0;
    for (const layout::Box &strip : UncoveredBy(boxOf(shown_), boxOf(wanted_))) {
        if (strip.width > 0 && strip.height > 0) {
            bands[count++] = { std::int16_t(strip.left), std::int16_t(strip.top),
                std::uint16_t(strip.width), std::uint16_t(strip.height) };
        }
    }
    if (count > 0) {
        xcb_poly_fill_rectangle(x_, windowId_, gc_, count, bands);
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
