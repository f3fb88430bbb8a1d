#pragma once
// Everything the filter writes for the printer: PJL lines, the 64-byte job,
// page and page-end records, and each page's JBIG data.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

struct PrintOptions;

// Where the stream goes. write() behaves like write(2); pause() is the wait
// between retries of a failed write.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual ssize_t write(const uint8_t* data, size_t length) = 0;
    virtual void pause(unsigned seconds);
};

class FdSink : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    ssize_t write(const uint8_t* data, size_t length) override;

private:
    int fd_;
};

constexpr size_t kRecordSize = 64;
constexpr size_t kJbigHeaderSize = 20;
constexpr int kWriteRetries = 5;

// XOR of the first length - 1 bytes: the rule of a record's last byte.
uint8_t checksum(const uint8_t* bytes, size_t length);

void makeJobHeader(uint8_t record[kRecordSize], const PrintOptions& options);
// width: the aligned bitmap width; options.width is the page width before alignment.
void makePageHeader(uint8_t record[kRecordSize], const PrintOptions& options, uint32_t width, uint32_t height,
                    uint32_t jbigLength);
void makePageEndHeader(uint8_t record[kRecordSize]);

// Control characters (below 0x20) taken out, so a value cannot start a PJL command.
std::string pjlSafeText(const std::string& text);

struct JobIdentity {
    std::string host;
    std::string user;
    std::string title;  // already the last path component
    std::time_t when = 0;
};
// The PJL lines ahead of the job header record.
std::string pjlJobLines(const JobIdentity& job, const PrintOptions& options);

void sendJobHeader(const char* jobId, const char* userName, const char* title, ByteSink& out,
                   const PrintOptions& options);
// Pixel steps, halftone, compression and writing of one page (in place on pageBuffer,
// options.width x options.height bytes).
bool sendPageData(uint8_t* pageBuffer, int pageNumber, ByteSink& out, const PrintOptions& options);
void sendPageEnd(ByteSink& out);
void sendJobEnd(ByteSink& out);

// JBIG (one layer, two-line template, SDRST, 128-line stripes) of a 1-bit page of
// width (a multiple of 8) x height; the output grows as the encoder writes.
bool compressJbig(uint8_t* bits, uint32_t width, uint32_t height, std::vector<uint8_t>& out);

// Records and PJL lines go out once: a short write continues, an error is not retried.
void writeOnce(ByteSink& out, const void* data, size_t length);

// Writes data in pieces of `piece` bytes; a failed write is retried after a 2 s
// pause, and the sixth failure in a row gives up. Returns the bytes written.
size_t writePageBytes(ByteSink& out, const uint8_t* data, size_t length, size_t piece, bool* ok);
