#pragma once

// Lets a test make one file operation fail as if the OS had refused it, for failures that
// cannot be brought about for real (a full disk, too many open files).
namespace settings_io
{

// Permissions: giving a new file the permissions of the file it is to replace (POSIX). Kept
// last: the faults are held in a table of that size.
enum class IoStep { Open, Read, Write, Flush, Close, Rename, Permissions };

// The next call of `step`, after `skip` successful ones, fails with the native error number
// (errno on POSIX, GetLastError on Windows).
void InjectIoFault(IoStep step, int osError, int skip = 0);
void ClearIoFaults();

// Called by the file operations: true, with the error set, when this step is to fail.
bool TakeIoFault(IoStep step, int &osError);

} // namespace settings_io
