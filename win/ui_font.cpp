/*
 * Chooses the window's font by asking GDI for each family in order of preference, creates it, and
 * measures the result on a screen device context. The caller owns the HFONT that CreateUiFont
 * returns and has to delete it.
 */
#include "ui_font.h"

#include "layout.h"
#include "wide_text.h"

#include <cwchar>

namespace
{

// Runs only when a font matches; returning 0 ends the enumeration at the first one.
int CALLBACK familyFound(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found)
{
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

bool installed(const std::wstring &family)
{
    LOGFONTW wanted {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // Copies at most 31 characters; the zeroed structure supplies the terminator.
    wcsncpy(wanted.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, familyFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

std::wstring ChosenFontFamily()
{
    for (const char *family : layout::FontFamilies) {
        if (installed(Wide(family))) {
            return Wide(family);
        }
    }
    return Wide(layout::FontFamilies.back());
}

HFONT CreateUiFont(const std::wstring &family, int pixelHeight)
{
    LOGFONTW font {};
    // Negative: the height of the characters themselves, not of their cells.
    font.lfHeight = -pixelHeight;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

int TextHeightOf(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics {};
    GetTextMetricsW(screen, &metrics);
    // A font still selected into a device context must not be deleted, so the old one goes back
    // first.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}
