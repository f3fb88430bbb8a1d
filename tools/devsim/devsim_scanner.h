#pragma once
// The scanner side of a simulated device: the framed scanner protocol as a
// byte stream (host bytes in, device bytes out), so the same core stands
// behind a TCP port and behind a fake USB device's bulk endpoints. Pages are
// JPEG-encoded from fixed content at the geometry the host asks for, and the
// core keeps each page's source raster for the tests to compare against.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "devsim_socket.h"
#include "scan_block.h"

namespace devsim {

// Where a sheet's back-side frames go.
enum class BackOrder { After, Before, Among };

struct ScanBehaviour {
    int warmUpRounds = 0;     // `Sl` answered "warming up" this many times
    int busyRounds = 0;       // then "in use" this many times
    int sheets = 1;           // sheets in the feeder
    int feederFault = 0;      // 14 cover open or 15 jam ...
    int faultAfterSheet = 0;  // ... reported with this sheet's end (0: at the first `Sf`)
    BackOrder backOrder = BackOrder::After;
    int blockSize = 32768;    // data bytes per data frame
    int quality = 90;
    bool appSegments = false; // APPn segments (one holding a thumbnail JPEG) in every page
    int finalStatus = 0;      // the status ending each page (9 stopped, 10 out of memory)
    bool keepPages = true;    // keep each page's raster for pages()
    // Faults.
    uint32_t announceLength = 0;  // the first data header announces this length (nothing extra follows)
    bool unknownFrame = false;    // a frame of unknown type after the first data block
    bool silence = false;         // after the `Si` reply nothing more comes
    int pauseAfterFirstBlockMs = 0;  // the device stops this long after the first block
    bool resetAfterFirstBlock = false;  // the connection drops after the first data block
    bool noBackData = false;      // two-sided scans send no back side
    bool corruptJpeg = false;     // the page data is no valid JPEG
    int replyFeederState = 0;     // the feeder state byte of the replies to `Sl`, `Si`, `Su` (status 0)
    int feederReply = 0;          // `Sf` answered by: 0 its status, 1 a data frame, 2 a status 1 frame
    bool zeroLengthFirst = false; // a data frame of length 0 comes before the page's data
};

// One command frame as the device saw it.
struct ScanCommandRecord {
    char command = 0;
    bool blockOk = false;        // `Si`: the block matched the layout
    size_t badOffset = 0;
    ScanBlockFields block;
};

// One page as sent: its source raster (top down, `components` samples per
// pixel) and the JPEG bytes.
struct ScanPageRecord {
    int sheet = 0;       // 1-based
    bool back = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int xres = 0;
    int yres = 0;
    std::vector<uint8_t> raster;
    std::vector<uint8_t> jpeg;
};

// Fixed content: flat white margins, gradients and detail; differs by seed.
void scan_content_pixel(int x, int y, int width, int height, int seed, uint8_t rgb[3]);
std::vector<uint8_t> scan_content_raster(int width, int height, int components, int seed);
std::vector<uint8_t> scan_encode_jpeg(const std::vector<uint8_t>& raster, int width, int height, int components,
                                      int xres, int yres, int quality, bool appSegments);

class ScannerCore {
public:
    ScannerCore() = default;
    ScannerCore(const ScannerCore&) = delete;
    ScannerCore& operator=(const ScannerCore&) = delete;

    void setBehaviour(const ScanBehaviour& behaviour);
    ScanBehaviour behaviour() const;

    // Transport side. The host's bytes, in any pieces.
    void hostWrite(const uint8_t* data, size_t size);
    // Up to max bytes of what the device has to send now; 0 when nothing.
    size_t takeOutput(uint8_t* out, size_t max);
    bool hasOutput() const;
    // The connection is to drop once the output queued before it is gone.
    bool dropNow() const;
    // A new connection: the half-read input is forgotten.
    void connectionClosed();

