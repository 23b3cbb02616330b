/*
 * Gives a test a 32-bit memory bitmap to draw into through dc(), then reads it back pixel by pixel
 * with at(), on which firstDifference builds its comparison.
 */
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Pixels as 0xRRGGBB, rows from the top, in a bitmap that a test draws into or copies into.
class Pixels
{
public:
    Pixels(int width, int height)
        : width_(width)
        , height_(height)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height stores the rows from the top down, so at() can use y as the row index.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        kept_ = SelectObject(dc_, bitmap_);
    }
    ~Pixels()
    {
        // A bitmap can't be deleted while it is selected, so the context first gets its old one
        // back.
        SelectObject(dc_, kept_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Pixels(const Pixels &) = delete;
    Pixels &operator=(const Pixels &) = delete;

    HDC dc() const { return dc_; }
    std::uint32_t at(int x, int y) const
    {
        // GDI may batch drawing calls; they must be finished before the memory is read directly.
        GdiFlush();
        // Rows of 32-bit pixels have no padding, so width_ is the stride. The mask drops the
        // unused top byte.
        return static_cast<const std::uint32_t *>(bits_)[y * width_ + x] & 0xFFFFFF;
    }
    // The first pixel, row by row, where the two differ, as "x,y: 0x.. instead of 0x..".
    std::string firstDifference(const Pixels &expected) const
    {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                // Only this object's size bounds the loops, so expected must be at least as large.
                if (at(x, y) != expected.at(x, y)) {
                    char told[64];
                    std::snprintf(told, sizeof told, "%d,%d: %06x instead of %06x", x, y,
                        static_cast<unsigned>(at(x, y)), static_cast<unsigned>(expected.at(x, y)));
                    return told;
                }
            }
        }
        return {};
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ kept_ = nullptr;
    void *bits_ = nullptr;
};
