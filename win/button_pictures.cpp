#include "button_pictures.h"

#include <cstdint>
#include <functional>

namespace
{

// Stands for transparent while the pictures are drawn.
constexpr COLORREF maskColour = RGB(255, 0, 255);

using Drawing = std::function<void(HDC dc, int size, COLORREF colour)>;

// Drawn with GDI on a background of the mask colour, which then becomes transparent: the
// picture carries an alpha channel, which the button's image list blends in every state.
HBITMAP drawn(int size, COLORREF colour, const Drawing &draw)
{
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    HBRUSH background = CreateSolidBrush(maskColour);
    const RECT all { 0, 0, size, size };
    FillRect(dc, &all, background);
    DeleteObject(background);
    draw(dc, size, colour);
    GdiFlush();
    auto *pixel = static_cast<std::uint32_t *>(bits);
    const std::uint32_t mask = 0x00FF00FF;
    for (int i = 0; i < size * size; ++i) {
        pixel[i] = (pixel[i] & 0x00FFFFFF) == mask ? 0 : (pixel[i] | 0xFF000000);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return picture;
}

HIMAGELIST pictures(int size, COLORREF colour, const Drawing &draw)
{
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 6, 0);
    HBITMAP normal = drawn(size, colour, draw);
    HBITMAP disabled = drawn(size, GetSysColor(COLOR_GRAYTEXT), draw);
    // One picture for each of the button's states: normal, hot, pressed, disabled, defaulted,
    // stylus hot.
    for (HBITMAP state : { normal, normal, normal, disabled, normal, normal }) {
        ImageList_Add(list, state, nullptr);
    }
    DeleteObject(normal);
    DeleteObject(disabled);
    return list;
}

// A length in the pictures' 16-pixel design, at their actual size.
int at(int size, int length)
{
    return MulDiv(length, size, 16);
}

} // namespace

HIMAGELIST StartPictures(int size)
{
    return pictures(size, RGB(0x2e, 0x8b, 0x3a), [](HDC dc, int size, COLORREF colour) {
        const POINT triangle[] = { { at(size, 4), at(size, 2) }, { at(size, 14), at(size, 8) },
            { at(size, 4), at(size, 14) } };
        HBRUSH fill = CreateSolidBrush(colour);
        HPEN edge = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, edge);
        Polygon(dc, triangle, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(edge);
        DeleteObject(fill);
    });
}

HIMAGELIST ExitPictures(int size)
{
    return pictures(size, RGB(0xc0, 0x28, 0x28), [](HDC dc, int size, COLORREF colour) {
        LOGBRUSH stroke { BS_SOLID, colour, 0 };
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND,
            static_cast<DWORD>(at(size, 3) > 1 ? at(size, 3) : 2), &stroke, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, at(size, 4), at(size, 4), nullptr);
        LineTo(dc, at(size, 12), at(size, 12));
        MoveToEx(dc, at(size, 12), at(size, 4), nullptr);
        LineTo(dc, at(size, 4), at(size, 12));
        SelectObject(dc, old);
        DeleteObject(pen);
    });
}
