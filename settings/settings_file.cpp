#include "settings_file.h"
#include "file_io.h"

namespace
{

constexpr std::string_view speedKey = "Speed=";
constexpr char endOfFile = 0x1A;

// Splits the bytes of the file into lines and hands on each "Speed=" entry as its line ends.
// A line ends at CR; an LF right after the CR belongs to that line end, while a bare LF is an
// ordinary character. Only lines that can still be an entry are kept, so a long line costs
// nothing.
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
        for (const char c : bytes) {
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (c == '\n') {
                    continue;
                }
            }
            if (c == endOfFile) {
                return false;
            }
            if (c == '\r') {
                endLine();
                skipLineFeed_ = true;
            } else if (!ignoring_) {
                line_.push_back(c);
                if (line_.size() <= speedKey.size() && c != speedKey[line_.size() - 1]) {
                    ignoring_ = true;
                    line_.clear();
                }
            }
        }
        return true;
    }

    // The end of the file also ends the line it stands in.
    void endLine()
    {
        if (!ignoring_ && line_.size() >= speedKey.size()) {
            applySpeed_(TextToIntOrZero(std::string_view(line_).substr(speedKey.size())));
        }
        line_.clear();
        ignoring_ = false;
    }

private:
    const std::function<void(std::int32_t)> &applySpeed_;
    std::string line_;
    bool ignoring_ = false;
    bool skipLineFeed_ = false;
};

} // namespace

void LoadSettings(const std::string &path, const std::function<void(std::int32_t)> &applySpeed)
{
    settings_io::InputFile file(path);
    SpeedEntryReader reader(applySpeed);
    char buffer[4096];
    for (;;) {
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
