#include "settings_file.h"

#include <algorithm>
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

// The length of a hexadecimal prefix at the start of text, or 0 if there is none.
std::size_t hexPrefixLength(std::string_view text)
{
    if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X") {
        return 2;
    }
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
        return 1;
    }
    return 0;
}

bool parseHex(std::string_view digits, std::int32_t &value)
{
    if (digits.empty()) {
        return false;
    }
    std::uint32_t result = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0 || result > 0x0FFFFFFFu) {
            return false;
        }
        result = result * 16 + static_cast<std::uint32_t>(digit);
    }
    // Values from 80000000 up are the negative numbers with that bit pattern.
    value = static_cast<std::int32_t>(result);
    return true;
}

bool parseDecimal(std::string_view text, std::int32_t &value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return false;
        }
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

std::string IntToText(std::int32_t value)
{
    return std::to_string(value);
}

std::int32_t TextToIntOrZero(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    std::int32_t value = 0;
    const std::size_t prefix = hexPrefixLength(text);
    const bool converted
        = prefix > 0 ? parseHex(text.substr(prefix), value) : parseDecimal(text, value);
    return converted ? value : 0;
}
