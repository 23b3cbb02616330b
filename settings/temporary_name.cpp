#include "temporary_name.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string_view>

namespace settings_io
{

namespace
{

// Leaves room for the dot, the unique part and ".tmp" within a name of 255 characters.
constexpr std::size_t longestKeptName = 240;
constexpr std::size_t uniqueLength = 8;
constexpr std::size_t longestUnique = 24;
constexpr std::string_view suffix = ".tmp";

// The start of the file name, cut between two UTF-8 characters.
std::string keptPartOf(const std::string &fileName)
{
    std::size_t length = std::min(fileName.size(), longestKeptName);
    while (length > 0 && length < fileName.size()
        && (static_cast<unsigned char>(fileName[length]) & 0xC0) == 0x80) {
        --length;
    }
    return "." + fileName.substr(0, length) + ".";
}

bool isUniqueCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
}

// Random, so that a name left by a save cut off never stands in the way of a later one, also
// one by a process that has the same id.
std::string uniquePart()
{
    static std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed { device(), device(),
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) };
        return std::mt19937_64(seed);
    }();
    constexpr std::string_view characters = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string unique;
    for (std::size_t i = 0; i < uniqueLength; ++i) {
        unique.push_back(characters[random() % characters.size()]);
    }
    return unique;
}

} // namespace

std::string TemporaryNameFor(const std::string &fileName)
{
    return keptPartOf(fileName) + uniquePart() + std::string(suffix);
}

bool IsTemporaryNameOf(const std::string &candidate, const std::string &fileName)
{
    const std::string start = keptPartOf(fileName);
    if (candidate.size() <= start.size() + suffix.size()
        || candidate.size() > start.size() + longestUnique + suffix.size()
        || candidate.compare(0, start.size(), start) != 0
        || candidate.compare(candidate.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (std::size_t i = start.size(); i < candidate.size() - suffix.size(); ++i) {
        if (!isUniqueCharacter(candidate[i])) {
            return false;
        }
    }
    return true;
}

} // namespace settings_io
