/*
 * Checks against real files in a scratch folder how speeds are loaded, how they are saved and
 * which errors come out. The reading suites write raw bytes and compare the values that reach the
 * load callback, in order; the saving tests compare exact file contents and folder entries, so a
 * stray temporary file counts as a failure. Errors are first provoked through the operating
 * system, then armed with InjectIoFault. A test prepares its files and takes its baselines before
 * arming a fault, so that the fault falls on the call under test, and the fixture's TearDown
 * clears what is left. On POSIX, a last group repeats reads on files with holes.
 */
#include "settings_file_fixture.h"

#include <climits>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#endif

using settings_io::IoStep;

namespace
{

// --- Reading: bytes in, the speeds handed on out, unclamped. ---

struct ReadCase {
    std::string name;
    std::string bytes;
    // The values expected from the callback, in file order. Empty means that the load succeeds
    // without calling it.
    std::vector<std::int32_t> applied;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. A failure then shows the case's name instead of a dump of up to 100000 bytes.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReadingBytes : public SettingsFileTest, public testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadingBytes, HandsOnEachSpeedEntry)
{
    writeBytes(path(), GetParam().bytes);
    EXPECT_EQ(load(path()), GetParam().applied);
}

// Long enough to span many reads, so a line's state has to survive from one buffer to the next.
const std::string longJunk(100000, 'A');

// Leading spaces are skipped, but a tab before the number or a space after it makes the value
// invalid, which gives 0 rather than no call. A dollar sign means hex: $64 is 6 * 16 + 4 = 100,
// and $FFFFFFFF wraps to -1. A NUL ends the value but not the line. The NUL case passes its
// length, 12, because a plain C string would stop at the NUL, and splits the literal so that the 7
// does not join the octal escape.
INSTANTIATE_TEST_SUITE_P(Values, ReadingBytes,
    testing::Values(ReadCase { "as_written", "[Wexmoor]\r\nSpeed=150\r\n", { 150 } },
        ReadCase { "spaces_before_value", "[Wexmoor]\r\nSpeed=   150\r\n", { 150 } },
        ReadCase { "space_after_value", "[Wexmoor]\r\nSpeed=150 \r\n", { 0 } },
        ReadCase { "zero", "Speed=0\r\n", { 0 } },
        ReadCase { "minus_seven", "Speed=-7\r\n", { -7 } },
        ReadCase { "letter", "Speed=a\r\n", { 0 } }, ReadCase { "nothing", "Speed=\r\n", { 0 } },
        ReadCase { "too_slow", "Speed=500\r\n", { 500 } },
        ReadCase { "hex_dollar", "Speed=$64\r\n", { 100 } },
        ReadCase { "hex_all_ones", "Speed=$FFFFFFFF\r\n", { -1 } },
        ReadCase { "tab_before_value", "Speed=\t150\r\n", { 0 } },
        ReadCase { "nul_ends_value",
            std::string("Speed=15\0"
                        "7\r\n",
                12),
            { 15 } },
        ReadCase { "long_run_of_spaces", "Speed=" + std::string(100000, ' ') + "123\r\n", { 123 } },
        ReadCase { "long_run_of_zeros", "Speed=" + std::string(100000, '0') + "123\r\n", { 123 } },
        ReadCase {
            "long_hex_run_of_zeros", "Speed=$" + std::string(100000, '0') + "64\r\n", { 100 } },
        ReadCase { "long_number_overflows", "Speed=" + std::string(100000, '9') + "\r\n", { 0 } },
        ReadCase { "long_junk_after_nul",
            "Speed=15" + std::string(1, '\0') + longJunk + "\r\nSpeed=9", { 15, 9 } }));

// The key must match by exact letter case and start its line, while the section header plays no
// part. A repeated key calls back again, so the last value wins only because the caller applies it
// last. In the UTF-16 case the digits are written as \x33 and \x30, since a 3 straight after \0
// would be taken into the octal escape. The 0x32 form is hex too: 3 * 16 + 2 = 50.
INSTANTIATE_TEST_SUITE_P(Keys, ReadingBytes,
    testing::Values(ReadCase { "other_letter_case", "speed=150\r\nSPEED=150\r\n", {} },
        ReadCase { "space_before_key", " Speed=150\r\n", {} },
        ReadCase { "key_cut_short", "Speed\r\nSpee=5\r\nSpeed 5\r\n", {} },
        ReadCase { "header_not_needed", "Speed=9", { 9 } },
        ReadCase { "two_entries_last_wins", "[Wexmoor]\r\nSpeed=20\r\nSpeed=80\r\n", { 20, 80 } },
        ReadCase { "entry_after_long_line", longJunk + "\r\nSpeed=9\r\n", { 9 } },
        ReadCase { "other_letter_case_then_0x_hex", "speed=50\r\nSpeed=0x32\r\n", { 50 } },
        ReadCase { "utf16_with_a_byte_order_mark",
            std::string("\xff\xfe[\0W\0\r\0\n\0S\0p\0e\0e\0d\0=\0\x33\0\x30\0", 26), {} },
        ReadCase { "binary_junk", std::string("\x00\x01\x02\xff\xfe\r\n\x80Speed=7", 15), {} },
        ReadCase { "empty_file", "", {} }));

// A CR ends a line and takes one LF directly after it along; an LF elsewhere is ordinary text. So
// "Speed=150\n[Wexmoor]\n" is a single line whose value is invalid, giving 0. The last two cases
// straddle offset 4096: 4095 X bytes put the CR just before it and the LF just after, and 4090 X
// bytes plus CR LF leave "Spee" before it and "d=77" after.
INSTANTIATE_TEST_SUITE_P(LineEnds, ReadingBytes,
    testing::Values(ReadCase { "bare_lf_written_layout", "[Wexmoor]\nSpeed=150\n", {} },
        ReadCase { "bare_lf_entry_first_runs_on", "Speed=150\n[Wexmoor]\n", { 0 } },
        ReadCase { "lone_cr", "[Wexmoor]\rSpeed=150\r", { 150 } },
        ReadCase { "cr_cr_is_an_empty_line", "Speed=1\r\rSpeed=2", { 1, 2 } },
        ReadCase { "lf_after_cr_lf_starts_the_next_line", "Speed=1\r\n\nSpeed=2\r\n", { 1 } },
        ReadCase { "last_line_without_end", "[Wexmoor]\r\nSpeed=42", { 42 } },
        ReadCase { "cr_lf_split_between_reads", std::string(4095, 'X') + "\r\nSpeed=7\r\n", { 7 } },
        ReadCase {
            "entry_split_between_reads", std::string(4090, 'X') + "\r\nSpeed=77\r\n", { 77 } }));

// Byte 0x1A ends the input wherever it stands, even inside a value, which keeps the digits before
// it: 15, not 150. That literal is split because a hex escape would otherwise swallow the
// following 0.
INSTANTIATE_TEST_SUITE_P(EndOfFileByte, ReadingBytes,
    testing::Values(ReadCase { "inside_value",
                        "Speed=15\x1A"
                        "0\r\nSpeed=99\r\n",
                        { 15 } },
        ReadCase { "at_start", "\x1ASpeed=5\r\n", {} },
        ReadCase { "after_line_end", "Speed=5\r\n\x1ASpeed=6\r\n", { 5 } },
        ReadCase { "between_cr_and_lf", "Speed=5\r\x1A\nSpeed=6", { 5 } }));

// --- Writing ---

class WritingSpeed : public SettingsFileTest, public testing::WithParamInterface<std::int32_t>
{
};

// The bytes are read back in binary mode, so the CR LF pairs are compared as stored. Loading the
// file again then proves that reader and writer agree on the format.
TEST_P(WritingSpeed, WritesExactlyTwoLines)
{
    const std::int32_t speed = GetParam();
    SaveSettings(path(), speed);
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=" + std::to_string(speed) + "\r\n");
    EXPECT_EQ(load(path()), std::vector<std::int32_t> { speed });
}

// Speeds are saved unclamped, negative ones included. INT_MIN has the longest text, and its
// magnitude does not fit in an int32, so it catches a conversion that negates first.
INSTANTIATE_TEST_SUITE_P(Speeds, WritingSpeed, testing::Values(1, 30, 100, 200, -5, INT_MIN));

TEST_F(SettingsFileTest, SavingReplacesTheWholeOldFileAndLeavesNothingElse)
{
    // The old file is far longer than the new one, so a save that overwrote it without dropping
    // the tail would leave junk behind.
    writeBytes(path(), "[Wexmoor]\r\nSpeed=150\r\n" + longJunk);
    SaveSettings(path(), 100);
    EXPECT_EQ(readBytes(path()), writtenDefault);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

// An empty file counts as existing; a folder of that name does not.
TEST_F(SettingsFileTest, ExistsOnlyForAFile)
{
    EXPECT_FALSE(SettingsFileExists(path()));
    writeBytes(path(), "");
    EXPECT_TRUE(SettingsFileExists(path()));
    fs::create_directory(path("folder.INI"));
    EXPECT_FALSE(SettingsFileExists(path("folder.INI")));
}

// --- Failures from the real OS ---

TEST_F(SettingsFileTest, NoFileIsFileNotFound)
{
    const EInOutError error = errorFrom([&] { load(path()); });
    EXPECT_EQ(error.ErrorCode, 2);
    // The message is Japanese for "file not found".
    EXPECT_STREQ(error.what(), "ファイルが見つかりません");
}

TEST_F(SettingsFileTest, APathThroughAFileIsPathNotFound)
{
    writeBytes(path("plain"), "x");
    // Uses a regular file as if it were a folder. This must give 3, path not found, and not the 2
    // of a missing file.
    const std::string through
        = path("plain") + (fs::path::preferred_separator == '\\' ? "\\" : "/") + "wexmoor.INI";
    EXPECT_EQ(errorFrom([&] { load(through); }).ErrorCode, 3);
    EXPECT_EQ(errorFrom([&] { SaveSettings(through, 100); }).ErrorCode, 3);
    EXPECT_EQ(readBytes(path("plain")), "x");
}

// Saving must fail without replacing the folder, and the entry list shows that no temporary file
// stays beside it.
TEST_F(SettingsFileTest, AFolderBearingTheNameIsAccessDenied)
{
    fs::create_directory(path());
    EXPECT_EQ(errorFrom([&] { load(path()); }).ErrorCode, 5);
    const EInOutError error = errorFrom([&] { SaveSettings(path(), 100); });
    EXPECT_EQ(error.ErrorCode, 5);
    EXPECT_STREQ(error.what(), "ファイルへのアクセスが拒否されました");
    EXPECT_TRUE(fs::is_directory(path()));
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

TEST_F(SettingsFileTest, SavingIntoAMissingFolderFails)
{
    const std::string inMissing = (folder_ / "missing" / "wexmoor.INI").string();
#ifdef _WIN32
    EXPECT_EQ(errorFrom([&] { SaveSettings(inMissing, 100); }).ErrorCode, 3);
#else
    // POSIX reports ENOENT for a missing file and a missing folder alike, so the code is 2 here,
    // where Windows tells them apart and gives 3.
    EXPECT_EQ(errorFrom([&] { SaveSettings(inMissing, 100); }).ErrorCode, 2);
#endif
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

#ifdef _WIN32
TEST_F(SettingsFileTest, AFileHeldOpenForWritingIsASharingViolation)
{
    writeBytes(path(), writtenDefault);
    const std::wstring wide = fs::path(path()).wstring();
    // This handle shares reading and writing, so what refuses the load is the load's own share
    // mode, which does not admit a writer already there.
    HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const EInOutError error = errorFrom([&] { load(path()); });
    // Closed before the checks, so that the handle no longer keeps TearDown from deleting the
    // file.
    CloseHandle(writer);
    EXPECT_EQ(error.ErrorCode, 32);
    // Code 32 has no text of its own and falls back to the general message with the number.
    EXPECT_STREQ(error.what(), "I/O エラー (32)");
}

TEST_F(SettingsFileTest, OthersMayReadButNotWriteWhileItIsRead)
{
    writeBytes(path(), writtenDefault);
    const std::wstring wide = fs::path(path()).wstring();
    // Both start as false, so the test also fails if the callback is not called.
    bool readerAllowed = false, writerRefused = false;
    // The probes run inside the callback because the file is still open at that point; after the
    // load returns, a writer would be let in.
    LoadSettings(path(), [&](std::int32_t) {
        HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        readerAllowed = reader != INVALID_HANDLE_VALUE;
        if (readerAllowed) {
            CloseHandle(reader);
        }
        HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        writerRefused = writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
        if (!writerRefused) {
            CloseHandle(writer);
        }
    });
    EXPECT_TRUE(readerAllowed);
    EXPECT_TRUE(writerRefused);
}
#else
TEST_F(SettingsFileTest, SavingKeepsTheFilesPermissions)
{
    writeBytes(path(), writtenDefault);
    // Mode 0640 differs from the 0644 a new file gets under the common umask of 022, so a
    // replacement file that did not copy the mode would show.
    chmod(path().c_str(), 0640);
    SaveSettings(path(), 30);
    EXPECT_EQ(fs::status(path()).permissions(), fs::perms(0640));
}

// A save by root, say from an administrator's shell, must not hand the user's file to root.
TEST_F(SettingsFileTest, SavingKeepsTheFilesOwnerAndGroup)
{
    // Only a privileged process may give a file to another user, so the test cannot be set up
    // otherwise.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give the file to another user";
    }
    // An owner and a group that differ from each other and from root's.
    const uid_t owner = 4321;
    const gid_t group = 5432;
    writeBytes(path(), writtenDefault);
    ASSERT_EQ(chown(path().c_str(), owner, group), 0);
    SaveSettings(path(), 30);
    struct stat saved {
    };
    ASSERT_EQ(stat(path().c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, owner);
    EXPECT_EQ(saved.st_gid, group);
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=30\r\n");
}

TEST_F(SettingsFileTest, ASymbolicLinkStaysOne)
{
    fs::create_directory(folder_ / "real");
    writeBytes(path("real/target.INI"), writtenDefault);
    // The link's target is relative and resolves from the link's own folder, not from the working
    // directory. Replacing the path itself would turn the link into a plain file and leave the
    // target at its old content.
    fs::create_symlink("real/target.INI", path());
    SaveSettings(path(), 30);
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(readBytes(path("real/target.INI")), "[Wexmoor]\r\nSpeed=30\r\n");

    // With a dangling link, the save has to create the missing target and still keep the link.
    fs::create_symlink("real/new.INI", path("dangling.INI"));
    SaveSettings(path("dangling.INI"), 40);
    EXPECT_TRUE(fs::is_symlink(path("dangling.INI")));
    EXPECT_EQ(readBytes(path("real/new.INI")), "[Wexmoor]\r\nSpeed=40\r\n");
}
#endif

// --- Failures the OS cannot be made to give on demand, injected at each step ---

struct FaultCase {
    std::string name;
    IoStep step;
    // The raw operating system error to inject, which differs by platform; code below is the
    // ErrorCode expected from it.
    int osError;
    int code;
    std::string message;
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

#ifdef _WIN32
const int tooManyFiles = ERROR_TOO_MANY_OPEN_FILES, diskFull = ERROR_DISK_FULL,
          deviceFault = ERROR_WRITE_FAULT, readFault = ERROR_READ_FAULT,
          accessDenied = ERROR_ACCESS_DENIED, otherDevice = ERROR_NOT_SAME_DEVICE;
#else
// EROFS stands in for access denied here, which checks that a read-only file system is also
// reported as code 5. Device and read faults share EIO.
const int tooManyFiles = EMFILE, diskFull = ENOSPC, deviceFault = EIO, readFault = EIO,
          accessDenied = EROFS, otherDevice = EXDEV;
#endif

// Builds the message expected for an error without a text of its own, whose number is passed
// through: other(5) ends in "(5)".
std::string other(int osError)
{
    return "I/O エラー (" + std::to_string(osError) + ")";
}

class FailedSave : public SettingsFileTest, public testing::WithParamInterface<FaultCase>
{
};

TEST_P(FailedSave, LeavesTheOldFileAsItWas)
{
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    writeBytes(path(), old);
    // On POSIX the count includes the descriptor that listing the folder itself uses. It is there
    // in both counts, so comparing them still shows a leak.
    const std::size_t descriptors = heldOpen();

    settings_io::InjectIoFault(GetParam().step, GetParam().osError);
    const EInOutError error = errorFrom([&] { SaveSettings(path(), 7); });

    EXPECT_EQ(error.ErrorCode, GetParam().code);
    EXPECT_EQ(error.what(), GetParam().message);
    // Whichever step fails, the old bytes must survive, the temporary file must be gone and no
    // handle may stay open.
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
    EXPECT_EQ(heldOpen(), descriptors);
}

// Follows a save through opening the new file, writing, flushing, closing and renaming. Too many
// files becomes 4 and access denied 5; the others keep the system's number. The last argument
// turns the case names into test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, FailedSave,
    testing::Values(FaultCase { "create_too_many_files", IoStep::Open, tooManyFiles, 4,
                        "オープンしたファイルが多すぎます" },
        FaultCase { "write_disk_full", IoStep::Write, diskFull, diskFull, other(diskFull) },
        FaultCase {
            "flush_device_error", IoStep::Flush, deviceFault, deviceFault, other(deviceFault) },
        FaultCase {
            "close_device_error", IoStep::Close, deviceFault, deviceFault, other(deviceFault) },
        FaultCase { "rename_access_denied", IoStep::Rename, accessDenied, 5,
            "ファイルへのアクセスが拒否されました" },
        FaultCase {
            "rename_other_device", IoStep::Rename, otherDevice, otherDevice, other(otherDevice) }),
    [](const auto &info) { return info.param.name; });

#ifndef _WIN32
TEST_F(SettingsFileTest, ANewFileThatCannotTakeTheOldOnesPermissionsDoesNotReplaceIt)
{
    const std::string old = "[Wexmoor]\r\nSpeed=42\r\n";
    writeBytes(path(), old);
    // Failing to copy the mode must stop the save before the rename, or the settings would end up
    // with different access rights.
    settings_io::InjectIoFault(IoStep::Permissions, EIO);
    const EInOutError error = errorFrom([&] { SaveSettings(path(), 7); });
    EXPECT_EQ(error.ErrorCode, EIO);
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}
#endif

// A name already taken, by a save of another program or one cut off, is passed over.
TEST_F(SettingsFileTest, ATemporaryNameThatClashesIsNotAFailure)
{
#ifdef _WIN32
    settings_io::InjectIoFault(IoStep::Open, ERROR_FILE_EXISTS);
#else
    settings_io::InjectIoFault(IoStep::Open, EEXIST);
#endif
    // The first attempt to open the new file reports a taken name, yet the save must go on to
    // finish without raising an error.
    SaveSettings(path(), 7);
    EXPECT_EQ(readBytes(path()), "[Wexmoor]\r\nSpeed=7\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string> { "wexmoor.INI" });
}

// With no old file to fall back on, a failed first save must leave the folder empty, without a
// partial or zero-length file.
TEST_F(SettingsFileTest, ANewFileIsNotLeftHalfWritten)
{
    settings_io::InjectIoFault(IoStep::Write, diskFull);
    EXPECT_EQ(errorFrom([&] { SaveSettings(path(), 7); }).ErrorCode, diskFull);
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(SettingsFileTest, TooManyOpenFilesWhenReading)
{
    writeBytes(path(), writtenDefault);
    settings_io::InjectIoFault(IoStep::Open, tooManyFiles);
    std::vector<std::int32_t> applied;
    const EInOutError error
        = errorFrom([&] { LoadSettings(path(), [&](std::int32_t s) { applied.push_back(s); }); });
    EXPECT_EQ(error.ErrorCode, 4);
    EXPECT_TRUE(applied.empty());
}

TEST_F(SettingsFileTest, EntriesReadBeforeAFailureStayApplied)
{
    // The first entry takes 10 bytes and 5000 X bytes follow, so the second entry lies beyond
    // offset 4096 and needs a later read than the first.
    writeBytes(path(), "Speed=20\r\n" + std::string(5000, 'X') + "\r\nSpeed=30\r\n");
    const std::size_t descriptors = heldOpen();
    for (const IoStep step : { IoStep::Read, IoStep::Close }) {
        // The third argument is how many calls succeed before the fault. One read gets through and
        // delivers 20; the close fails at once, but by then both 20 and 30 have been handed on.
        settings_io::InjectIoFault(step, readFault, step == IoStep::Read ? 1 : 0);
        std::vector<std::int32_t> applied;
        const EInOutError error = errorFrom(
            [&] { LoadSettings(path(), [&](std::int32_t s) { applied.push_back(s); }); });
        EXPECT_EQ(error.what(), other(readFault));
        const std::vector<std::int32_t> expected = step == IoStep::Read
            ? std::vector<std::int32_t> { 20 }
            : std::vector<std::int32_t> { 20, 30 };
        EXPECT_EQ(applied, expected);
        // A close that reports an error must still count as having released the file.
        EXPECT_EQ(heldOpen(), descriptors);
    }
}

#ifndef _WIN32
// --- Sparse files: a hole reads as NUL bytes, and is passed over rather than read. ---

// Text, or where it is empty, a hole of that many bytes.
struct Piece {
    std::string text;
    // Zero marks a text piece; a value above zero makes this a hole.
    std::uint64_t hole = 0;
};

struct SparseCase {
    std::string name;
    std::vector<Piece> pieces;
    std::vector<std::int32_t> applied;
};

void PrintTo(const SparseCase &c, std::ostream *out)
{
    *out << c.name;
}

class SparseFileTest : public SettingsFileTest
{
protected:
    // Writes the pieces, each hole left unwritten or, for a file that is not sparse, written out
    // as NUL bytes.
    static void writePieces(const std::string &file, const std::vector<Piece> &pieces, bool sparse)
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        off_t at = 0;
        for (const Piece &piece : pieces) {
            // For a sparse file a hole's text is empty, so the write below covers zero bytes and
            // just the offset moves on.
            const std::string bytes
                = piece.hole > 0 && !sparse ? std::string(piece.hole, '\0') : piece.text;
            ASSERT_EQ(
                pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
            at += static_cast<off_t>(piece.hole > 0 ? piece.hole : piece.text.size());
        }
        // Sets the full length, because moving the offset past a hole does not extend the file.
        // Without it a file ending in a hole would stop at its last text: 8 bytes for "Speed=25"
        // instead of 8 + 1048576.
        ASSERT_EQ(ftruncate(fd, at), 0);
        close(fd);
    }

    // True where the file system reports the file's holes as holes.
    static bool holesAreReported(const std::string &file)
    {
        const int fd = open(file.c_str(), O_RDONLY);
        struct stat info {
        };
        // The end of a file counts as a hole, so a file without real ones gives an offset equal to
        // its size. A smaller offset means that a hole was found inside.
        const bool reported = fstat(fd, &info) == 0 && lseek(fd, 0, SEEK_HOLE) < info.st_size;
        close(fd);
        return reported;
    }
};

class SparseFile : public SparseFileTest, public testing::WithParamInterface<SparseCase>
{
};

TEST_P(SparseFile, ReadsAsTheSameBytesWrittenOut)
{
    // Both forms must give the same speeds, so the written-out file acts as a control for the
    // skipping of holes. Each pass truncates the file first.
    for (const bool sparse : { true, false }) {
        writePieces(path(), GetParam().pieces, sparse);
        EXPECT_EQ(load(path()), GetParam().applied) << (sparse ? "sparse" : "written out");
    }
}

// 1048576 bytes, much more than a usual file system block, so whole blocks can stay unallocated
// between the pieces.
const std::uint64_t oneMegabyte = 1 << 20;

// A hole follows the rules for NUL bytes: it ends a value, breaks a key and makes an empty value
// 0, so the 77 after it is ignored. After "Speed=20\r" the NULs begin a new line, and the LF
// behind them no longer belongs to the CR, so "Speed=30" is not at a line start and is dropped.
INSTANTIATE_TEST_SUITE_P(Holes, SparseFile,
    testing::Values(
        SparseCase { "ending_a_value",
            { { "Speed=15" }, { "", oneMegabyte }, { "\r\nSpeed=16\r\n" } }, { 15, 16 } },
        SparseCase { "first", { { "", oneMegabyte }, { "\r\nSpeed=35\r\n" } }, { 35 } },
        SparseCase {
            "in_the_key", { { "Spe" }, { "", oneMegabyte }, { "ed=40\r\nSpeed=41\r\n" } }, { 41 } },
        SparseCase {
            "before_the_value", { { "Speed=" }, { "", oneMegabyte }, { "77\r\n" } }, { 0 } },
        SparseCase { "between_cr_and_lf",
            { { "Speed=20\r" }, { "", oneMegabyte }, { "\nSpeed=30\r\n" } }, { 20 } },
        SparseCase { "last", { { "Speed=25" }, { "", oneMegabyte } }, { 25 } },
        SparseCase { "before_an_end_of_file_byte",
            { { "Speed=25\r\n" }, { "", oneMegabyte }, { "\x1aSpeed=26\r\n" } }, { 25 } }),
    [](const auto &info) { return info.param.name; });

// A read fault injected after a few reads fails the load if the hole is read through.
TEST_F(SparseFileTest, AHugeHoleIsNotRead)
{
    writePieces(path(),
        { { "Speed=15" }, { "", std::uint64_t { 64 } << 30 }, { "\r\nSpeed=16\r\n" } }, true);
    // Without reported holes the load has to read all 64 GiB as NUL bytes, so the test would say
    // nothing about skipping.
    if (!holesAreReported(path())) {
        GTEST_SKIP() << "this file system does not report holes";
    }
    // Sixteen reads may succeed, ample for the short texts around the hole but not for reading
    // through it in ordinary buffers.
    settings_io::InjectIoFault(IoStep::Read, readFault, 16);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(load(path()), (std::vector<std::int32_t> { 15, 16 }));
}
#endif

} // namespace
