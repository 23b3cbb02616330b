#include "file_io.h"
#include "settings_file.h"

namespace
{

#ifdef _WIN32
constexpr std::string_view deciders = ".\\:";
constexpr std::string_view separators = "\\/:";
constexpr std::string_view ownFolderName = "Wexmoor";
#else
constexpr std::string_view deciders = "./";
constexpr std::string_view separators = "/";
constexpr std::string_view ownFolderName = "wexmoor";
#endif

std::string fileNameOf(const std::string &path)
{
    const std::size_t last = path.find_last_of(separators);
    return last == std::string::npos ? path : path.substr(last + 1);
}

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

std::string UserSettingsFolder()
{
    const std::string config = settings_io::UserConfigFolder();
    return config.empty() ? config
                          : config + settings_io::PathSeparator() + std::string(ownFolderName);
}

SettingsLocation SettingsLocationFor(const std::string &programPath, const std::string &userFolder)
{
    const std::string beside = SettingsPathFor(programPath);
    // With nowhere else to go, a save beside the program fails as it always did: with the error.
    if (userFolder.empty() || settings_io::MayWriteAt(beside)) {
        return { beside, beside, "" };
    }
    const std::string own = userFolder + settings_io::PathSeparator() + fileNameOf(beside);
    // An administrator's file beside the program is the default until the user has one.
    const bool besideIsDefault = !settings_io::IsExistingFile(own) && settings_io::MayRead(beside);
    return { own, besideIsDefault ? beside : own, userFolder };
}

const SettingsLocation &ProgramSettings()
{
    // Taken once, at the first use (the window's creation), and kept: a program file that is
    // replaced while it runs, by an upgrade or a rebuild, keeps its settings file, and a file
    // the first save makes never moves the next one.
    static const SettingsLocation location
        = SettingsLocationFor(settings_io::ProgramPath(), UserSettingsFolder());
    return location;
}

std::string SettingsPath()
{
    return ProgramSettings().savePath;
}

bool SettingsFileExists(const std::string &path)
{
    return settings_io::IsExistingFile(path);
}
