#include "file_io.h"
#include "io_fault.h"
#include "settings_file.h"

#include <atomic>
#include <windows.h>

namespace settings_io
{

namespace
{

[[noreturn]] void raise(DWORD osError)
{
    throw EInOutError(static_cast<int>(osError));
}

// True when the step fails, by the OS or by a fault a test injected in its place; the error is
// in GetLastError either way. A handle is closed even when the close is to fail.
template <typename Call> bool failed(IoStep step, Call call)
{
    int injected = 0;
    if (step == IoStep::Close) {
        const BOOL closed = call();
        if (TakeIoFault(step, injected)) {
            SetLastError(static_cast<DWORD>(injected));
            return true;
        }
        return !closed;
    }
    if (TakeIoFault(step, injected)) {
        SetLastError(static_cast<DWORD>(injected));
        return true;
    }
    return !call();
}

std::wstring wide(const std::string &utf8)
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

std::string narrow(const std::wstring &utf16)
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

std::wstring temporaryNameFor(const std::wstring &target)
{
    static std::atomic<unsigned> counter { 0 };
    return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(counter++) + L".tmp";
}

} // namespace

InputFile::InputFile(const std::string &path)
{
    const std::wstring widePath = wide(path);
    if (failed(IoStep::Open, [&] {
            handle_ = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return handle_ != INVALID_HANDLE_VALUE;
        })) {
        raise(GetLastError());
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
    if (failed(IoStep::Read, [&] { return ReadFile(handle_, buffer, wanted, &got, nullptr); })) {
        raise(GetLastError());
    }
    return got;
}

void InputFile::close()
{
    open_ = false;
    if (failed(IoStep::Close, [&] { return CloseHandle(handle_); })) {
        raise(GetLastError());
    }
}

void ReplaceWholeFile(const std::string &path, std::string_view bytes)
{
    const std::wstring target = wide(path);
    const std::wstring temporary = temporaryNameFor(target);

    HANDLE file = INVALID_HANDLE_VALUE;
    if (failed(IoStep::Open, [&] {
            file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        })) {
        raise(GetLastError());
    }
    bool closed = false;
    try {
        while (!bytes.empty()) {
            DWORD written = 0;
            if (failed(IoStep::Write, [&] {
                    return WriteFile(
                        file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
                })) {
                raise(GetLastError());
            }
            bytes.remove_prefix(written);
        }
        if (failed(IoStep::Flush, [&] { return FlushFileBuffers(file); })) {
            raise(GetLastError());
        }
        closed = true;
        if (failed(IoStep::Close, [&] { return CloseHandle(file); })) {
            raise(GetLastError());
        }
        if (failed(IoStep::Rename, [&] {
                return MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            })) {
            raise(GetLastError());
        }
    } catch (...) {
        if (!closed) {
            CloseHandle(file);
        }
        DeleteFileW(temporary.c_str());
        throw;
    }
}

bool IsExistingFile(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ProgramPath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            raise(GetLastError());
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace settings_io
