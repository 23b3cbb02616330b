#include "file_io.h"
#include "io_fault.h"
#include "settings_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace settings_io
{

namespace
{

// The error table's code for the causes it names, or 0 for any other.
int tableCodeFor(int osError)
{
    switch (osError) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    default:
        return 0;
    }
}

[[noreturn]] void raise(int osError)
{
    if (const int code = tableCodeFor(osError)) {
        throw EInOutError(code);
    }
    throw EInOutError::OtherCause(osError);
}

// Runs an OS call, or the fault a test injected in its place; returns -1 with errno set on
// failure.
template <typename Call> auto checked(IoStep step, Call call) -> decltype(call())
{
    int injected = 0;
    if (TakeIoFault(step, injected)) {
        errno = injected;
        return -1;
    }
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Closing releases the descriptor even when it reports an error (and is never retried), so an
// injected failure closes it all the same.
int closeDescriptor(int fd)
{
    const int result = ::close(fd);
    int injected = 0;
    if (TakeIoFault(IoStep::Close, injected)) {
        errno = injected;
        return -1;
    }
    return result;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A settings file that is a symbolic link stays one: the link's target is what gets replaced.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {
        };
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        std::vector<char> target(
            static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            break;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
    }
    return path;
}

std::string temporaryNameFor(const std::string &target)
{
    static std::atomic<unsigned> counter { 0 };
    return folderOf(target) + "/." + fileNameOf(target) + "." + std::to_string(getpid()) + "-"
        + std::to_string(counter++) + ".tmp";
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written
            = checked(IoStep::Write, [&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0) {
            raise(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

InputFile::InputFile(const std::string &path)
{
    handle_ = checked(IoStep::Open, [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (handle_ < 0) {
        raise(errno);
    }
    open_ = true;
}

InputFile::~InputFile()
{
    if (open_) {
        ::close(handle_);
    }
}

std::size_t InputFile::read(char *buffer, std::size_t size)
{
    const ssize_t got = checked(IoStep::Read, [&] { return ::read(handle_, buffer, size); });
    if (got < 0) {
        raise(errno);
    }
    return static_cast<std::size_t>(got);
}

void InputFile::close()
{
    // The descriptor is released even when close reports an error, so it is never closed twice.
    open_ = false;
    if (closeDescriptor(handle_) != 0) {
        raise(errno);
    }
}

void ReplaceWholeFile(const std::string &path, std::string_view bytes)
{
    const std::string target = followLinks(path);
    const std::string temporary = temporaryNameFor(target);

    const int fd = checked(IoStep::Open,
        [&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd < 0) {
        raise(errno);
    }
    bool closed = false;
    try {
        // The new file keeps the permissions of the one it replaces.
        struct stat old {
        };
        if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            fchmod(fd, old.st_mode & 07777);
        }
        writeAll(fd, bytes);
        if (checked(IoStep::Flush, [&] { return ::fsync(fd); }) != 0) {
            raise(errno);
        }
        closed = true;
        if (closeDescriptor(fd) != 0) {
            raise(errno);
        }
        if (checked(IoStep::Rename, [&] { return ::rename(temporary.c_str(), target.c_str()); })
            != 0) {
            raise(errno);
        }
    } catch (...) {
        if (!closed) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        throw;
    }

    // Make the rename itself durable; the new file is in place already, so this is best effort.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool IsExistingFile(const std::string &path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ProgramPath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            raise(errno);
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace settings_io
