#pragma once

#include "layout.h"

// How much the window is scaled at the display's density: by the change in text height, the
// height of the window's font there over its height at 96 pixels per inch.
class TextScale
{
public:
    constexpr TextScale() = default;
    constexpr TextScale(int textHeightNow, int textHeightAt96)
        : now_(textHeightNow > 0 ? textHeightNow : 1)
        , at96_(textHeightAt96 > 0 ? textHeightAt96 : 1)
    {
    }

    // A length at 96 pixels per inch, scaled and rounded to the nearest pixel (halves away from
    // zero, as MulDiv does).
    int apply(int length) const;
    layout::Box apply(const layout::Box &box) const;
    layout::Size apply(const layout::Size &size) const;

    // The least number of lengths at 96 pixels per inch that reach across `pixels`: the screen's
    // size in the units the guide walks in.
    int unitsIn(int pixels) const;
    layout::Size unitsIn(const layout::Size &pixels) const;

private:
    int now_ = 1;
    int at96_ = 1;
};

// The font's pixel height at a density, for characters of `pixelsAt96` at 96 pixels per inch.
int FontPixelsAt(int pixelsAt96, int dotsPerInch);
