// Fuzzes the settings reader and the text conversion against small reference versions that
// work on the whole input at once, so that a fault in the streamed reading shows as a mismatch.
#include "int_text.h"
#include "settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{

// Takes the digits after a prefix and gives nothing for an empty, malformed or too large number.
// The eight-digit limit leaves out leading zeros: nine digits such as 000000064 pass, as 9 is not
// over 8 + 7.
std::optional<std::int32_t> referenceHex(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8 + digits.find_first_not_of('0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error]
        = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // An end short of the last character means a stray one, as in 6g, so a partly read number is
    // refused as a whole.
    if (error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    // All 32 bits are taken as a pattern, so FFFFFFFF becomes -1 and 80000000 the lowest int32.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> referenceDecimal(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        digits.remove_prefix(1);
    }
    // Refuses a second sign before the parsing below: from "+-5" the plus is dropped there, and
    // the remaining "-5" would be read as a number.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    // std::from_chars accepts a leading minus but no plus.
    const std::string_view signedText = text[0] == '+' ? text.substr(1) : text;
    const auto [end, error]
        = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size()) {
        return std::nullopt;
    }
    return value;
}

std::int32_t referenceConversion(std::string_view text)
{
    // With no NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    std::optional<std::int32_t> value;
    // This test must precede the decimal branch, which would refuse the x. A sign before a prefix,
    // as in "-$5", reaches that branch and ends as 0.
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        value = referenceHex(text.substr(2));
    } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
        value = referenceHex(text.substr(1));
    } else {
        value = referenceDecimal(text);
    }
    return value.value_or(0);
}

std::vector<std::int32_t> referenceEntries(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::int32_t> entries;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Only a carriage return ends a line. A line feed is skipped just after one; elsewhere it
        // stays in the line, so "a\nSpeed=5" gives no entry.
        std::size_t end = bytes.find('\r', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view line = bytes.substr(start, end - start);
        // Repeated keys each add an entry in file order, and section headers play no part.
        if (line.substr(0, 6) == "Speed=") {
            entries.push_back(referenceConversion(line.substr(6)));
        }
        start = end + 1;
        if (start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return entries;
}

const std::string &scratchFile()
{
    static const std::string path = [] {
        const std::filesystem::path folder = std::filesystem::exists("/dev/shm")
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's file.
        return (folder / ("wexmoor-fuzz-" + std::to_string(getpid()) + ".INI")).string();
    }();
    // Registered after path is built, so at exit the handler runs before path is destroyed.
    static const bool removedAtExit
        = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removedAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const std::int32_t converted = referenceConversion(bytes);
    if (TextToIntOrZero(bytes) != converted) {
        std::abort();
    }
    // The conversion streams: the text may come in pieces cut anywhere.
    IntTextScanner pieces;
    // The last byte picks the cut, from 0 to size inclusive: with size 5 and a last byte of 65, 65
    // % 6 gives 5.
    const std::size_t cut = size > 0 ? data[size - 1] % (size + 1) : 0;
    pieces.feed(bytes.substr(0, cut));
    for (const char c : bytes.substr(cut, 3)) {
        pieces.feed(c);
    }
    // The min keeps substr within range when fewer than three characters follow the cut.
    pieces.feed(bytes.substr(std::min(size, cut + 3)));
    if (pieces.value() != converted) {
        std::abort();
    }

    const std::string &path = scratchFile();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::abort();
    }
    // Closing flushes the buffered bytes, which must be in the file before LoadSettings opens it.
    std::fclose(file);
    std::vector<std::int32_t> entries;
    LoadSettings(path, [&](std::int32_t speed) { entries.push_back(speed); });
    if (entries != referenceEntries(bytes)) {
        std::abort();
    }
    return 0;
}
