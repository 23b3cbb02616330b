#include "file_io.h"
#include "settings_file.h"

namespace
{

#ifdef _WIN32
constexpr std::string_view deciders = ".\\:";
#else
constexpr std::string_view deciders = "./";
#endif

} // namespace

std::string SettingsPathFor(const std::string &programPath)
{
    // Only a dot in the file name itself counts: the last of the dot and the separators decides.
    const std::size_t last = programPath.find_last_of(deciders);
    if (last != std::string::npos && programPath[last] == '.') {
        return programPath.substr(0, last) + ".INI";
    }
    return programPath + ".INI";
}

std::string SettingsPath()
{
    // Taken once, at the first use (the window's creation), and kept: a program file that is
    // replaced while it runs, by an upgrade or a rebuild, keeps its settings file.
    static const std::string path = SettingsPathFor(settings_io::ProgramPath());
    return path;
}

bool SettingsFileExists(const std::string &path)
{
    return settings_io::IsExistingFile(path);
}
