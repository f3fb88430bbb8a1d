#include "rasterinput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

RasterInput::RasterInput(int fd, size_t blockSize)
    : fd_(fd), blockSize_(blockSize ? blockSize : 1), block_(new uint8_t[blockSize_])
{
#ifdef F_SETPIPE_SZ
    // A pipe of one block lets the writer run ahead a whole block per wakeup;
    // on anything but a pipe (or beyond the system's limit) this just fails.
    (void)fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(blockSize_));
#endif
}

ssize_t RasterInput::readFd(uint8_t* buffer, size_t length)
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, length);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking input: wait for data instead of spinning.
            pollfd p{fd_, POLLIN, 0};
            (void)poll(&p, 1, -1);
            continue;
        }
        return -1;
    }
}

ssize_t RasterInput::read(uint8_t* buffer, size_t length)
{
    if (length == 0)
        return 0;
    if (pos_ == end_) {
        // A request of a whole block or more gains nothing from the copy.
        if (length >= blockSize_)
            return readFd(buffer, length);
        const ssize_t n = readFd(block_.get(), blockSize_);
        if (n <= 0)
            return n;
        pos_ = 0;
        end_ = static_cast<size_t>(n);
    }
    const size_t take = length < end_ - pos_ ? length : end_ - pos_;
    std::memcpy(buffer, block_.get() + pos_, take);
    pos_ += take;
    return static_cast<ssize_t>(take);
}

ssize_t RasterInput::readCallback(void* ctx, unsigned char* buffer, size_t length)
{
    return static_cast<RasterInput*>(ctx)->read(buffer, length);
}
