// The ring that shows a held touch's progress during a run, as the shared rule has it.
#include "main.h"

#include "window_ids.h"

#include <algorithm>

void TfrmMain::updateHoldRing()
{
    const std::int64_t now = milliseconds();
    std::optional<HoldRing::Shown> shown = HoldRing::at(touchGuard(), now);
    if (shown) {
        // Touches come in screen pixels.
        POINT at { shown->x, shown->y };
        ScreenToClient(handle_, &at);
        shown->x = at.x;
        shown->y = at.y;
    }
    const bool changed = shown.has_value() != holdRing_.has_value()
        || (shown
            && (shown->x != holdRing_->x || shown->y != holdRing_->y
                || shown->filled != holdRing_->filled));
    if (changed) {
        // Both places are repainted: first where a picture may still be, then, once holdRing_ is
        // updated, where the new one belongs. Without a ring the second rectangle is empty.
        InvalidateRect(handle_, &paintedRing_, FALSE);
        holdRing_ = shown;
        const RECT ring = holdRingRect();
        InvalidateRect(handle_, &ring, FALSE);
    }
    if (const std::optional<std::int64_t> next = HoldRing::nextChangeAt(touchGuard(), now)) {
        // A change due at 1000 with now at 940 gives 61 ms; one already due gives 1. Using the
        // same id again replaces the pending timer.
        SetTimer(handle_, window_ids::RingTimer,
            static_cast<UINT>(std::max<std::int64_t>(0, *next - now)) + 1, nullptr);
    } else {
        KillTimer(handle_, window_ids::RingTimer);
    }
}

RECT TfrmMain::holdRingRect() const
{
    if (!holdRing_) {
        return {};
    }
    // Right and bottom edges are exclusive, hence their extra pixel: a radius of 21 spans 43
    // pixels, centred on x.
    const int radius = scale_.apply(HoldRing::OuterRadius) + 1;
    return { holdRing_->x - radius, holdRing_->y - radius, holdRing_->x + radius + 1,
        holdRing_->y + radius + 1 };
}
