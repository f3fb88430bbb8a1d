#pragma once
// Shared pieces of the channel tests: private lock files, probes that try the
// locks from another process or thread, and a scripted bulk stream.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace channeltest {

// Points the USB channel's three lock files into a fresh folder; restores them after.
class PrivateLockFiles {
public:
    PrivateLockFiles();
    ~PrivateLockFiles();
    std::string dir;
    std::string session() const { return dir + "/stm_lock"; }
    std::string scanner() const { return dir + "/scanner_lock"; }
    std::string scannerInfo() const { return dir + "/scanner_info_lock"; }
    // Writes the other scanning program's information file.
    void writeScannerInfo(int bus, int address) const;
};

// True when a child process can take an exclusive flock on the path right now.
bool otherProcessCanLock(const std::string& path);
// True when another thread can take the USB mutex right now.
bool otherThreadCanTakeUsbMutex();

// A child process that holds an exclusive flock on a path until destroyed.
class LockHolder {
public:
    explicit LockHolder(const std::string& path);
    ~LockHolder();
    bool holding() const { return ok_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ok_ = false;
};

// A device's bulk IN stream: `bytes` handed out in transfers of the given sizes
// (cycled), each cut to what the host asked for; a timeout once all is sent.
struct BulkStream {
    std::vector<uint8_t> bytes;
    std::vector<int> chunks;
    size_t sent = 0;
    size_t nextChunk = 0;
    int transfers = 0;
    int next(uint8_t* out, int size);
};

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);

}  // namespace channeltest