    std::vector<ScanCommandRecord> frames() const;
    std::vector<ScanPageRecord> pages() const;
    int count(char command) const;
    // Bytes of data frames taken by the host (or drained) so far.
    uint64_t dataBytesSent() const;

private:
    struct Segment {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        bool pageStatus = false;  // the frame ending a page (dropped by `Sa`)
        bool drop = false;        // the connection drops here
        bool data = false;
        int pauseMs = 0;          // nothing more goes out for this long
        std::chrono::steady_clock::time_point until{};
    };
    void handleCommand(char command, const uint8_t* block);
    void queue(std::vector<uint8_t> bytes, bool pageStatus = false, bool data = false);
    void queueStatus(int status, int feeder, bool pageStatus = false);
    void startPage(const ScanBlockFields& f);
    int feederStateAfter(int sheet) const;

    // Pages already encoded, by geometry and content, so a device that scans
    // the same page again answers as fast as a real one.
    struct Encoded {
        int w, h, comps, seed, quality, xres, yres;
        bool app;
        std::vector<uint8_t> raster, jpeg;
    };
    const Encoded& encoded(int w, int h, int comps, int seed, int xres, int yres);
    std::deque<Encoded> encoded_;

    mutable std::mutex lock_;
    ScanBehaviour b_;
    std::vector<uint8_t> input_;
    std::deque<Segment> out_;
    std::vector<ScanCommandRecord> frames_;
    std::vector<ScanPageRecord> pages_;
    int lockRounds_ = 0;
    int sheetsDone_ = 0;
    int flatPages_ = 0;
    bool dropNow_ = false;
    bool feederFaulted_ = false;
    uint64_t dataSent_ = 0;
};

// The core on a TCP address (53010 by default).
class ScannerServer {
public:
    static constexpr uint16_t kDefaultPort = 53010;
    explicit ScannerServer(ScannerCore* core);
    ~ScannerServer();
    ScannerServer(const ScannerServer&) = delete;
    ScannerServer& operator=(const ScannerServer&) = delete;

    // port 0: a free port. writeChunk > 0: the device writes in pieces of at
    // most that many bytes (1: one byte per write).
    bool start(const std::string& address, uint16_t port, std::string* error = nullptr);
    void stop();
    void setWriteChunk(int bytes) { writeChunk_.store(bytes); }
    uint16_t port() const { return port_; }
    std::string address() const { return address_; }
    int acceptedConnections() const { return accepted_.load(); }

private:
    void run(int wakeFd);
    ScannerCore* core_;
    std::string address_;
    uint16_t port_ = 0;
    int listenFd_ = -1;
    std::atomic<int> writeChunk_{0};
    std::atomic<int> accepted_{0};
    ServiceThread service_;
};

// The core behind a fake USB device's bulk endpoints.
class ScannerUsbEndpoint {
public:
    static constexpr int kTimeout = -7;  // libusb's LIBUSB_ERROR_TIMEOUT
    static constexpr int kIoError = -1;  // libusb's LIBUSB_ERROR_IO
    explicit ScannerUsbEndpoint(ScannerCore* core) : core_(core) {}
    // At most this many bytes per IN transfer (0: as many as asked).
    void setMaxTransfer(int bytes) { maxTransfer_.store(bytes); }
    int bulkOut(const uint8_t* data, int size);
    int bulkIn(uint8_t* data, int size);

private:
    ScannerCore* core_;
    std::atomic<int> maxTransfer_{0};
};

// A scanner with its own core and server: the usual fixture.
class SimulatedScanner {
public:
    SimulatedScanner() : server_(&core_) {}
    bool start(const std::string& address = "127.0.30.2", uint16_t port = 0, std::string* error = nullptr)
    {
        return server_.start(address, port, error);
    }
    void stop() { server_.stop(); }
    ScannerCore& core() { return core_; }
    ScannerServer& server() { return server_; }
    uint16_t port() const { return server_.port(); }
    std::string address() const { return server_.address(); }

private:
    ScannerCore core_;
    ScannerServer server_;
};

}  // namespace devsim
