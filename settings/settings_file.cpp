#include "settings_file.h"
#include "file_io.h"
#include "int_text.h"

#include <cstring>

namespace
{

constexpr std::string_view speedKey = "Speed=";
constexpr char endOfFile = 0x1A;

// Where the current line can end: the next CR or end-of-file byte, or the end of the bytes.
std::size_t nextLineBreak(std::string_view bytes, std::size_t from)
{
    const char *start = bytes.data() + from;
    std::size_t length = bytes.size() - from;
    for (const char c : { '\r', endOfFile }) {
        if (const void *found = std::memchr(start, c, length)) {
            length = static_cast<std::size_t>(static_cast<const char *>(found) - start);
        }
    }
    return from + length;
}

// Splits the bytes of the file into lines and hands on each "Speed=" entry as its line ends.
// A line ends at CR; an LF right after the CR belongs to that line end, while a bare LF is an
// ordinary character. Nothing of a line is kept: the key is matched and the value converted as
// the bytes go by, so a line of any length costs no memory.
class SpeedEntryReader
{
public:
    explicit SpeedEntryReader(const std::function<void(std::int32_t)> &applySpeed)
        : applySpeed_(applySpeed)
    {
    }

    // Returns false once the end-of-file byte is met: nothing after it counts.
    bool feed(std::string_view bytes)
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (bytes[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            // The rest of an entry's line goes to the conversion as one piece, and the rest of
            // a line that can no longer change anything is only looked through for its end.
            if (ignoring_ || keyMatched_ == speedKey.size()) {
                const std::size_t end = nextLineBreak(bytes, i);
                if (!ignoring_) {
                    value_.feed(bytes.substr(i, end - i));
                }
                i = end;
                if (i == bytes.size()) {
                    break;
                }
            }
            const char c = bytes[i++];
            if (c == endOfFile) {
                return false;
            }
            if (c == '\r') {
                endLine();
                skipLineFeed_ = true;
            } else if (c == speedKey[keyMatched_]) {
                ++keyMatched_;
            } else {
                ignoring_ = true;
            }
        }
        return true;
    }

    // The end of the file also ends the line it stands in.
    void endLine()
    {
        if (!ignoring_ && keyMatched_ == speedKey.size()) {
            applySpeed_(value_.value());
        }
        keyMatched_ = 0;
        ignoring_ = false;
        value_ = IntTextScanner();
    }

private:
    const std::function<void(std::int32_t)> &applySpeed_;
    std::size_t keyMatched_ = 0;
    bool ignoring_ = false;
    IntTextScanner value_;
    bool skipLineFeed_ = false;
};

} // namespace

void LoadSettings(const std::string &path, const std::function<void(std::int32_t)> &applySpeed)
{
    settings_io::InputFile file(path);
    SpeedEntryReader reader(applySpeed);
    char buffer[4096];
    for (;;) {
        // A hole in a sparse file reads as NUL bytes, and a run of NULs does no more than its
        // first: that one ends the key or value it stands in. So a hole of any size is one NUL.
        if (file.skipHole() > 0) {
            if (!reader.feed(std::string_view("", 1))) {
                break;
            }
            continue;
        }
        const std::size_t got = file.read(buffer, sizeof buffer);
        if (got == 0 || !reader.feed(std::string_view(buffer, got))) {
            break;
        }
    }
    reader.endLine();
    file.close();
}

void SaveSettings(const std::string &path, std::int32_t speed)
{
    settings_io::ReplaceWholeFile(path, "[Wexmoor]\r\nSpeed=" + IntToText(speed) + "\r\n");
}

void SaveSettings(const SettingsLocation &where, std::int32_t speed)
{
    if (!where.folderToMake.empty()) {
        settings_io::MakeFolders(where.folderToMake);
    }
    SaveSettings(where.savePath, speed);
}
