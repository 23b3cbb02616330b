#pragma once

#include <QString>

#include <functional>

// The one box that reports an error that left an event handler: its text, the application's
// title as the caption, the stop icon and an OK button.
void ShowErrorBox(const QString &text);

// Replaces the box, so that tests can see what would be shown without anything blocking.
using ErrorBoxReplacement = std::function<void(const QString &caption, const QString &text)>;
void ReplaceErrorBox(ErrorBoxReplacement replacement);
