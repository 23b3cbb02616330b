/*
 * Carries out the settings file's reads, access checks and folder creation through the
 * wide-character Windows API. Paths come in as UTF-8; FilePath makes them absolute, refuses
 * devices and adds the long-path prefix before they reach a file call. Failures in opening,
 * reading or closing, and in making folders, are raised with the Windows error number unchanged.
 * The access checks answer by really opening a file, since attributes alone don't show a user's
 * rights.
 */
#include "file_io.h"
#include "settings_file.h"
#include "temporary_name.h"
#include "windows_io.h"

#include <shlobj.h>

namespace settings_io
{

void Raise(DWORD osError)
{
    throw EInOutError(static_cast<int>(osError));
}

// The first conversion call only measures, the second fills the string. The byte count is passed
// explicitly, so no terminator is counted in the length. Empty input returns early because the API
// treats a zero length as an error.
std::wstring Wide(const std::string &utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int length
        = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(
        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
    return result;
}

std::string Narrow(const std::wstring &utf16)
{
    if (utf16.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), result.data(),
        length, nullptr, nullptr);
    return result;
}

// GetFullPathNameW returns the length without the terminator when the path fits, but the size
// needed including it when it doesn't. So a result below the buffer size is the finished path, and
// any other is the size for the next try. If the call fails, the path is used as given.
std::wstring FullPath(const std::string &path)
{
    const std::wstring given = Wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(
            given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return given;
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Windows resolves reserved names such as NUL to this form, so the test needs the full path and
// not the name as typed.
bool IsDevicePath(const std::wstring &fullPath)
{
    return fullPath.rfind(L"\\\\.\\", 0) == 0;
}

// The prefix lifts the MAX_PATH limit but also turns off path normalisation, which is why the path
// is made full first. C:\a\b.ini becomes \\?\C:\a\b.ini, and \\server\share\b.ini becomes
// \\?\UNC\server\share\b.ini. The order of the tests matters: device and already prefixed paths
// also start with two backslashes and would be taken for network shares.
std::wstring FilePath(const std::string &path)
{
    const std::wstring full = FullPath(path);
    if (IsDevicePath(full)) {
        Raise(ERROR_ACCESS_DENIED);
    }
    if (full.rfind(L"\\\\?\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

bool IsDiskFile(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

InputFile::InputFile(const std::string &path)
{
    const std::wstring file = FilePath(path);
    if (Failed(IoStep::Open, [&] {
            handle_ = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return handle_ != INVALID_HANDLE_VALUE;
        })) {
        Raise(GetLastError());
    }
    if (!IsDiskFile(handle_)) {
        // The destructor doesn't run for an object whose constructor throws, so the handle must be
        // closed here.
        CloseHandle(handle_);
        Raise(ERROR_ACCESS_DENIED);
    }
    open_ = true;
}

InputFile::~InputFile()
{
    if (open_) {
        CloseHandle(handle_);
    }
}

std::size_t InputFile::read(char *buffer, std::size_t size)
{
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. A short result is
    // therefore not the end of the file; only 0 is.
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (Failed(IoStep::Read, [&] { return ReadFile(handle_, buffer, wanted, &got, nullptr); })) {
        Raise(GetLastError());
    }
    return got;
}

// Holes are not looked for: a sparse settings file is as good as unheard of on Windows.
std::uint64_t InputFile::skipHole()
{
    return 0;
}

void InputFile::close()
{
    // Cleared before the attempt, so that the destructor doesn't close the handle again when this
    // raises.
    open_ = false;
    if (Failed(IoStep::Close, [&] { return CloseHandle(handle_); })) {
        Raise(GetLastError());
    }
}

// A device counts as something that is there; reading it is then refused.
bool IsExistingFile(const std::string &path)
{
    // Must come before FilePath, which raises for a device instead of answering.
    if (IsDevicePath(FullPath(path))) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ProgramPath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            Raise(GetLastError());
        }
        // A path that doesn't fit is cut off and the buffer's full size returned, so only a
        // smaller length proves the path whole. Otherwise the buffer doubles, from 260 to 520 and
        // so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace
{

bool opens(const std::wstring &file, DWORD access, DWORD disposition, DWORD flags)
{
    HANDLE handle
        = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Another program holding it open says nothing about this user's rights to it.
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(handle);
    return true;
}

} // namespace

// Windows has no call that answers for a folder: a file of the save's temporary kind is made
// there and is gone again when closed. Were it ever left, the next save would remove it.
bool MayWriteAt(const std::string &path)
{
    const std::wstring target = FilePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A folder in the target's place is left for the save to refuse.
            return true;
        }
        return (attributes & FILE_ATTRIBUTE_READONLY) == 0
            && opens(target, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    }
    // Only this error means that the folder is there and just the file is missing. A missing
    // folder gives ERROR_PATH_NOT_FOUND and so the answer no.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    const std::size_t separator = target.find_last_of(L'\\');
    const std::wstring probe = target.substr(0, separator + 1)
        + Wide(TemporaryNameFor(Narrow(target.substr(separator + 1))));
    // CREATE_NEW never touches a file that already has this name, and deletion on close needs the
    // DELETE right.
    return opens(probe, GENERIC_WRITE | DELETE, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
}

bool MayRead(const std::string &path)
{
    const std::wstring file = FilePath(path);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        && opens(file, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

std::string UserConfigFolder()
{
    PWSTR folder = nullptr;
    std::string found;
    // FOLDERID_RoamingAppData, written here: the system library that defines it also defines
    // the accessibility interfaces' ids, which the window takes from their own library.
    static const GUID roamingAppData
        = { 0x3eb685db, 0x65f9, 0x4cf6, { 0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d } };
    if (SHGetKnownFolderPath(roamingAppData, 0, nullptr, &folder) == S_OK) {
        found = Narrow(folder);
    }
    // The buffer has to be freed whether or not the call succeeded; freeing null does nothing.
    CoTaskMemFree(folder);
    return found;
}

char PathSeparator()
{
    return '\\';
}

// Tries the folder itself first and goes up only when its parent is missing. With just C:\a
// present, C:\a\b\c fails, the recursion makes C:\a\b, and the second attempt makes c.
void MakeFolders(const std::string &folder)
{
    const std::wstring path = FilePath(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return;
    }
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        // The folder is split as the caller wrote it, so both kinds of slash can occur.
        const std::size_t separator = folder.find_last_of("\\/");
        if (separator != std::string::npos && separator > 0) {
            MakeFolders(folder.substr(0, separator));
            if (CreateDirectoryW(path.c_str(), nullptr)) {
                return;
            }
            error = GetLastError();
        }
    }
    // Another program may have made the folder since the check above, which serves just as well.
    if (error != ERROR_ALREADY_EXISTS) {
        Raise(error);
    }
}

} // namespace settings_io
