/*
 * Keeps a ready-drawn guide in a memory bitmap and copies it straight to the window's DC. The
 * calls go in the order begin, prepare, move for each step, end; without a DC or a picture, move
 * does nothing. The picture outlives end, so a later run with the same measures reuses it.
 */
#include "run_painter.h"

#include "guide_paint.h"
#include "uncovered_strips.h"

RunPainter::~RunPainter()
{
    end();
    dropPicture();
}

void RunPainter::begin(HWND window)
{
    if (dc_ != nullptr && window_ == window) {
        return;
    }
    end();
    window_ = window;
    dc_ = GetDC(window);
}

void RunPainter::end()
{
    if (dc_ != nullptr) {
        ReleaseDC(window_, dc_);
    }
    dc_ = nullptr;
    window_ = nullptr;
}

void RunPainter::dropPicture()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
    // first. This also cleans up a half-made pair.
    if (pictureDc_ != nullptr) {
        SelectObject(pictureDc_, keptBitmap_);
        DeleteDC(pictureDc_);
    }
    if (picture_ != nullptr) {
        DeleteObject(picture_);
    }
    pictureDc_ = nullptr;
    picture_ = nullptr;
    keptBitmap_ = nullptr;
    drawn_ = {};
}

void RunPainter::prepare(SIZE size, int penWidth, int hatchSpacing, int lineWidth)
{
    const Pens wanted { static_cast<int>(size.cx), static_cast<int>(size.cy), penWidth,
        hatchSpacing, lineWidth };
    if (dc_ == nullptr || (picture_ != nullptr && wanted == drawn_)) {
        return;
    }
    dropPicture();
    pictureDc_ = CreateCompatibleDC(dc_);
    picture_ = CreateCompatibleBitmap(dc_, wanted.width, wanted.height);
    if (pictureDc_ == nullptr || picture_ == nullptr) {
        dropPicture();
        return;
    }
    keptBitmap_ = SelectObject(pictureDc_, picture_);
    const RECT whole { 0, 0, wanted.width, wanted.height };
    // A new bitmap's contents are undefined, so it is blackened before the guide is drawn on it.
    PatBlt(pictureDc_, 0, 0, wanted.width, wanted.height, BLACKNESS);
    PaintGuide(pictureDc_, whole, penWidth, hatchSpacing, lineWidth);
    drawn_ = wanted;
}

void RunPainter::move(const RECT &before, const RECT &place)
{
    if (dc_ == nullptr || picture_ == nullptr) {
        return;
    }
    // The new picture goes down before the old place is cleared, so the guide is never missing in
    // between. Moving a 100-wide guide right by 10 leaves a strip 10 wide to blacken.
    BitBlt(dc_, place.left, place.top, place.right - place.left, place.bottom - place.top,
        pictureDc_, 0, 0, SRCCOPY);
    const auto box = [](const RECT &r) {
        return layout::Box { r.left, r.top, r.right - r.left, r.bottom - r.top };
    };
    for (const layout::Box &strip : UncoveredBy(box(before), box(place))) {
        if (strip.width > 0 && strip.height > 0) {
            PatBlt(dc_, strip.left, strip.top, strip.width, strip.height, BLACKNESS);
        }
    }
}
