#pragma once

#include <string>

// The text as the error box shows it: a full stop is added unless the message is empty or
// already ends in a character that sorts at or below ".". UTF-8 in and out.
std::string ErrorBoxText(const std::string &message);
