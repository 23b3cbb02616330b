/*
 * Shows an error in a modal box, or hands it to a replacement function if one has been set.
 */
#include "error_box.h"

#include "window_fonts.h"

#include <QApplication>
#include <QMessageBox>

namespace
{

ErrorBoxReplacement &replacement()
{
    // Made on first use, and empty until ReplaceErrorBox fills it; setting an empty function
    // brings the real box back.
    static ErrorBoxReplacement instance;
    return instance;
}

} // namespace

void ShowErrorBox(const QString &text)
{
    const QString caption = QApplication::applicationName();
    if (replacement()) {
        replacement()(caption, text);
        return;
    }
    QMessageBox box(
        QMessageBox::Critical, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Its Japanese drawn as the window's is.
    box.setFont(WithWindowFamilies(box.font()));
    box.exec();
}

void ReplaceErrorBox(ErrorBoxReplacement replacementBox)
{
    replacement() = std::move(replacementBox);
}
