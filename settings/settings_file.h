#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The settings file: "[Wexmoor]" and "Speed=<n>", each line ended by CR LF.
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

// Where the settings are read from and saved to. Beside the program wherever this user may write
// the file there (it exists and may be written, or it does not and the folder may be written;
// anything but a regular file in its place is left to the save to refuse). Otherwise the user's
// own settings folder holds a file of the same name; until it does, a readable file beside the
// program gives the starting speed.
struct SettingsLocation {
    std::string savePath;
    // The save path, or the file beside the program while the user's own file is not there yet.
    std::string readPath;
    // The folder a save makes first where it is missing: the user's own; empty beside the program.
    std::string folderToMake;
};

// Where the program's settings are for this user, worked out once, at the first use (the
// window's creation), and kept for the program's whole life.
const SettingsLocation &ProgramSettings();
// ProgramSettings().savePath.
std::string SettingsPath();
SettingsLocation SettingsLocationFor(const std::string &programPath, const std::string &userFolder);
// The settings file beside the program: its name with ".INI" for its extension.
std::string SettingsPathFor(const std::string &programPath);
// The user's own settings folder: $XDG_CONFIG_HOME/wexmoor (~/.config/wexmoor when that is not
// set) on Linux, %APPDATA%\Wexmoor on Windows; empty where the system names no such place.
std::string UserSettingsFolder();

// True when something other than a folder exists at the path.
bool SettingsFileExists(const std::string &path);

std::string IntToText(std::int32_t value);
std::int32_t TextToIntOrZero(std::string_view text);

// Hands every "Speed=" entry, converted but not clamped, to applySpeed the moment it is read.
void LoadSettings(const std::string &path, const std::function<void(std::int32_t)> &applySpeed);

// Replaces the file as a whole: a failed save leaves the previous file as it was. Only where the
// file's folder takes no new file (or no rename over it), or the file has more than one name (a
// hard link, which a new file would break), is it rewritten in place.
void SaveSettings(const std::string &path, std::int32_t speed);
// Makes the location's folder where it is missing (0700 on POSIX), then saves to its save path.
void SaveSettings(const SettingsLocation &where, std::int32_t speed);
