#include "error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace
{

ErrorBoxReplacement &replacement()
{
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
    box.exec();
}

void ReplaceErrorBox(ErrorBoxReplacement replacementBox)
{
    replacement() = std::move(replacementBox);
}
