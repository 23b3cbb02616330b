// Where the settings file is, and what a save keeps of it, made for real in a scratch folder:
// folders and files of two users (as an unprivileged user, since permissions do not stop root),
// hard links, and on Windows the file's attributes and security.
#include "settings_file_fixture.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include <sddl.h>
#else
#include <fcntl.h>
#endif

namespace
{

// --- Hard links: every name keeps the file, which is rewritten as itself ---

struct HardLinkCase {
    std::string name;
    // The other names of the settings file, relative to the scratch folder.
    std::vector<std::string> otherNames;
};

void PrintTo(const HardLinkCase &c, std::ostream *out)
{
    *out << c.name;
}

class HardLinks : public SettingsFileTest, public testing::WithParamInterface<HardLinkCase>
{
protected:
    // The file's identity on its volume, and how many names it has.
    std::pair<std::string, unsigned long> identity(const std::string &file) const
    {
#ifdef _WIN32
        HANDLE handle = CreateFileW(fs::u8path(file).wstring().c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION information {};
        const bool known
            = handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &information);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        if (!known) {
            return { "", 0 };
        }
        return { std::to_string(information.dwVolumeSerialNumber) + ":"
                + std::to_string(information.nFileIndexHigh) + ":"
                + std::to_string(information.nFileIndexLow),
            information.nNumberOfLinks };
#else
        struct stat info {
        };
        if (stat(file.c_str(), &info) != 0) {
            return { "", 0 };
        }
        return { std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino),
            static_cast<unsigned long>(info.st_nlink) };
#endif
    }
};

