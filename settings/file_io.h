#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The few file operations the settings file needs, on top of the OS. Every failure is raised as
// EInOutError with the cause numbered as on Windows.
namespace settings_io
{

#ifdef _WIN32
using NativeHandle = void *;
#else
using NativeHandle = int;
#endif

// A regular file open for reading. On Windows others may read it but not write it meanwhile
// (the share mode); POSIX has no such mode, and others may write it. Anything else (a folder, a
// FIFO, a device, a socket) is refused with access denied.
class InputFile
{
public:
    explicit InputFile(const std::string &path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Returns the number of bytes read, 0 at the end of the file.
    std::size_t read(char *buffer, std::size_t size);
    // Moves the read position past a hole that starts there (a stretch of a sparse file that
    // holds no data and reads as NUL bytes) without reading it, and returns the hole's length:
    // 0 where none starts, or where the OS cannot tell.
    std::uint64_t skipHole();
    // Closes the file and reports a failure to do so; the destructor closes quietly.
    void close();

private:
    NativeHandle handle_;
    bool open_ = false;
#ifndef _WIN32
    std::uint64_t position_ = 0;
    // Where the stretch of data that holds position_ ends, as far as the OS has said.
    std::uint64_t dataEnd_ = 0;
#endif
};

// Writes the bytes to a new file beside the target, flushes it to disk and renames it over the
// target, so that a failure at any point leaves the old file whole. Where no new file can be
// made there or put in the target's place, but the target may be written, it is rewritten in
// place, as a plain rewrite would. Anything but a regular file, and a file its user may not
// write, is refused with access denied.
void ReplaceWholeFile(const std::string &path, std::string_view bytes);

bool IsExistingFile(const std::string &path);
std::string ProgramPath();

// True when this user may save at the path as a plain rewrite would: the regular file there may
// be written, or nothing is there and the folder takes a new file. Anything else in its place is
// left to the save, which refuses it.
bool MayWriteAt(const std::string &path);
// True when a regular file is at the path and this user may read it.
bool MayRead(const std::string &path);
// The user's own folder for programs' settings (XDG_CONFIG_HOME, APPDATA); empty where there is
// none.
std::string UserConfigFolder();
// The separator between a folder and a name in a path.
char PathSeparator();
// Makes the folder, and those above it that are missing, for this user alone where the system
// has such a mode.
void MakeFolders(const std::string &folder);

} // namespace settings_io
