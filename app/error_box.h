#pragma once

#include <QString>

#include <functional>

// The one box that reports an error that left an event handler: its text, the application's
// title as the caption, the stop icon and an OK button.
void ShowErrorBox(const QString &message);

// The text as the box shows it: a full stop is added unless the message is empty or already
// ends in a character that sorts at or below ".".
QString ErrorBoxText(const QString &message);

// Replaces the box, so that tests can see what would be shown without anything blocking.
using ErrorBoxReplacement = std::function<void(const QString &caption, const QString &text)>;
void ReplaceErrorBox(ErrorBoxReplacement replacement);
