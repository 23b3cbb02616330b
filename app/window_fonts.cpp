/*
 * Turns the layout's UTF-8 family names into Qt's list, in the same order, and applies it to
 * fonts.
 */
#include "window_fonts.h"

#include "layout.h"

QStringList WindowFontFamilies()
{
    QStringList families;
    for (const char *family : layout::FontFamilies) {
        families.append(QString::fromUtf8(family));
    }
    return families;
}

QFont WithWindowFamilies(QFont font)
{
    font.setFamilies(WindowFontFamilies());
    return font;
}
