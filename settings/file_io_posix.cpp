#include "file_io.h"
#include "posix_io.h"
#include "settings_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An absolute path from the environment, or empty: a relative one is no place to rely on.
std::string absoluteFromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

void Raise(int osError)
{
    if (const int code = tableCodeFor(osError)) {
        throw EInOutError(code);
    }
    throw EInOutError::OtherCause(osError);
}

int CloseDescriptor(int fd)
{
    const int result = ::close(fd);
    int injected = 0;
    if (TakeIoFault(IoStep::Close, injected)) {
        errno = injected;
        return -1;
    }
    return result;
}

// Only a regular file is read: a FIFO would block the open or the read, a device could be read
// for ever. Such a file is refused as a folder is, before it is opened and again once it is
// open (it may have been swapped in between); opening without blocking keeps even that safe.
InputFile::InputFile(const std::string &path)
{
    struct stat info {
    };
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Raise(EACCES);
    }
    handle_ = Checked(
        IoStep::Open, [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (handle_ < 0) {
        Raise(errno);
    }
    if (fstat(handle_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle_);
        Raise(EACCES);
    }
    open_ = true;
}

InputFile::~InputFile()
{
    if (open_) {
        ::close(handle_);
    }
}

// Reads at a position of its own, so that looking for holes never moves what is read next.
std::size_t InputFile::read(char *buffer, std::size_t size)
{
    const ssize_t got = Checked(IoStep::Read,
        [&] { return ::pread(handle_, buffer, size, static_cast<off_t>(position_)); });
    if (got < 0) {
        Raise(errno);
    }
    position_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

std::uint64_t InputFile::skipHole()
{
    if (position_ < dataEnd_) {
        return 0;
    }
    const auto here = static_cast<off_t>(position_);
    off_t data = lseek(handle_, here, SEEK_DATA);
    off_t dataEnd = -1;
    if (data >= 0) {
        dataEnd = lseek(handle_, data, SEEK_HOLE);
    } else if (errno == ENXIO) {
        // No data from here on: the rest of the file, if any, is one hole.
        data = dataEnd = lseek(handle_, 0, SEEK_END);
    }
    if (data < here || dataEnd < data) {
        // The file system cannot tell, or the file changed meanwhile: it is read as it is.
        dataEnd_ = UINT64_MAX;
        return 0;
    }
    position_ = static_cast<std::uint64_t>(data);
    dataEnd_ = static_cast<std::uint64_t>(dataEnd);
    return static_cast<std::uint64_t>(data - here);
}

void InputFile::close()
{
    // The descriptor is released even when close reports an error, so it is never closed twice.
    open_ = false;
    if (CloseDescriptor(handle_) != 0) {
        Raise(errno);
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
            Raise(errno);
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Asked as the saver, with its effective ids, which is what the save itself will run as. A
// read-only file system answers no as well.
bool MayWriteAt(const std::string &path)
{
    struct stat info {
    };
    if (stat(path.c_str(), &info) == 0) {
        return !S_ISREG(info.st_mode) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    }
    return errno == ENOENT
        && faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool MayRead(const std::string &path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

std::string UserConfigFolder()
{
    const std::string config = absoluteFromEnvironment("XDG_CONFIG_HOME");
    if (!config.empty()) {
        return config;
    }
    std::string home = absoluteFromEnvironment("HOME");
    if (home.empty()) {
        if (const passwd *user = getpwuid(geteuid()); user != nullptr && user->pw_dir[0] == '/') {
            home = user->pw_dir;
        }
    }
    return home.empty() ? home : home + "/.config";
}

char PathSeparator()
{
    return '/';
}

// Each folder made here is for its user alone, whatever the umask leaves.
void MakeFolders(const std::string &folder)
{
    struct stat info {
    };
    if (stat(folder.c_str(), &info) == 0) {
        return;
    }
    const std::string above = folderOf(folder);
    if (above != folder) {
        MakeFolders(above);
    }
    if (mkdir(folder.c_str(), 0700) == 0) {
        chmod(folder.c_str(), 0700);
    } else if (errno != EEXIST) {
        Raise(errno);
    }
}

} // namespace settings_io
