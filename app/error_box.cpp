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

QString ErrorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back() <= QLatin1Char('.')) {
        return message;
    }
    return message + QLatin1Char('.');
}

void ShowErrorBox(const QString &message)
{
    const QString caption = QApplication::applicationName();
    const QString text = ErrorBoxText(message);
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
