/*
 * Gives the channel tests control over locking and over the data a device sends. The lock files
 * are moved into a temporary folder, and child processes or a second thread then try or hold the
 * locks, since only a rival outside the caller shows whether a lock really excludes others. The
 * bulk stream plays back prepared bytes in chosen portions, which can be filled with repeatable
 * random data.
 */
#include "channel_support.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "device/usbio.h"
#include "temp_home.h"

namespace channeltest {

PrivateLockFiles::PrivateLockFiles() : dir(testsupport::make_temp_dir("chan-locks"))
{
    UsbIO::setLockFiles(QString::fromStdString(session()), QString::fromStdString(scanner()),
                        QString::fromStdString(scannerInfo()));
}

PrivateLockFiles::~PrivateLockFiles()
{
    // The paths are reset before the folder is removed, so UsbIO does not point into a deleted
    // folder.
    UsbIO::setLockFiles(QString(), QString(), QString());
    testsupport::remove_tree(dir);
}

void PrivateLockFiles::writeScannerInfo(int bus, int address) const
{
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(scannerInfo()) << "[General]\nBus_Number=" << bus << "\nDevice_Address=" << address << "\n";
}

bool otherProcessCanLock(const std::string& path)
{
    pid_t pid = fork();
    if (pid == 0) {
        // flock() belongs to the opened file, so the child opens the path anew instead of using an
        // inherited descriptor. Its exit drops the lock again.
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool otherThreadCanTakeUsbMutex()
{
    bool took = false;
    std::thread t([&] {
        took = UsbMutex::tryLock();
        if (took)
            UsbMutex::unlock();
    });
    t.join();
    return took;
}

LockHolder::LockHolder(const std::string& path)
{
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
        char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (::write(ready[1], &ok, 1) != 1)
            _exit(2);
        char c;
        // Blocks until the last write end is closed, which is why the child closed its own copy
        // above.
        while (::read(release[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    // Waits for the child's report, so the lock is settled once the constructor returns. If the
    // child dies first, the read ends without a byte and ok_ stays false.
    ok_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    if (release_ >= 0)
        ::close(release_);  // the child's read ends; it exits and drops the lock
    if (pid_ > 0) {
        int status;
        // After this wait the child is gone, so the lock is free when the destructor returns.
        waitpid(pid_, &status, 0);
    }
}

int BulkStream::next(uint8_t* out, int size)
{
    if (sent >= bytes.size())
        return LIBUSB_ERROR_TIMEOUT;
    ++transfers;
    // With 12 bytes, chunks {4, 100} and a size of 10, the calls return 4, then 8, then a timeout.
    int chunk = chunks.empty() ? size : chunks[nextChunk++ % chunks.size()];
    size_t n = std::min<size_t>({static_cast<size_t>(chunk), static_cast<size_t>(size), bytes.size() - sent});
    std::memcpy(out, bytes.data() + sent, n);
    sent += n;
    return static_cast<int>(n);
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

}  // namespace channeltest
