// The settings file under bad files and faults, each made for real in a scratch folder: things
// that are not regular files, permissions, long names, a huge entry, leftovers of saves that
// were cut off, and on POSIX saves killed at random and a program replaced while it runs.
#include "settings_file_fixture.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <psapi.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

namespace
{

// Joins the names into one string in a fixed order, so that folder listings compare equal whatever
// order they were read in and a failure prints the whole list.
std::string sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string &name : names) {
        all += name + " ";
    }
    return all;
}

// --- Anything but a regular file is neither read nor replaced: access denied, as for a folder.

class BadFile;

// One kind of thing that is not a regular file, with the way to make it and the way to tell that a
// refused save left it alone.
struct BadFileCase {
    std::string name;
    // Puts the thing in place and returns the settings path that names it; "" when this
    // machine does not let the test make it.
    std::function<std::string(BadFile &)> make;
    // True while the thing is still what it was.
    std::function<bool(const std::string &)> unchanged;
};

void PrintTo(const BadFileCase &c, std::ostream *out)
{
    *out << c.name;
}

// The using declarations are public because the cases' lambdas are not members: they get a BadFile
// reference and build their paths through it.
class BadFile : public SettingsFileTest, public testing::WithParamInterface<BadFileCase>
{
public:
    using SettingsFileTest::folder_;
    using SettingsFileTest::path;
    // What a case holds while it runs (a pipe's server end), let go at its end.
    std::vector<std::function<void()>> releases_;

protected:
    void TearDown() override
    {
        // Runs after a failed assertion or a skip as well, so a case need not clean up itself.
        for (const auto &release : releases_) {
            release();
        }
        SettingsFileTest::TearDown();
    }
};

TEST_P(BadFile, IsRefusedWithAccessDenied)
{
    // The case makes its thing first, and the listing is taken after that, so the comparison at
    // the end sees only what the load and the save did to the folder.
    const std::string settings = GetParam().make(*this);
    if (settings.empty()) {
        GTEST_SKIP() << "this machine does not let the test make " << GetParam().name;
    }
    const std::string entries = sorted(folderEntries());

    const EInOutError loaded = errorFrom([&] { load(settings); });
    EXPECT_EQ(loaded.ErrorCode, 5);
    EXPECT_STREQ(loaded.what(), "ファイルへのアクセスが拒否されました");
    EXPECT_EQ(errorFrom([&] { SaveSettings(settings, 7); }).ErrorCode, 5);

    EXPECT_TRUE(GetParam().unchanged(settings));
    // A temporary file left behind by the refused save would show up here.
    EXPECT_EQ(sorted(folderEntries()), entries);
}

#ifdef _WIN32
std::string narrow(const std::wstring &wide)
{
    return fs::path(wide).u8string();
}

INSTANTIATE_TEST_SUITE_P(Windows, BadFile,
    testing::Values(BadFileCase { "the_nul_device", [](BadFile &test) { return test.path("NUL"); },
                        [](const std::string &) { return true; } },
        BadFileCase { "a_named_pipe",
            [](BadFile &test) {
                // Pipes have a namespace of their own outside the test's folder, so the folder's
                // name is used to tell this pipe from those of other tests.
                const std::wstring name = L"\\\\.\\pipe\\" + test.folder_.filename().wstring();
                HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                    PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
                if (pipe == INVALID_HANDLE_VALUE) {
                    return std::string();
                }
                // A named pipe exists only while a handle to it is open. The handle is therefore
                // kept until TearDown and not closed when this lambda returns.
                test.releases_.push_back([pipe] { CloseHandle(pipe); });
                return narrow(name);
            },
            [](const std::string &) { return true; } }),
    [](const auto &info) { return info.param.name; });
