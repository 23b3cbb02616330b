#include "text_scale.h"

#include <cstdint>
#include <cstdlib>

namespace
{

int mulDiv(int value, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded
        = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

} // namespace

int TextScale::apply(int length) const
{
    return mulDiv(length, now_, at96_);
}

layout::Box TextScale::apply(const layout::Box &box) const
{
    return { apply(box.left), apply(box.top), apply(box.width), apply(box.height) };
}

layout::Size TextScale::apply(const layout::Size &size) const
{
    return { apply(size.width), apply(size.height) };
}

int TextScale::unitsIn(int pixels) const
{
    const std::int64_t product = static_cast<std::int64_t>(pixels) * at96_;
    // Rounded up, towards plus infinity: the guide, placed at scaled positions, must reach the
    // screen's last pixel. With the count rounded down it falls a pixel short on about half of
    // the screens at a fractional density, and never wipes the last column.
    const std::int64_t units = product >= 0 ? (product + now_ - 1) / now_ : -(-product / now_);
    return static_cast<int>(units);
}

layout::Size TextScale::unitsIn(const layout::Size &pixels) const
{
    return { unitsIn(pixels.width), unitsIn(pixels.height) };
}

int FontPixelsAt(int pixelsAt96, int dotsPerInch)
{
    return mulDiv(pixelsAt96, dotsPerInch > 0 ? dotsPerInch : 96, 96);
}
