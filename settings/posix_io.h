#pragma once

// The POSIX calls the settings file is read and written with, each failure raised as
// EInOutError with the cause numbered as on Windows.
#include "io_fault.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace settings_io
{

[[noreturn]] void Raise(int osError);

// Runs an OS call, or the fault a test injected in its place; returns -1 with errno set on
// failure.
template <typename Call> auto Checked(IoStep step, Call call) -> decltype(call())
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
int CloseDescriptor(int fd);

// A descriptor closed, quietly, when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up to a caller that closes it itself.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace settings_io
