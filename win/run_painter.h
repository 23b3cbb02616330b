#pragma once

#include <windows.h>

// Moves the guide during a run with one copy a frame, outside WM_PAINT: its picture is kept in a
// memory bitmap, drawn once for its size and density, and each frame copies it to the guide's
// new place on the window's own DC and fills black what it uncovered of the old place. The
// window's DC is taken once for the run and given back at its end.
class RunPainter
{
public:
    RunPainter() = default;
    ~RunPainter();
    RunPainter(const RunPainter &) = delete;
    RunPainter &operator=(const RunPainter &) = delete;

    void begin(HWND window);
    void end();
    bool active() const { return dc_ != nullptr; }

    // The picture of a guide of `size`, as PaintGuide draws it on black; remade only when the
    // size or the pens change.
    void prepare(SIZE size, int penWidth, int hatchSpacing, int lineWidth);
    // The picture at `place`, and black where `before` had it and `place` does not.
    void move(const RECT &before, const RECT &place);

private:
    void dropPicture();

    struct Pens {
        int width = 0;
        int height = 0;
        int pen = 0;
        int spacing = 0;
        int line = 0;
        bool operator==(const Pens &other) const
        {
            return width == other.width && height == other.height && pen == other.pen
                && spacing == other.spacing && line == other.line;
        }
    };

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HDC pictureDc_ = nullptr;
    HBITMAP picture_ = nullptr;
    HGDIOBJ keptBitmap_ = nullptr;
    Pens drawn_ {};
};
