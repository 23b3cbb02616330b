#include "file_io.h"
#include "temporary_name.h"
#include "windows_io.h"

#include <vector>

namespace settings_io
{

namespace
{

constexpr int namesToTry = 100;

void writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (Failed(IoStep::Write, [&] {
                return WriteFile(
                    file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            })) {
            Raise(GetLastError());
        }
        bytes.remove_prefix(written);
    }
}

// Removes the temporary files that saves of this file left when they were cut off. A save
// holds its temporary file open from its making until it is in place, and a file that anyone
// holds open cannot be opened without sharing, so only abandoned ones are taken.
void removeAbandonedTemporaries(const std::wstring &folder, const std::wstring &name)
{
    const std::string fileName = Narrow(name);
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> abandoned;
    do {
        if (IsTemporaryNameOf(Narrow(found.cFileName), fileName)) {
            abandoned.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring &candidate : abandoned) {
        HANDLE file = CreateFileW((folder + L"\\" + candidate).c_str(), DELETE, 0, nullptr,
            OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
}

// The attributes a file keeps through a save, as it would through a rewrite in place. Archive
// is set, as by any write: the file has changed since it was last backed up.
constexpr DWORD keptAttributes
    = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What a save has to keep of the file it replaces: the attributes, its owner, group and access
// list, and whether it has more than one name.
struct Existing {
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    std::vector<char> security;
    bool hardLinked = false;
};

constexpr SECURITY_INFORMATION securityKept
    = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

Existing existingFile(const std::wstring &target, DWORD attributes)
{
    Existing existing;
    existing.attributes |= attributes & keptAttributes;
    DWORD size = 0;
    GetFileSecurityW(target.c_str(), securityKept, nullptr, 0, &size);
    if (size > 0) {
        existing.security.resize(size);
        if (!GetFileSecurityW(target.c_str(), securityKept,
                reinterpret_cast<PSECURITY_DESCRIPTOR>(existing.security.data()), size, &size)) {
            existing.security.clear();
        }
    }
    HANDLE file = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information {};
        existing.hardLinked
            = GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1;
        CloseHandle(file);
    }
    return existing;
}

// Gives the file the owner, group and access list of the old one; only the access list where
// this user may not give the file away. Best effort, as the owner is on POSIX.
void CopySecurity(const std::wstring &file, const std::vector<char> &security)
{
    const auto descriptor
        = reinterpret_cast<PSECURITY_DESCRIPTOR>(const_cast<char *>(security.data()));
    if (!SetFileSecurityW(file.c_str(), securityKept, descriptor)) {
        SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    }
}

// A new file beside the settings file that replaces it in one step once it is whole. A second
// handle, which lets it be renamed, holds it open until then. Unless it has replaced the
// settings file, it is removed when it goes out of scope.
class TemporaryFile
{
public:
    TemporaryFile(const std::wstring &folder, const std::wstring &targetName, DWORD attributes)
    {
        const std::string fileName = Narrow(targetName);
        for (int attempt = 0; attempt < namesToTry; ++attempt) {
            name_ = folder + L"\\" + Wide(TemporaryNameFor(fileName));
            if (!Failed(IoStep::Open, [&] {
                    file_ = CreateFileW(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, attributes, nullptr);
                    return file_ != INVALID_HANDLE_VALUE;
                })) {
                hold_ = CreateFileW(name_.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
                if (hold_ == INVALID_HANDLE_VALUE) {
                    error_ = GetLastError();
                    discard();
                }
                return;
            }
            file_ = INVALID_HANDLE_VALUE;
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                name_.clear();
                error_ = error;
                return;
            }
        }
        name_.clear();
        error_ = ERROR_FILE_EXISTS;
    }

    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // 0, or the error that kept the file from being made.
    DWORD error() const { return error_; }

    // Writes the bytes, flushes them to disk and closes the writing handle.
    void write(std::string_view bytes)
    {
        writeAll(file_, bytes);
        if (Failed(IoStep::Flush, [&] { return FlushFileBuffers(file_); })) {
            Raise(GetLastError());
        }
        HANDLE file = file_;
        file_ = INVALID_HANDLE_VALUE;
        if (Failed(IoStep::Close, [&] { return CloseHandle(file); })) {
            Raise(GetLastError());
        }
    }

    // Renames the file over the target; returns 0 or the error.
    DWORD moveOver(const std::wstring &target)
    {
        if (Failed(IoStep::Rename, [&] {
                return MoveFileExW(name_.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            })) {
            return GetLastError();
        }
        name_.clear();
        discard();
        return 0;
    }

    void discard()
    {
        for (HANDLE *handle : { &file_, &hold_ }) {
            if (*handle != INVALID_HANDLE_VALUE) {
                CloseHandle(*handle);
                *handle = INVALID_HANDLE_VALUE;
            }
        }
        if (!name_.empty()) {
            DeleteFileW(name_.c_str());
            name_.clear();
        }
    }

private:
    std::wstring name_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE hold_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

// True when the rename over the target was refused for a cause that leaves a plain rewrite
// possible: another program holds the file open (a file that is open cannot be replaced,
// though it may be written if its holder shares writing), or the file may not be deleted.
bool refusedButWritable(const std::wstring &target)
{
    const auto opens = [&](DWORD access, DWORD sharing) {
        HANDLE file = CreateFileW(target.c_str(), access, sharing, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(file);
        return true;
    };
    return !opens(GENERIC_READ, 0)
        || !opens(DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// The causes that keep a temporary file from being made beside the file while the file
// itself may still be written: a folder its user may not add to, a name too long.
bool onlyInPlace(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE;
}

// The way a plain rewrite goes, for a file that cannot be replaced whole: a crash meanwhile
// may leave it cut short.
void writeInPlace(const std::wstring &target, std::string_view bytes)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (Failed(IoStep::Open, [&] {
            file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        })) {
        Raise(GetLastError());
    }
    bool closed = false;
    try {
        if (!IsDiskFile(file)) {
            Raise(ERROR_ACCESS_DENIED);
        }
        if (Failed(IoStep::Write, [&] { return SetEndOfFile(file); })) {
            Raise(GetLastError());
        }
        writeAll(file, bytes);
        if (Failed(IoStep::Flush, [&] { return FlushFileBuffers(file); })) {
            Raise(GetLastError());
        }
        closed = true;
        if (Failed(IoStep::Close, [&] { return CloseHandle(file); })) {
            Raise(GetLastError());
        }
    } catch (...) {
        if (!closed) {
            CloseHandle(file);
        }
        throw;
    }
}

} // namespace

void ReplaceWholeFile(const std::string &path, std::string_view bytes)
{
    const std::wstring target = FilePath(path);
    const std::size_t separator = target.find_last_of(L'\\');
    const std::wstring folder = target.substr(0, separator);
    const std::wstring name = target.substr(separator + 1);

    // Only a regular file is replaced, and only one that is not read-only, as a rewrite would be.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        Raise(ERROR_ACCESS_DENIED);
    }

    const Existing existing
        = attributes != INVALID_FILE_ATTRIBUTES ? existingFile(target, attributes) : Existing {};

    removeAbandonedTemporaries(folder, name);
    // A file of more than one name keeps them all only as itself: a new file would take the
    // place of this name alone and leave the others with the old content.
    if (existing.hardLinked) {
        writeInPlace(target, bytes);
        return;
    }
    {
        TemporaryFile temporary(folder, name, existing.attributes);
        if (temporary.error() != 0 && !onlyInPlace(temporary.error())) {
            Raise(temporary.error());
        }
        if (temporary.error() == 0) {
            temporary.write(bytes);
            const DWORD error = temporary.moveOver(target);
            if (error == 0) {
                // Given back once the file is in place: an access list that denies its user the
                // right to delete it would, on the new file, keep it from being renamed.
                if (!existing.security.empty()) {
                    CopySecurity(target, existing.security);
                }
                return;
            }
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
                || !refusedButWritable(target)) {
                Raise(error);
            }
        }
    }
    writeInPlace(target, bytes);
}

} // namespace settings_io
