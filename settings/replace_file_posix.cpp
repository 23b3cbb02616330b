#include "file_io.h"
#include "posix_io.h"
#include "temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace settings_io
{

namespace
{

constexpr int namesToTry = 100;

std::string FolderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string &path)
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
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the name in the folder still stands for the open file.
bool stillNamed(int folder, const std::string &name, int fd)
{
    struct stat opened {
    }, named {};
    return fstat(fd, &opened) == 0
        && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(opened, named);
}

int lock(int fd, int operation)
{
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written
            = Checked(IoStep::Write, [&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0) {
            Raise(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Removes the temporary files that saves of this file left when they were cut off. A save holds
// a lock on its temporary file from before the rest of the world can know of it until it is in
// place, so only abandoned ones are taken.
void removeAbandonedTemporaries(int folder, const std::string &name)
{
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    std::vector<std::string> found;
    while (const dirent *entry = readdir(entries)) {
        if (IsTemporaryNameOf(entry->d_name, name)) {
            found.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    for (const std::string &candidate : found) {
        const Descriptor file(
            openat(folder, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {
        };
        if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
            || lock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Its save may have put it in place since it was listed.
        if (stillNamed(folder, candidate, file.get())) {
            unlinkat(folder, candidate.c_str(), 0);
        }
    }
}

// A new file beside the settings file, locked as a save in progress, that replaces the settings
// file in one step once it is whole. Unless it has, it is removed when it goes out of scope.
class TemporaryFile
{
public:
    TemporaryFile(int folder, const std::string &targetName)
        : folder_(folder)
    {
        for (int attempt = 0; attempt < namesToTry; ++attempt) {
            name_ = TemporaryNameFor(targetName);
            fd_ = Checked(IoStep::Open, [&] {
                return openat(folder_, name_.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            });
            if (fd_ < 0) {
                const int error = errno;
                // Never ours: the name must not be removed with what this save leaves.
                name_.clear();
                if (error == EEXIST) {
                    continue;
                }
                error_ = error;
                return;
            }
            // A save removing abandoned files may have taken this one before it was locked. Where
            // the file system has no such locks, nothing is ever taken as abandoned.
            lock(fd_, LOCK_EX);
            if (stillNamed(folder_, name_, fd_)) {
                // A second descriptor holds the lock past the close, until the rename.
                lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
                if (lock_ < 0) {
                    error_ = errno;
                    discard();
                }
                return;
            }
            ::close(fd_);
            fd_ = -1;
            name_.clear();
        }
        error_ = EEXIST;
    }

    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // 0, or the OS error that kept the file from being made.
    int error() const { return error_; }

    // Writes the bytes, with the owner and permissions of the file it is to replace, flushes
    // them to disk and closes the file.
    void write(std::string_view bytes, const struct stat *replaced)
    {
        if (replaced != nullptr) {
            if (fchown(fd_, replaced->st_uid, replaced->st_gid) != 0) {
                // Only root may give a file away: the new file is then the saver's own.
            }
            if (Checked(IoStep::Permissions, [&] { return fchmod(fd_, replaced->st_mode & 07777); })
                != 0) {
                // Put in the file's place with other permissions, it would change who may read
                // or write the settings.
                Raise(errno);
            }
        }
        writeAll(fd_, bytes);
        if (Checked(IoStep::Flush, [&] { return ::fsync(fd_); }) != 0) {
            Raise(errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (CloseDescriptor(fd) != 0) {
            Raise(errno);
        }
    }

    // Renames the file over the target; returns 0 or the OS error.
    int moveOver(const std::string &targetName)
    {
        if (Checked(IoStep::Rename,
                [&] { return renameat(folder_, name_.c_str(), folder_, targetName.c_str()); })
            != 0) {
            return errno;
        }
        name_.clear();
        discard();
        return 0;
    }

    void discard()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (!name_.empty()) {
            unlinkat(folder_, name_.c_str(), 0);
            name_.clear();
        }
        if (lock_ >= 0) {
            ::close(lock_);
            lock_ = -1;
        }
    }

private:
    int folder_;
    std::string name_;
    int fd_ = -1;
    int lock_ = -1;
    int error_ = 0;
};

// The causes that keep a temporary file from being made or put in place while the file itself
// may still be written: a folder its user cannot write, a sticky folder where only a file's
// owner may replace it, a name with no room left for a temporary one.
bool onlyInPlace(int osError)
{
    return osError == EACCES || osError == EPERM || osError == ENAMETOOLONG;
}

// The way a plain rewrite goes, for a file that cannot be replaced whole: a crash meanwhile
// may leave it cut short.
void writeInPlace(int folder, const std::string &name, std::string_view bytes)
{
    Descriptor file(Checked(IoStep::Open, [&] {
        return openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    }));
    if (!file) {
        Raise(errno);
    }
    struct stat info {
    };
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Raise(EACCES);
    }
    if (Checked(IoStep::Write, [&] { return ::ftruncate(file.get(), 0); }) != 0) {
        Raise(errno);
    }
    writeAll(file.get(), bytes);
    if (Checked(IoStep::Flush, [&] { return ::fsync(file.get()); }) != 0) {
        Raise(errno);
    }
    if (CloseDescriptor(file.release()) != 0) {
        Raise(errno);
    }
}

// Makes the rename itself durable; the new file is in place already, so this is best effort.
void syncFolder(int folder)
{
    const Descriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing) {
        ::fsync(listing.get());
    }
}

} // namespace

void ReplaceWholeFile(const std::string &path, std::string_view bytes)
{
    const std::string target = followLinks(path);
    const std::string name = FileNameOf(target);
    // Names are taken relative to the folder, so that a temporary name, longer than the file's,
    // never makes a path too long.
    const Descriptor folder(::open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        Raise(errno);
    }

    // Only a regular file is replaced, and only one its user may write, as a rewrite would be.
    struct stat old {
    };
    const bool exists = fstatat(folder.get(), name.c_str(), &old, 0) == 0;
    if (!exists && errno != ENOENT) {
        Raise(errno);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        Raise(EACCES);
    }
    if (exists && faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        Raise(errno);
    }

    removeAbandonedTemporaries(folder.get(), name);
    // A file of more than one name keeps them all only as itself: a new file would take the
    // place of this name alone and leave the others with the old content.
    if (exists && old.st_nlink > 1) {
        writeInPlace(folder.get(), name, bytes);
        return;
    }
    {
        TemporaryFile temporary(folder.get(), name);
        if (temporary.error() != 0 && !onlyInPlace(temporary.error())) {
            Raise(temporary.error());
        }
        if (temporary.error() == 0) {
            temporary.write(bytes, exists ? &old : nullptr);
            const int error = temporary.moveOver(name);
            if (error == 0) {
                syncFolder(folder.get());
                return;
            }
            if (!onlyInPlace(error)) {
                Raise(error);
            }
        }
    }
    writeInPlace(folder.get(), name, bytes);
}

} // namespace settings_io