#else
bool isKind(const std::string &path, mode_t kind)
{
    struct stat info {
    };
    // lstat does not follow links, so a symbolic link is judged as a link and not as what it
    // points to.
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// A device that reads zeros for ever, of the test's own where it may make one.
std::string zeroDevice(const std::string &where)
{
    // Making a device node needs privileges. Without them the system's own zero device serves,
    // since the link to it is all the test has to create.
    return mknod(where.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? where : "/dev/zero";
}

INSTANTIATE_TEST_SUITE_P(Posix, BadFile,
    testing::Values(
        BadFileCase { "a_fifo",
            [](BadFile &test) { return mkfifo(test.path().c_str(), 0666) == 0 ? test.path() : ""; },
            [](const std::string &path) { return isKind(path, S_IFIFO); } },
        BadFileCase { "a_link_to_a_zero_device",
            [](BadFile &test) {
                fs::create_symlink(zeroDevice(test.path("zero")), test.path());
                return test.path();
            },
            [](const std::string &path) {
                struct stat info {
                };
                // Both ends are checked: lstat must still find a link at the path, and stat, which
                // follows it, must still find a character device behind it.
                return isKind(path, S_IFLNK) && stat(path.c_str(), &info) == 0
                    && S_ISCHR(info.st_mode);
            } },
        BadFileCase { "a_device_node",
            [](BadFile &test) {
                // There is no fallback here as there is for the link, because the settings path
                // itself has to be the device; an empty string skips the case.
                return mknod(test.path().c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? test.path()
                                                                                      : "";
            },
            [](const std::string &path) { return isKind(path, S_IFCHR); } },
        BadFileCase { "a_socket",
            [](BadFile &test) {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                const std::string path = test.path();
                // sun_path is a short fixed array. A path that fits only without its closing zero
                // counts as too long, and the case is skipped; the zero itself comes from the
                // initialised structure, as copy() writes none.
                if (path.size() >= sizeof address.sun_path) {
                    return std::string();
                }
                path.copy(address.sun_path, path.size());
                const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
                const bool bound
                    = bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
                // Closing the socket leaves its entry in the file system, so the path still names
                // a socket while the test runs.
                close(listener);
                return bound ? path : std::string();
            },
            [](const std::string &path) { return isKind(path, S_IFSOCK); } }),
    [](const auto &info) { return info.param.name; });
#endif

// --- Names of every length a plain rewrite can write ---

struct LongNameCase {
    std::string name;
    // A function and not a string, because the scratch folder is known only once the test runs.
    std::function<std::string(const fs::path &folder)> settingsPath;
};

void PrintTo(const LongNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class LongName : public SettingsFileTest, public testing::WithParamInterface<LongNameCase>
{
};

// The first save creates the file and the second replaces it. Both have to work with a name that
// leaves little or no room for a longer temporary name beside it, and the listing shows that
// neither left anything behind.
TEST_P(LongName, IsSavedAndLeavesNothingElse)
{
    const std::string settings = GetParam().settingsPath(folder_);
    const fs::path file = fs::u8path(settings);
    SaveSettings(settings, 30);
    EXPECT_EQ(readBytes(settings), "[Wexmoor]\r\nSpeed=30\r\n");
    SaveSettings(settings, 40);
    EXPECT_EQ(readBytes(settings), "[Wexmoor]\r\nSpeed=40\r\n");
    EXPECT_EQ(
        folderEntries(file.parent_path()), std::vector<std::string> { file.filename().u8string() });
}

INSTANTIATE_TEST_SUITE_P(Names, LongName,
    testing::Values(LongNameCase { "program_name_of_240_characters",
                        [](const fs::path &folder) {
                            return SettingsPathFor((folder / std::string(240, 'w')).string());
                        } },
        LongNameCase { "settings_name_of_255_characters",
            [](const fs::path &folder) {
                // 251 characters and \".INI\" make 255, the longest name common file systems take,
                // so a temporary name made by adding to it would not fit.
                return SettingsPathFor((folder / std::string(251, 'w')).string());
            } }
#ifndef _WIN32
        ,
        LongNameCase { "path_of_the_longest_length",
            [](const fs::path &folder) {
                // Folders of 200 characters down to PATH_MAX - 1 characters in all.
                const std::size_t longest = PATH_MAX - 1;
                std::string deep = folder.string();
                // Each round adds 201 characters, the slash included, and the loop stops with 50
                // to 250 left, which is room for a file name that is neither empty nor over the
                // limit for one name.
                while (longest - deep.size() > 250) {
                    deep += "/" + std::string(200, 'd');
                }
                fs::create_directories(deep);
                // The 1 is for the slash. With 99 characters left the name has 98: 94 times \"w\"
                // and the 4 of \".INI\".
                const std::size_t nameLength = longest - deep.size() - 1;
                return deep + "/" + std::string(nameLength - 4, 'w') + ".INI";
            } }
#endif
        ),
    [](const auto &info) { return info.param.name; });

// --- A huge entry costs no memory ---

std::size_t peakResidentBytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters {};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
#else
    std::ifstream status("/proc/self/status");
    std::string field;
    // Reads the file word by word; the word after the \"VmHWM:\" label is the peak resident size
    // in units of 1024 bytes.
    while (status >> field) {
        if (field == "VmHWM:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
#endif
}

TEST_F(SettingsFileTest, AHugeSpeedEntryIsReadInLittleMemory)
{
    // "Speed=15", a quarter of a gigabyte of NUL bytes (a hole, so it costs no disk), which end
    // the value's text, and then another entry.
    writeBytes(path(), "Speed=15");
    // Growing the file this way fills it with zeros up to 256 MiB, and the second entry is then
    // appended behind them.
    fs::resize_file(path(), std::uintmax_t(256) << 20);
    std::ofstream(fs::u8path(path()), std::ios::binary | std::ios::app) << "\r\nSpeed=20\r\n";
#ifndef _WIN32
    // Starts the peak afresh from what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
#endif
    const std::size_t before = peakResidentBytes();
    // Getting both values shows that the loader cut the first one at its NUL bytes and still read
    // on to the end of the file.
    EXPECT_EQ(load(path()), (std::vector<std::int32_t> { 15, 20 }));
    // A peak does not fall, but wine's figure for it is an estimate that can: no growth then.
    const std::size_t after = peakResidentBytes();
    const std::size_t growth = after > before ? after - before : 0;
    // Far below the 256 MiB of the entry, so a loader that held the entry in memory would fail
    // here.
    EXPECT_LT(growth, std::size_t(16) << 20) << "the peak grew by " << (growth >> 20) << " MiB";
}

// --- Saves cut off ---

// A file held the way a save in progress holds its temporary file.
class HeldFile
{
public:
    explicit HeldFile(const std::string &path)
    {
#ifdef _WIN32
        // The file has to exist already. Others may open it for reading only, so an attempt to
        // write to it or delete it is refused while the handle is open.
        handle_ = CreateFileW(fs::u8path(path).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
        // A descriptor for reading is enough, because flock does not depend on the mode the file
        // was opened in.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
#endif
    }
    ~HeldFile()
    {
#ifdef _WIN32
        CloseHandle(handle_);
#else
        // Closing the only descriptor of the open file also gives up the lock.
        close(fd_);
#endif
    }

private:
#ifdef _WIN32
    HANDLE handle_;
#else
    int fd_;
#endif
};

TEST_F(SettingsFileTest, ASaveRemovesWhatSavesCutOffLeftAndNothingElse)
{
    writeBytes(path(), writtenDefault);
    // Names of the two patterns a save has to recognise as its own leftovers: letters and digits
    // in one piece, or two numbers joined by a hyphen.
    const std::vector<std::string> abandoned
        = { ".wexmoor.INI.k3j4h5g6.tmp", ".wexmoor.INI.4242-17.tmp" };
    // Each of these is near the pattern but has a reason to stay. The first leftover is in use;
    // the others belong to another settings file, lack the leading dot, do not end in .tmp, or
    // have a space in the middle part.
    const std::vector<std::string> kept
        = { "wexmoor.INI", ".wexmoor.INI.inuse0.tmp", ".other.INI.k3j4h5g6.tmp",
              "wexmoor.INI.k3j4h5g6.tmp", ".wexmoor.INI.notes.txt", ".wexmoor.INI.my notes.tmp" };
    for (const auto *names : { &abandoned, &kept }) {
        for (const std::string &name : *names) {
            // The settings file already has its contents, and a plain \"x\" would overwrite them.
            if (name != "wexmoor.INI") {
                writeBytes(path(name), "x");
            }
        }
    }
    {
        // Held only within this block, so the lock covers the save and is gone before the folder
        // is checked.
        const HeldFile inProgress(path(".wexmoor.INI.inuse0.tmp"));
        SaveSettings(path(), 30);
    }
    EXPECT_EQ(sorted(folderEntries()), sorted(kept));
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=30\r\n");
}

#ifdef _WIN32

// --- Another program holding the file: what a plain rewrite would give, and only that ---

struct HolderCase {
    // sharing is what the other program allows while it has the file open; saveCode is the error
    // the save must give, or 0 when it must succeed.
    std::string name;
    DWORD sharing;
    int saveCode;
};

void PrintTo(const HolderCase &c, std::ostream *out)
{
    *out << c.name;
}

class HeldByAnotherProgram : public SettingsFileTest, public testing::WithParamInterface<HolderCase>
{
};

TEST_P(HeldByAnotherProgram, GetsWhatARewriteWould)
{
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    writeBytes(path(), old);
    // Stays open during the save, so that the save meets this handle's sharing mode.
    HANDLE reader = CreateFileW(fs::u8path(path()).wstring().c_str(), GENERIC_READ,
        GetParam().sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Some cases expect success, so code 0 with an empty message stands for a save that raised
    // nothing.
    int code = 0;
    std::string message;
    try {
        SaveSettings(path(), 7);
    } catch (const EInOutError &error) {
        code = error.ErrorCode;
        message = error.what();
    }
    // Closed before the file is read back, so that its sharing mode has no part in the checks.
    CloseHandle(reader);

    EXPECT_EQ(code, GetParam().saveCode);
    EXPECT_EQ(message, code == 0 ? "" : "I/O エラー (" + std::to_string(code) + ")");
    EXPECT_EQ(readBytes(path()), GetParam().saveCode == 0 ? "[Wexmoor]\r\nSpeed=7\r\n" : old);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

// In the second case Windows will not let the file be renamed over, as the reader does not share
// deletion, yet writing into it is allowed, so the save must still succeed. In the first case
// writing is refused too, and the save must report the sharing violation, 32.
INSTANTIATE_TEST_SUITE_P(Windows, HeldByAnotherProgram,
    testing::Values(HolderCase { "sharing_reading_only", FILE_SHARE_READ, 32 },
        HolderCase { "sharing_reading_and_writing", FILE_SHARE_READ | FILE_SHARE_WRITE, 0 },
        HolderCase {
            "sharing_everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0 }),
    [](const auto &info) { return info.param.name; });

// As for a file its user may not write on POSIX; as root, wine ignores the attribute itself.
TEST_F(SettingsFileTest, AReadOnlyFileIsAccessDenied)
{
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    writeBytes(path(), old);
    const std::wstring file = fs::u8path(path()).wstring();
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(errorFrom([&] { SaveSettings(path(), 7); }).ErrorCode, 5);
    // Windows does not delete a file with this attribute, so it is taken off again for the
    // clean-up.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

#else

// --- Permissions: what a plain rewrite by the same user may do, and only that ---

enum class Owner { Saver, Root };

// Modes and owner describe what the saver finds; the two codes are the errors expected of a load
// and a save, 0 for none and 5 for access denied.
struct PermissionCase {
    std::string name;
    mode_t folderMode;
    mode_t fileMode; // 0xFFFF: no file
    Owner fileOwner;
    bool saveAsRoot;
    int loadCode;
    int saveCode;
};

// Modes given to chmod go no higher than 07777, so this value cannot be mistaken for one.
constexpr mode_t noFile = 0xFFFF;

void PrintTo(const PermissionCase &c, std::ostream *out)
{
    *out << c.name;
}

class Permissions : public SettingsFileTest, public testing::WithParamInterface<PermissionCase>
{
};

TEST_P(Permissions, AllowWhatARewriteWould)
{
    const PermissionCase &c = GetParam();
    const bool root = geteuid() == 0;
    // Only root can leave a file that belongs to root for another user to save, or save as root.
    if (!root && (c.saveAsRoot || c.fileOwner == Owner::Root)) {
        GTEST_SKIP() << "needs root";
    }
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    if (c.fileMode != noFile) {
        writeBytes(path(), old);
        // Run as root, the test has just created the file as root's own, so it is handed to the
        // user who will save. Without root the file already belongs to the saver.
        if (root && c.fileOwner == Owner::Saver && !c.saveAsRoot) {
            ASSERT_EQ(chown(path().c_str(), unprivilegedUser, unprivilegedUser), 0);
        }
        chmod(path().c_str(), c.fileMode);
    }
    // Set last, because a read-only folder would have kept the file from being created in it.
    chmod(folder_.string().c_str(), c.folderMode);

    // The same body runs either as the test's own user or through the unprivileged helper, and
    // both ways yield an error code that can be compared.
    const auto asSaver = [&](const std::function<void()> &body) {
        return c.saveAsRoot ? errorCodeOf(body) : errorCodeAsUnprivileged(body);
    };
    if (c.fileMode != noFile) {
        EXPECT_EQ(asSaver([&] { load(path()); }), c.loadCode);
    }
    EXPECT_EQ(asSaver([&] { SaveSettings(path(), 7); }), c.saveCode);

    // Opened up again before the checks, whatever mode the case gave it.
    chmod(folder_.string().c_str(), 0755);
    if (c.fileMode == noFile) {
        EXPECT_TRUE(folderEntries().empty());
        return;
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
    // A save that replaced the file by a new one would have to carry the old mode over; this
    // catches one that does not.
    EXPECT_EQ(fs::status(path()).permissions(), fs::perms(c.fileMode));
    // A file of mode 000 could not be read back by its owner, so the mode is changed only after it
    // has been checked.
    chmod(path().c_str(), 0644);
    EXPECT_EQ(readBytes(path()), c.saveCode == 0 ? "[Wexmoor]\r\nSpeed=7\r\n" : old);
}

// The cases set apart the rights on the file and on its folder. In a read-only folder no temporary
// file can be made, but a writable file must still be saved. In an open folder a read-only file
// could be replaced by renaming, and yet must be refused. In a sticky folder a user may write
// root's file but not rename over it, so the save has to write in place.
INSTANTIATE_TEST_SUITE_P(Posix, Permissions,
    testing::Values(PermissionCase { "writable_file_in_a_read_only_folder", 0555, 0644,
                        Owner::Saver, false, 0, 0 },
        PermissionCase { "no_file_in_a_read_only_folder", 0555, noFile, Owner::Saver, false, 0, 5 },
        PermissionCase { "read_only_file_as_its_owner", 0777, 0444, Owner::Saver, false, 0, 5 },
        PermissionCase { "mode_000_file_as_its_owner", 0777, 0000, Owner::Saver, false, 5, 5 },
        PermissionCase { "read_only_file_as_root", 0755, 0444, Owner::Root, true, 0, 0 },
        PermissionCase {
            "others_writable_file_in_a_sticky_folder", 01777, 0666, Owner::Root, false, 0, 0 }),
    [](const auto &info) { return info.param.name; });

// --- Saves killed at random moments, and saves at the same time ---

std::size_t temporariesIn(const std::vector<std::string> &entries)
{
    // Everything beside the settings file counts, whatever its name looks like.
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
        [](const std::string &name) { return name != "wexmoor.INI"; }));
}

bool isAWholeSave(const std::string &bytes)
{
    const std::string head = "[Wexmoor]\r\nSpeed=";
    // The order matters: the length is known to cover the head, one character and the line end
    // before size() - 2 is used, so a short or empty file is rejected without going below zero.
    if (bytes.compare(0, head.size(), head) != 0 || bytes.size() < head.size() + 3
        || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
        return false;
    }
    const std::string value = bytes.substr(head.size(), bytes.size() - head.size() - 2);
    // Turned into a number and back, the text must come out the same, so only the form IntToText
    // gives passes. The range is the one saveForEver writes.
    return value == IntToText(TextToIntOrZero(value)) && TextToIntOrZero(value) >= 1
        && TextToIntOrZero(value) <= 200;
}

[[noreturn]] void saveForEver(const std::string &path)
{
    try {
        // Goes through 1 to 200 and starts again: 200 % 200 + 1 is 1.
        for (std::int32_t speed = 1;; speed = speed % 200 + 1) {
            SaveSettings(path, speed);
        }
    } catch (...) {
    }
    // Reached only when a save fails. _exit ends the forked child without running the parent's
    // exit handlers, and the parent sees an ordinary exit where it expects a death by signal.
    _exit(1);
}

TEST_F(SettingsFileTest, SavesKilledAtRandomLeaveAWholeFileAndAtMostOneTemporary)
{
    writeBytes(path(), writtenDefault);
    // A fixed seed gives the same series of delays on each run, though where in a save a kill
    // lands still depends on the machine.
    std::mt19937 moments(20240609);
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t saver = fork();
        if (saver == 0) {
            saveForEver(path());
        }
        // Waits less than 3 milliseconds, which may be before the child's first save; the default
        // written above must then still be there in full.
        usleep(moments() % 3000);
        ::kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself after " << kill;
        ASSERT_TRUE(isAWholeSave(readBytes(path()))) << readBytes(path());
        // Leftovers must not pile up over the rounds: a later save clears away what a killed one
        // left, so at most the latest remains.
        ASSERT_LE(temporariesIn(folderEntries()), 1u)
            << "after " << kill + 1 << " kills: " << sorted(folderEntries());
    }
    // One save that nobody interrupts must remove the last leftover too.
    SaveSettings(path(), 100);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

TEST_F(SettingsFileTest, TwoProgramsSavingAtOnceBothSucceed)
{
    writeBytes(path(), writtenDefault);
    std::vector<pid_t> savers;
    for (int saver = 0; saver < 2; ++saver) {
        const pid_t child = fork();
        if (child == 0) {
            int failures = 0;
            for (std::int32_t speed = 1; speed <= 400; ++speed) {
                // The comparison adds 1 for each save that gave an error. Both children write the
                // same values, so the final check can only ask for a whole file and not for a
                // certain speed.
                failures += errorCodeOf([&] { SaveSettings(path(), speed % 200 + 1); }) != 0;
            }
            // An exit status keeps only 8 bits, so the count itself could read as success: 256
            // failures would come out as 0.
            _exit(failures > 0 ? 1 : 0);
        }
        savers.push_back(child);
    }
    for (const pid_t saver : savers) {
        int status = 0;
        waitpid(saver, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    EXPECT_TRUE(isAWholeSave(readBytes(path())));
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

// --- The program replaced while it runs ---

std::string readLine(int fd)
{
    std::string line;
    char c = 0;
    // One byte at a time, so that nothing after the line is taken from the pipe. It also ends when
    // the other side closes, so a child that died gives an empty or partial line.
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

TEST_F(SettingsFileTest, AProgramReplacedWhileItRunsKeepsItsSettingsFile)
{
    // A small program that prints its settings path, waits for a line, and prints it again.
    const fs::path probe = WEXMOOR_PATH_PROBE;
    // The program gets a folder of its own, and its settings path is expected beside it there.
    fs::create_directory(folder_ / "app");
    const fs::path program = folder_ / "app" / "wexmoor";
    fs::copy_file(probe, program);

    int toProgram[2], fromProgram[2];
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The pipes become the program's standard input and output, which stay open across execl.
        dup2(toProgram[0], 0);
        dup2(fromProgram[1], 1);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        // Reached only if execl failed; the first line then reads as empty and the comparison
        // below fails.
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept the writing end of fromProgram, readLine
    // would never see the end of the pipe after the child died.
    close(toProgram[0]);
    close(fromProgram[1]);
    // Waiting for this line also makes sure that the program is running before it is replaced.
    const std::string before = readLine(fromProgram[0]);

    // An upgrade: the new program is written beside the old one and renamed over it.
    fs::copy_file(probe, folder_ / "app" / "wexmoor.new");
    // The path now names a new file while the process still runs from the old one. Linux then
    // reports the running program's own path with \" (deleted)\" after it, which must not get into
    // the settings path.
    fs::rename(folder_ / "app" / "wexmoor.new", program);
    // The newline lets the program go on and print its path for the second time.
    EXPECT_EQ(write(toProgram[1], "\n", 1), 1);
    const std::string after = readLine(fromProgram[0]);
    close(toProgram[1]);
    close(fromProgram[0]);
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_EQ(before, (folder_ / "app" / "wexmoor.INI").string());
    EXPECT_EQ(after, before);
}

#endif

} // namespace
