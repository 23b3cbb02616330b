#include "file_io.h"
#include "settings_file.h"
#include "windows_io.h"

namespace settings_io
{

void Raise(DWORD osError)
{
    throw EInOutError(static_cast<int>(osError));
}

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

bool IsDevicePath(const std::wstring &fullPath)
{
    return fullPath.rfind(L"\\\\.\\", 0) == 0;
}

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
    open_ = false;
    if (Failed(IoStep::Close, [&] { return CloseHandle(handle_); })) {
        Raise(GetLastError());
    }
}

// A device counts as something that is there; reading it is then refused.
bool IsExistingFile(const std::string &path)
{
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
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace settings_io
