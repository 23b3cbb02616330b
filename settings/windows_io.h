#pragma once

// The Win32 calls the settings file is read and written with, each failure raised as
// EInOutError with the code GetLastError gives.
#include "io_fault.h"

#include <string>
#include <windows.h>

namespace settings_io
{

[[noreturn]] void Raise(DWORD osError);

// True when the step fails, by the OS or by a fault a test injected in its place; the error is
// in GetLastError either way. A handle is closed even when the close is to fail.
template <typename Call> bool Failed(IoStep step, Call call)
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

std::wstring Wide(const std::string &utf8);
std::string Narrow(const std::wstring &utf16);

// The absolute path; a name that stands for a device ("NUL", "CON", "\\.\pipe\...") comes back
// in the device form, "\\.\...".
std::wstring FullPath(const std::string &path);
bool IsDevicePath(const std::wstring &fullPath);

// The path as the file functions are to take it: absolute, with the "\\?\" prefix, so that no
// limit on the length of a path but the file system's own applies (a temporary name is longer
// than the file's). A device is refused with access denied: only a regular file is read or
// replaced.
std::wstring FilePath(const std::string &path);

// True when the open handle is a file on a disk, not a device or a pipe.
bool IsDiskFile(HANDLE file);

} // namespace settings_io