TEST_P(HardLinks, AreAllKeptWithTheFile)
{
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    writeBytes(path(), old);
#ifndef _WIN32
    chmod(path().c_str(), 0640);
#endif
    for (const std::string &other : GetParam().otherNames) {
        fs::create_directories((folder_ / fs::u8path(other)).parent_path());
        fs::create_hard_link(fs::u8path(path()), folder_ / fs::u8path(other));
    }
    const auto before = identity(path());
    ASSERT_EQ(before.second, GetParam().otherNames.size() + 1);

    SaveSettings(path(), 7);
    SaveSettings(path(), 8);

    EXPECT_EQ(identity(path()), before);
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=8\r\n");
    for (const std::string &other : GetParam().otherNames) {
        EXPECT_EQ(readBytes((folder_ / fs::u8path(other)).u8string()), "[Wexmoor]\r\nSpeed=8\r\n")
            << other;
    }
#ifndef _WIN32
    EXPECT_EQ(fs::status(path()).permissions(), fs::perms(0640));
#endif
    // Nothing but the names: no temporary file left beside any of them.
    std::size_t entries = 0;
    for (const auto &entry : fs::recursive_directory_iterator(folder_)) {
        entries += entry.is_regular_file();
    }
    EXPECT_EQ(entries, GetParam().otherNames.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Names, HardLinks,
    testing::Values(HardLinkCase { "two_names_in_one_folder", { "persisted.INI" } },
        HardLinkCase { "a_name_in_another_folder", { "persist/wexmoor.INI" } },
        HardLinkCase { "three_names", { "persisted.INI", "persist/wexmoor.INI" } }),
    [](const auto &info) { return info.param.name; });

#ifdef _WIN32

// --- Attributes and security: what a rewrite in place keeps ---

struct AttributeCase {
    std::string name;
    DWORD attributes;
};

void PrintTo(const AttributeCase &c, std::ostream *out)
{
    *out << c.name;
}

class Attributes : public SettingsFileTest, public testing::WithParamInterface<AttributeCase>
{
};

TEST_P(Attributes, AreKeptAndTheFileMarkedForBackup)
{
    writeBytes(path(), writtenDefault);
    const std::wstring file = fs::u8path(path()).wstring();
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), GetParam().attributes));
    const DWORD before = GetFileAttributesW(file.c_str());
    if ((before & GetParam().attributes) != GetParam().attributes) {
        GTEST_SKIP() << "this file system keeps no such attribute";
    }

    SaveSettings(path(), 7);

    EXPECT_EQ(GetFileAttributesW(file.c_str()), before | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=7\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

INSTANTIATE_TEST_SUITE_P(Windows, Attributes,
    testing::Values(AttributeCase { "hidden", FILE_ATTRIBUTE_HIDDEN },
        AttributeCase { "system", FILE_ATTRIBUTE_SYSTEM },
        AttributeCase { "hidden_system_and_archive",
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE },
        AttributeCase { "not_content_indexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED }),
    [](const auto &info) { return info.param.name; });

std::wstring accessList(const std::wstring &file)
{
    DWORD size = 0;
    GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    if (size == 0
        || !GetFileSecurityW(
            file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) {
        return L"";
    }
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return L"";
    }
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// The running user, as a SID string.
std::wstring currentUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return L"";
    }
    std::vector<char> buffer(256);
    DWORD size = 0;
    const bool known = GetTokenInformation(
        token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
    CloseHandle(token);
    LPWSTR text = nullptr;
    if (!known
        || !ConvertSidToStringSidW(
            reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
        return L"";
    }
    std::wstring result = text;
    LocalFree(text);
    return result;
}

TEST_F(SettingsFileTest, AFilesAccessListIsKept)
{
    writeBytes(path(), writtenDefault);
    const std::wstring file = fs::u8path(path()).wstring();
    // The system and this user alone, nothing inherited from the folder: a new file there would
    // let everyone read it.
    const std::wstring given = L"D:P(A;;FA;;;SY)(A;;FA;;;" + currentUser() + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        given.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    const bool set = SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    const std::wstring before = accessList(file);
    if (!set || before.empty() || before.find(L"WD") != std::wstring::npos) {
        GTEST_SKIP() << "this file system keeps no such access list: "
                     << fs::path(before).u8string();
    }

    SaveSettings(path(), 7);

    EXPECT_EQ(fs::path(accessList(file)).u8string(), fs::path(before).u8string());
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=7\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

#endif

// --- Where the file is: beside the program wherever this user may write it there ---

enum class Beside { None, SaversFile, RootsFile, Folder };
enum class From { Nothing, Beside, Own };

struct LocationCase {
    std::string name;
    // Whose the program's folder is, and its mode.
    bool folderIsSavers;
    unsigned folderMode;
    Beside beside;
    unsigned besideMode;
    bool ownFileExists;
    // False: the system names no settings folder of the user's own.
    bool ownFolderKnown;
    // Where the speed comes from at the start, and where the save goes (true: beside).
    From readFrom;
    bool savedBeside;
    int saveCode;
};

void PrintTo(const LocationCase &c, std::ostream *out)
{
    *out << c.name;
}

class Location : public SettingsFileTest, public testing::WithParamInterface<LocationCase>
{
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        app_ = folder_ / "app";
        home_ = folder_ / "home";
        fs::create_directories(app_);
        fs::create_directories(home_);
        ownFolder_ = (home_ / ".config" / "wexmoor").u8string();
    }

    fs::path app_, home_;
    std::string ownFolder_;
};

constexpr std::int32_t besideSpeed = 42;
constexpr std::int32_t ownSpeed = 77;

std::string speedFile(std::int32_t speed)
{
    return "[Wexmoor]\r\nSpeed=" + std::to_string(speed) + "\r\n";
}

TEST_P(Location, IsBesideTheProgramWhereverARewriteCouldGoThere)
{
    const LocationCase &c = GetParam();
#ifndef _WIN32
    const bool root = geteuid() == 0;
    if (!root && (!c.folderIsSavers || c.beside == Beside::RootsFile)) {
        GTEST_SKIP() << "needs root";
    }
    const auto giveToSaver = [&](const fs::path &what) {
        if (root) {
            ASSERT_EQ(chown(what.c_str(), unprivilegedUser, unprivilegedUser), 0) << what;
        }
    };
    giveToSaver(home_);
    chmod(home_.c_str(), 0700);
    if (c.folderIsSavers) {
        giveToSaver(app_);
    }
#endif
    const std::string program = (app_ / "wexmoor").u8string();
    const std::string beside = (app_ / "wexmoor.INI").u8string();
    const std::string own = (fs::u8path(ownFolder_) / "wexmoor.INI").u8string();
    if (c.beside == Beside::Folder) {
        fs::create_directory(fs::u8path(beside));
    } else if (c.beside != Beside::None) {
        writeBytes(beside, speedFile(besideSpeed));
#ifndef _WIN32
        if (c.beside == Beside::SaversFile) {
            giveToSaver(fs::u8path(beside));
        }
        chmod(beside.c_str(), c.besideMode);
#endif
    }
    if (c.ownFileExists) {
        fs::create_directories(fs::u8path(ownFolder_));
        writeBytes(own, speedFile(ownSpeed));
#ifndef _WIN32
        giveToSaver(home_ / ".config");
        giveToSaver(fs::u8path(ownFolder_));
        giveToSaver(fs::u8path(own));
#endif
    }
#ifndef _WIN32
    chmod(app_.c_str(), c.folderMode);
#endif

    // As the program goes: the place decided, the speed read at the start, a save at the close.
    const auto run = [&] {
        const SettingsLocation where
            = SettingsLocationFor(program, c.ownFolderKnown ? ownFolder_ : std::string());
        const std::string expectedRead = c.readFrom == From::Beside ? beside : own;
        if (where.savePath != (c.savedBeside ? beside : own)
            || (c.readFrom != From::Nothing && where.readPath != expectedRead)) {
            throw EInOutError(100);
        }
        std::vector<std::int32_t> read;
        if (SettingsFileExists(where.readPath)) {
            read = load(where.readPath);
        }
        const std::vector<std::int32_t> expected = c.readFrom == From::Nothing
            ? std::vector<std::int32_t> {}
            : std::vector<std::int32_t> { c.readFrom == From::Beside ? besideSpeed : ownSpeed };
        if (read != expected) {
            throw EInOutError(101);
        }
        SaveSettings(where, 7);
    };
#ifdef _WIN32
    EXPECT_EQ(errorCodeOf(run), c.saveCode);
#else
    EXPECT_EQ(errorCodeAsUnprivileged(run), c.saveCode)
        << "100: the wrong place, 101: the wrong starting speed";
    chmod(app_.c_str(), 0755);
    if (c.beside != Beside::None && c.beside != Beside::Folder) {
        chmod(beside.c_str(), 0644);
    }
#endif

    const std::string saved = speedFile(7);
    if (c.beside == Beside::Folder) {
        EXPECT_TRUE(fs::is_directory(fs::u8path(beside)));
    } else if (c.savedBeside) {
        EXPECT_EQ(readBytes(beside), c.saveCode == 0 ? saved : "");
        // A save beside the program never makes the user's own folder, nor touches its file.
        EXPECT_EQ(fs::exists(fs::u8path(ownFolder_)), c.ownFileExists);
        if (c.ownFileExists) {
            EXPECT_EQ(readBytes(own), speedFile(ownSpeed));
        }
    } else {
        EXPECT_EQ(readBytes(own), c.saveCode == 0 ? saved : "");
        if (c.beside == Beside::SaversFile || c.beside == Beside::RootsFile) {
            EXPECT_EQ(readBytes(beside), speedFile(besideSpeed)) << "the file beside was changed";
        }
#ifndef _WIN32
        if (!c.ownFileExists) {
            // Made by the save, for this user alone, with the folder above it.
            EXPECT_EQ(fs::status(fs::u8path(ownFolder_)).permissions(), fs::perms(0700));
            EXPECT_EQ(fs::status(home_ / ".config").permissions(), fs::perms(0700));
        }
        struct stat info {
        };
        ASSERT_EQ(stat(own.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, root ? unprivilegedUser : geteuid());
#endif
    }
    // Nothing else beside the program: no temporary file left there by a save elsewhere.
    std::vector<std::string> expectedEntries;
    if (c.beside != Beside::None || (c.savedBeside && c.saveCode == 0)) {
        expectedEntries.push_back("wexmoor.INI");
    }
    EXPECT_EQ(folderEntries(app_), expectedEntries);
}

#ifdef _WIN32
// As root under wine no folder or file is closed to the saver: only the places a writable
// folder gives.
INSTANTIATE_TEST_SUITE_P(Windows, Location,
    testing::Values(LocationCase { "writable_folder_and_no_file", true, 0, Beside::None, 0, false,
                        true, From::Nothing, true, 0 },
        LocationCase {
            "writable_file", true, 0, Beside::SaversFile, 0, true, true, From::Beside, true, 0 },
        LocationCase { "a_folder_in_the_files_place", true, 0, Beside::Folder, 0, false, true,
            From::Nothing, true, 5 }),
    [](const auto &info) { return info.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(Posix, Location,
    testing::Values(
        // Nothing changes where the program's folder or file may be written.
        LocationCase { "writable_folder_and_no_file", true, 0755, Beside::None, 0, false, true,
            From::Nothing, true, 0 },
        LocationCase { "writable_file_in_a_writable_folder", true, 0755, Beside::SaversFile, 0644,
            true, true, From::Beside, true, 0 },
        LocationCase { "writable_file_in_a_read_only_folder", false, 0755, Beside::SaversFile, 0644,
            false, true, From::Beside, true, 0 },
        LocationCase { "a_folder_in_the_files_place", true, 0755, Beside::Folder, 0, false, true,
            From::Nothing, true, 5 },
        // The user's own folder where the program's is closed.
        LocationCase { "folder_not_writable_and_no_file", false, 0755, Beside::None, 0, false, true,
            From::Nothing, false, 0 },
        LocationCase { "root_owned_file_in_a_writable_folder", true, 0755, Beside::RootsFile, 0644,
            false, true, From::Beside, false, 0 },
        LocationCase { "readable_file_beside_as_the_default", false, 0755, Beside::RootsFile, 0644,
            false, true, From::Beside, false, 0 },
        LocationCase { "the_users_own_file_over_the_one_beside", false, 0755, Beside::RootsFile,
            0644, true, true, From::Own, false, 0 },
        LocationCase { "unreadable_file_beside_is_passed_over", false, 0755, Beside::RootsFile,
            0600, false, true, From::Nothing, false, 0 },
        LocationCase { "read_only_file_of_the_users_own", true, 0755, Beside::SaversFile, 0444,
            false, true, From::Beside, false, 0 },
        // With no folder of the user's own known, the save beside fails as it always did.
        LocationCase { "no_folder_of_the_users_own", false, 0755, Beside::None, 0, false, false,
            From::Nothing, true, 5 }),
    [](const auto &info) { return info.param.name; });

// --- The user's own folder, as the system names it ---

struct FolderCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string folder;
};

void PrintTo(const FolderCase &c, std::ostream *out)
{
    *out << c.name;
}

class OwnFolder : public testing::TestWithParam<FolderCase>
{
};

TEST_P(OwnFolder, FollowsTheBaseDirectoryRules)
{
    // In a child of its own, so that the environment of the other tests is left alone.
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("XDG_CONFIG_HOME");
        for (const auto &[name, value] : GetParam().environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        _exit(UserSettingsFolder() == GetParam().folder ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Posix, OwnFolder,
    testing::Values(
        FolderCase { "home_alone", { { "HOME", "/home/u" } }, "/home/u/.config/wexmoor" },
        FolderCase { "config_home_given",
            { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "/srv/cfg" } }, "/srv/cfg/wexmoor" },
        FolderCase { "relative_config_home_ignored",
            { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "cfg" } }, "/home/u/.config/wexmoor" },
        FolderCase { "empty_config_home_ignored",
            { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "" } }, "/home/u/.config/wexmoor" }),
    [](const auto &info) { return info.param.name; });
#endif

} // namespace
