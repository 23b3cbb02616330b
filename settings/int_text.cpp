#include "int_text.h"
#include "settings_file.h"

#include <string>

namespace
{

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void IntTextScanner::feed(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && !settled()) {
        // A run of decimal digits, the bulk of a long value, goes through a loop of its own.
        while (state_ == State::Decimal && i < text.size() && isDigit(text[i])) {
            decimalDigit(text[i++] - '0');
        }
        if (i < text.size()) {
            feed(text[i++]);
        }
    }
}

void IntTextScanner::feed(char c)
{
    if (settled()) {
        return;
    }
    // The text ends at its first NUL; what follows is not part of it.
    if (c == '\0') {
        ended_ = true;
        return;
    }
    switch (state_) {
    case State::LeadingSpaces:
        if (c == ' ') {
            break;
        }
        if (c == '+' || c == '-') {
            negative_ = c == '-';
            state_ = State::Sign;
        } else if (c == '$' || c == 'x' || c == 'X') {
            state_ = State::HexPrefix;
        } else if (c == '0') {
            state_ = State::Zero;
        } else if (isDigit(c)) {
            decimalDigit(c - '0');
        } else {
            state_ = State::Failed;
        }
        break;
    case State::Zero:
        // A leading "0" is either the start of "0x" or a decimal digit.
        if (c == 'x' || c == 'X') {
            state_ = State::HexPrefix;
        } else if (isDigit(c)) {
            decimalDigit(c - '0');
        } else {
            state_ = State::Failed;
        }
        break;
    case State::Sign:
    case State::Decimal:
        if (isDigit(c)) {
            decimalDigit(c - '0');
        } else {
            state_ = State::Failed;
        }
        break;
    case State::HexPrefix:
    case State::HexDigits: {
        const int digit = hexDigitValue(c);
        if (digit < 0 || hex_ > 0x0FFFFFFFu) {
            state_ = State::Failed;
        } else {
            hex_ = hex_ * 16 + static_cast<std::uint32_t>(digit);
            state_ = State::HexDigits;
        }
        break;
    }
    case State::Failed:
        break;
    }
}

void IntTextScanner::decimalDigit(int digit)
{
    const std::int64_t limit = negative_ ? 2147483648LL : 2147483647LL;
    magnitude_ = magnitude_ * 10 + digit;
    state_ = magnitude_ > limit ? State::Failed : State::Decimal;
}

std::int32_t IntTextScanner::value() const
{
    switch (state_) {
    case State::Decimal:
        return static_cast<std::int32_t>(negative_ ? -magnitude_ : magnitude_);
    case State::HexDigits:
        // Values from 80000000 up are the negative numbers with that bit pattern.
        return static_cast<std::int32_t>(hex_);
    default:
        // "0" alone is zero; empty text, a sign or prefix alone and a failure give zero too.
        return 0;
    }
}

std::string IntToText(std::int32_t value)
{
    return std::to_string(value);
}

std::int32_t TextToIntOrZero(std::string_view text)
{
    IntTextScanner scanner;
    scanner.feed(text);
    return scanner.value();
}
