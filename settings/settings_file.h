#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The settings file beside the program: "[Wexmoor]" and "Speed=<n>", each line ended by CR LF.
// Paths are UTF-8 on every platform.

// An input/output failure. ErrorCode is the cause, as Windows numbers it (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, others as the OS gives them);
// what() is the message the user sees, in UTF-8.
class EInOutError : public std::runtime_error
{
public:
    explicit EInOutError(int errorCode);
    // An OS error with no cause of its own in the table: "I/O エラー (n)" with its number, even
    // where that number is also one of the table's codes (EIO is 5 on Linux).
    static EInOutError OtherCause(int osError);

    int ErrorCode;

private:
    EInOutError(int errorCode, const std::string &message);
};

// The settings path of the program as it started, worked out once and kept for its whole life.
std::string SettingsPath();
std::string SettingsPathFor(const std::string &programPath);

// True when something other than a folder exists at the path.
bool SettingsFileExists(const std::string &path);

std::string IntToText(std::int32_t value);
std::int32_t TextToIntOrZero(std::string_view text);

// Hands every "Speed=" entry, converted but not clamped, to applySpeed the moment it is read.
void LoadSettings(const std::string &path, const std::function<void(std::int32_t)> &applySpeed);

// Replaces the file as a whole: a failed save leaves the previous file as it was. Only where the
// file's folder takes no new file (or no rename over it) is it rewritten in place.
void SaveSettings(const std::string &path, std::int32_t speed);
