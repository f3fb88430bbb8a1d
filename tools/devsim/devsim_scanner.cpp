/*
 * Simulates a document scanner: it takes commands that start with an 8-byte frame, answers with
 * status and data frames, and sends generated pages as JPEG. Host bytes enter through hostWrite,
 * which cuts them into commands and lets handleCommand queue replies and pages as segments;
 * takeOutput drains that queue in order, honouring the pauses and drops placed in it. The USB
 * endpoint and the TCP server are thin transports over the same core and learn of a drop through
 * dropNow. lock_ guards the core's state, and the configured behaviour decides which replies,
 * delays and faults a host sees.
 */
#include "devsim_scanner.h"

#include <jpeglib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace devsim {

// ---- content ---------------------------------------------------------------

void scan_content_pixel(int x, int y, int w, int h, int seed, uint8_t rgb[3])
{
    // With h = 600 the content covers y 75 to 524 and the bands are 100 rows high: y = 150 falls
    // in band 1, a checkerboard, and y = 250 in band 2, a gradient. The size test comes first, so
    // the divisions below never see zero.
    if (w <= 0 || h <= 0 || y < h / 8 || y >= h - h / 8 || x < w / 12 || x >= w - w / 12) {
        rgb[0] = rgb[1] = rgb[2] = 255;  // flat white margins
        return;
    }
    const int fx = int(int64_t(x) * 255 / w), fy = int(int64_t(y) * 255 / h);
    const int band = int(int64_t(y) * 6 / h);
    if (band % 2 == 0) {
        rgb[0] = uint8_t(fx);
        rgb[1] = uint8_t(fy);
        rgb[2] = uint8_t((fx + fy + seed * 37) % 256);
    } else {
        const bool dark = ((x / 12 + y / 12 + seed) % 2) != 0;
        rgb[0] = dark ? uint8_t(30 + seed * 7 % 40) : 220;
        rgb[1] = dark ? 40 : uint8_t(200 + seed * 5 % 50);
        rgb[2] = dark ? 50 : 210;
    }
}

// components must be 1 or 3: anything but 1 writes three bytes per pixel. A width or height of
// zero or less gives an empty raster.
std::vector<uint8_t> scan_content_raster(int w, int h, int components, int seed)
{
    std::vector<uint8_t> r(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * size_t(components));
    uint8_t px[3];
    size_t i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            scan_content_pixel(x, y, w, h, seed, px);
            if (components == 1) {
                r[i++] = uint8_t((px[0] + px[1] + px[2]) / 3);
            } else {
                r[i++] = px[0];
                r[i++] = px[1];
                r[i++] = px[2];
            }
        }
    return r;
}

namespace {

struct Encoder {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Null with size 0 makes jpeg_mem_dest allocate the buffer itself and grow it as needed;
    // encode releases it with free.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
};

std::vector<uint8_t> encode(const uint8_t* raster, int w, int h, int comps, int xres, int yres, int quality,
                            const std::vector<std::pair<int, std::vector<uint8_t>>>& markers)
{
    Encoder e;
    e.cinfo.err = jpeg_std_error(&e.err);
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.mem, &e.size);
    e.cinfo.image_width = JDIMENSION(w);
    e.cinfo.image_height = JDIMENSION(h);
    e.cinfo.input_components = comps;
    e.cinfo.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    e.cinfo.density_unit = 1;
    e.cinfo.X_density = UINT16(xres);
    e.cinfo.Y_density = UINT16(yres);
    jpeg_start_compress(&e.cinfo, TRUE);
    // libjpeg takes extra markers only after the start call and before the first scanline.
    for (const auto& m : markers)
        jpeg_write_marker(&e.cinfo, m.first, m.second.data(), unsigned(m.second.size()));
    const size_t stride = size_t(w) * size_t(comps);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(raster + stride * e.cinfo.next_scanline);
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    // mem and size are final only after jpeg_finish_compress, and destroying the compressor does
    // not release this buffer, so it is copied out and then freed.
    std::vector<uint8_t> out(e.mem, e.mem + e.size);
    jpeg_destroy_compress(&e.cinfo);
    std::free(e.mem);
    return out;
}

void put32le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

std::vector<uint8_t> frame(uint8_t a, uint8_t b, uint8_t c)
{
    std::vector<uint8_t> f(8, 0);
    f[0] = a;
    f[1] = b;
    f[2] = c;
    return f;
}

// Byte 1 names the side and bytes 4 to 7 hold the payload length, low byte first: 65536 becomes 00
// 00 01 00. The caller appends the payload itself.
std::vector<uint8_t> dataHeader(bool back, uint32_t length)
{
    std::vector<uint8_t> f(8, 0);
    f[0] = 'd';
    f[1] = back ? 1 : 0;
    put32le(f.data() + 4, length);
    return f;
}

}  // namespace

std::vector<uint8_t> scan_encode_jpeg(const std::vector<uint8_t>& raster, int w, int h, int comps, int xres, int yres,
                                      int quality, bool appSegments)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> markers;
    if (appSegments) {
        // A thumbnail JPEG inside APP1: a decoder that does not skip the
        // segment would read the thumbnail's image instead of the page's.
        std::vector<uint8_t> thumbRaster(size_t(16 * 16 * comps), 0);
        std::vector<uint8_t> thumb = encode(thumbRaster.data(), 16, 16, comps, 72, 72, 50, {});
        std::vector<uint8_t> app1 = {'P', 'E', 'L', 'K', 'T', 'H', 'U', 'M', 'B', 0};
        app1.insert(app1.end(), thumb.begin(), thumb.end());
        markers.push_back({JPEG_APP0 + 1, app1});
        std::string note = "scanner simulator page";
        markers.push_back({JPEG_APP0 + 13, std::vector<uint8_t>(note.begin(), note.end())});
    }
    return encode(raster.data(), w, h, comps, xres, yres, quality, markers);
}

// ---- core ------------------------------------------------------------------

void ScannerCore::setBehaviour(const ScanBehaviour& b)
{
    std::lock_guard<std::mutex> lk(lock_);
    b_ = b;
    // Starts the feeder and the warm-up count afresh, but queued output and the recorded frames
    // and pages are kept.
    lockRounds_ = 0;
    sheetsDone_ = 0;
    feederFaulted_ = false;
}

ScanBehaviour ScannerCore::behaviour() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return b_;
}

// Takes no lock itself: callers must hold lock_, as hostWrite does for the whole command handling.
void ScannerCore::queue(std::vector<uint8_t> bytes, bool pageStatus, bool data)
{
    Segment s;
    s.bytes = std::move(bytes);
    s.pageStatus = pageStatus;
    s.data = data;
    out_.push_back(std::move(s));
}

void ScannerCore::queueStatus(int status, int feeder, bool pageStatus)
{
    queue(frame('s', uint8_t(status), uint8_t(feeder)), pageStatus);
}

// Call it after sheetsDone_ has been raised for this sheet. With two sheets loaded and no fault,
// sheet 1 gives 1 (more to feed) and sheet 2 gives 0.
int ScannerCore::feederStateAfter(int sheet) const
{
    if (b_.feederFault && b_.faultAfterSheet == sheet) return b_.feederFault;
    return sheetsDone_ < b_.sheets ? 1 : 0;
}

void ScannerCore::hostWrite(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lk(lock_);
    input_.insert(input_.end(), data, data + size);
    for (;;) {
        // Transfers need not match commands: a partial one waits in input_ for more bytes, and
        // several in one transfer are handled in turn.
        if (input_.size() < 8) return;
        const bool setParameters = input_[0] == 'S' && input_[1] == 'i';
        // Only the 'i' command carries a parameter block after its 8 bytes, and both must have
        // arrived whole before it is handled.
        const size_t need = setParameters ? 8 + kScanBlockSize : 8;
        if (input_.size() < need) return;
        if (input_[0] != 'S') {
            ScanCommandRecord rec;
            rec.command = '?';
            frames_.push_back(rec);
            queueStatus(1, 0);
        } else {
            handleCommand(char(input_[1]), setParameters ? input_.data() + 8 : nullptr);
        }
        // Erase only now: handleCommand reads the block straight out of input_.
        input_.erase(input_.begin(), input_.begin() + long(need));
    }
}

void ScannerCore::handleCommand(char command, const uint8_t* block)
{
    ScanCommandRecord rec;
    rec.command = command;
    if (block) rec.blockOk = scan_block_read(block, &rec.block, &rec.badOffset);
    frames_.push_back(rec);
    switch (command) {
    case 'l': {
        // With warmUpRounds 2 and busyRounds 1, successive 'l' commands get status 3, 3, 2 and
        // then 0. The count runs on across 'u' and restarts in setBehaviour.
        const int r = lockRounds_++;
        queueStatus(r < b_.warmUpRounds ? 3 : (r < b_.warmUpRounds + b_.busyRounds ? 2 : 0), b_.replyFeederState);
        break;
    }
    case 'u':
        queueStatus(0, b_.replyFeederState);
        break;
    case 'f': {
        int state;
        if (feederFaulted_ || (b_.feederFault && b_.faultAfterSheet == 0))
            state = b_.feederFault;
        else
            state = sheetsDone_ < b_.sheets ? 1 : 0;
        // feederReply 1 answers with an empty data frame where a status is due, and 2 answers with
        // status 1.
        if (b_.feederReply == 1)
            queue(dataHeader(false, 0));
        else
            queueStatus(b_.feederReply == 2 ? 1 : 0, b_.feederReply == 2 ? 0 : state);
        break;
    }
    case 'a': {
        // The rest of the page's data still goes out, then one status.
        for (auto it = out_.begin(); it != out_.end();) {
            // Page statuses that have not begun to go out are withdrawn. One already partly sent
            // stays, because cutting it would shift the host's 8-byte framing.
            if (it->pageStatus && it->offset == 0)
                it = out_.erase(it);
            else
                ++it;
        }
        queueStatus(0, 0);
        break;
    }
    case 'i': {
        if (!rec.blockOk) {
            queueStatus(14, 0);  // invalid parameter format
            break;
        }
        const bool feeder = rec.block.source == 1 || rec.block.source == 3;
        if (feeder && (feederFaulted_ || sheetsDone_ >= b_.sheets)) {
            queueStatus(15, feederFaulted_ ? b_.feederFault : 0);
            break;
        }
        // This reply has to be queued ahead of the page, since output leaves in queue order.
        queueStatus(0, b_.replyFeederState);
        startPage(rec.block);
        break;
    }
    default:
        queueStatus(1, 0);
        break;
    }
}

// Keeps up to four encoded pages and drops the oldest. The key holds each input of the result, so
// a change of quality or appSegments misses. A later call may evict the entry, so copy what you
// need from the returned reference.
const ScannerCore::Encoded& ScannerCore::encoded(int w, int h, int comps, int seed, int xres, int yres)
{
    for (const Encoded& e : encoded_)
        if (e.w == w && e.h == h && e.comps == comps && e.seed == seed && e.quality == b_.quality && e.app == b_.appSegments &&
            e.xres == xres && e.yres == yres)
            return e;
    if (encoded_.size() >= 4) encoded_.pop_front();
    Encoded e{w, h, comps, seed, b_.quality, xres, yres, b_.appSegments, {}, {}};
    e.raster = scan_content_raster(w, h, comps, seed);
    e.jpeg = scan_encode_jpeg(e.raster, w, h, comps, xres, yres, b_.quality, b_.appSegments);
    encoded_.push_back(std::move(e));
    return encoded_.back();
}

void ScannerCore::startPage(const ScanBlockFields& f)
{
    const bool feeder = f.source == 1 || f.source == 3;
    const bool twoSided = f.source == 3;
    // Counted here, before any output, so even a silent or dropped page uses up its sheet.
    const int sheet = feeder ? ++sheetsDone_ : ++flatPages_;
    const int comps = f.bitsPerPixel == 8 ? 1 : 3;
    const int w = int(f.width), h = int(f.height);

    auto makePage = [&](bool back) {
        ScanPageRecord p;
        p.sheet = sheet;
        p.back = back;
        p.width = w;
        p.height = h;
        p.components = comps;
        p.xres = int(f.xResolution);
        p.yres = int(f.yResolution);
        // Flatbed pages are the same sheet each time.
        const Encoded& e = encoded(w, h, comps, (feeder ? sheet : 1) * 2 + (back ? 1 : 0), p.xres, p.yres);
        if (b_.keepPages) p.raster = e.raster;
        p.jpeg = e.jpeg;
        // Works on the copy in p, so the cached page stays intact. A JPEG marker length counts its
        // own two bytes, so 1 is below the smallest legal value.
        if (b_.corruptJpeg) {
            for (size_t i = 0; i + 3 < p.jpeg.size(); ++i)
                if (p.jpeg[i] == 0xFF && p.jpeg[i + 1] == 0xDB) {
                    p.jpeg[i + 2] = 0;
                    p.jpeg[i + 3] = 1;  // a marker length that cannot be
                    break;
                }
        }
        return p;
    };
    pages_.push_back(makePage(false));
    // An index, since adding the back may move the records and leave a reference dangling.
    const size_t frontIndex = pages_.size() - 1;
    const bool withBack = twoSided && !b_.noBackData;
    if (withBack) pages_.push_back(makePage(true));
    if (b_.silence) return;

    auto split = [&](const std::vector<uint8_t>& jpeg, bool back) {
        std::vector<std::vector<uint8_t>> blocks;
        // At least 1, or the loop would not advance. 2500 bytes with blockSize 1000 make blocks of
        // 1000, 1000 and 500.
        const size_t n = size_t(std::max(1, b_.blockSize));
        for (size_t at = 0; at < jpeg.size(); at += n)
            blocks.emplace_back(jpeg.begin() + long(at), jpeg.begin() + long(std::min(jpeg.size(), at + n)));
        std::vector<std::pair<bool, std::vector<uint8_t>>> out;
        for (auto& blk : blocks) out.push_back({back, std::move(blk)});
        return out;
    };
    auto front = split(pages_[frontIndex].jpeg, false);
    std::vector<std::pair<bool, std::vector<uint8_t>>> back;
    if (withBack) back = split(pages_.back().jpeg, true);
    std::vector<std::pair<bool, std::vector<uint8_t>>> order;
    if (b_.backOrder == BackOrder::Before) {
        order = back;
        order.insert(order.end(), front.begin(), front.end());
    } else if (b_.backOrder == BackOrder::After) {
        order = front;
        order.insert(order.end(), back.begin(), back.end());
    } else {
        // Alternates the sides until the longer one runs out: three front and two back blocks go
        // out as front, back, front, back, front.
        for (size_t i = 0; i < std::max(front.size(), back.size()); ++i) {
            if (i < front.size()) order.push_back(front[i]);
            if (i < back.size()) order.push_back(back[i]);
        }
    }
    if (b_.zeroLengthFirst) queue(dataHeader(false, 0), false, true);
    bool first = true;
    for (auto& blk : order) {
        if (first && b_.announceLength) {
            // The claimed length is backed by zero bytes up to 64 MiB; above that the header goes
            // out alone. The real first block follows in either case.
            queue(dataHeader(blk.first, b_.announceLength), false, true);
            if (b_.announceLength <= (64u << 20)) queue(std::vector<uint8_t>(b_.announceLength, 0), false, true);
        }
        std::vector<uint8_t> bytes = dataHeader(blk.first, uint32_t(blk.second.size()));
        bytes.insert(bytes.end(), blk.second.begin(), blk.second.end());
        queue(std::move(bytes), false, true);
        if (first && b_.unknownFrame) queue(frame('x', 0, 0));
        if (first && b_.pauseAfterFirstBlockMs > 0) {
            Segment s;
            s.pauseMs = b_.pauseAfterFirstBlockMs;
            out_.push_back(std::move(s));
        }
        if (first && b_.resetAfterFirstBlock) {
            Segment s;
            s.drop = true;
            out_.push_back(std::move(s));
            return;
        }
        first = false;
    }
    int feederState = feeder ? feederStateAfter(sheet) : 0;
    // Latched so that later 'f' commands still see the fault and 'i' refuses the feeder with
    // status 15, until setBehaviour clears it.
    if (feeder && b_.feederFault && b_.faultAfterSheet == sheet) feederFaulted_ = true;
    queueStatus(b_.finalStatus, feederState, true);
}

size_t ScannerCore::takeOutput(uint8_t* out, size_t max)
{
    std::lock_guard<std::mutex> lk(lock_);
    size_t done = 0;
    while (done < max && !out_.empty()) {
        Segment& s = out_.front();
        // The drop segment stays at the head, where dropNow sees it until connectionClosed clears
        // the queue.
        if (s.drop) {
            dropNow_ = true;
            break;
        }
        if (s.pauseMs > 0) {
            const auto now = std::chrono::steady_clock::now();
            // The pause runs from the moment takeOutput first meets it at the head, not from when
            // it was queued; a zero time point means it has not started.
            if (s.until == std::chrono::steady_clock::time_point{}) s.until = now + std::chrono::milliseconds(s.pauseMs);
            if (now < s.until) break;
            out_.pop_front();
            continue;
        }
        const size_t n = std::min(max - done, s.bytes.size() - s.offset);
        std::memcpy(out + done, s.bytes.data() + s.offset, n);
        s.offset += n;
        done += n;
        // Counts data frames with their 8-byte headers, not the payload alone.
        if (s.data) dataSent_ += n;
        if (s.offset == s.bytes.size()) out_.pop_front();
    }
    return done;
}

bool ScannerCore::hasOutput() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return !out_.empty() && !out_.front().drop;
}

bool ScannerCore::dropNow() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return dropNow_ || (!out_.empty() && out_.front().drop);
}

void ScannerCore::connectionClosed()
{
    std::lock_guard<std::mutex> lk(lock_);
    input_.clear();
    // Only a drop discards the queue; otherwise what is left stays queued. A half-received command
    // is forgotten either way, so the next host starts on a frame boundary.
    if (dropNow_ || (!out_.empty() && out_.front().drop)) out_.clear();
    dropNow_ = false;
}

std::vector<ScanCommandRecord> ScannerCore::frames() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return frames_;
}

std::vector<ScanPageRecord> ScannerCore::pages() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return pages_;
}

int ScannerCore::count(char command) const
{
    std::lock_guard<std::mutex> lk(lock_);
    return int(std::count_if(frames_.begin(), frames_.end(), [command](const ScanCommandRecord& r) {
        return r.command == command;
    }));
}

uint64_t ScannerCore::dataBytesSent() const
{
    std::lock_guard<std::mutex> lk(lock_);
    return dataSent_;
}

// ---- USB -------------------------------------------------------------------

int ScannerUsbEndpoint::bulkOut(const uint8_t* data, int size)
{
    if (core_->dropNow()) return kIoError;
    core_->hostWrite(data, size_t(size));
    return size;
}

int ScannerUsbEndpoint::bulkIn(uint8_t* data, int size)
{
    int n = size;
    const int cap = maxTransfer_.load();
    if (cap > 0) n = std::min(n, cap);
    const size_t got = core_->takeOutput(data, size_t(n));
    // Nothing to give means an empty queue or a running pause, which is reported as a timeout at
    // once, without waiting; a drop is reported as an I/O error.
    if (got == 0) return core_->dropNow() ? kIoError : kTimeout;
    return int(got);
}

// ---- TCP -------------------------------------------------------------------

ScannerServer::ScannerServer(ScannerCore* core) : core_(core) {}

ScannerServer::~ScannerServer() { stop(); }

bool ScannerServer::start(const std::string& address, uint16_t port, std::string* error)
{
    stop();
    listenFd_ = bind_socket(SOCK_STREAM, address, port, true, &port_, error);
    if (listenFd_ < 0) return false;
    address_ = address;
    return service_.start([this](int wakeFd) { run(wakeFd); }, error);
}

void ScannerServer::stop()
{
    // The service ends first, because run polls listenFd_. Setting the descriptor to -1 allows
    // repeated calls, as from start and later the destructor.
    service_.stop();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void ScannerServer::run(int wakeFd)
{
    int client = -1;
    std::vector<uint8_t> pending;
    size_t pendingAt = 0;
    std::vector<uint8_t> in(65536);
    auto dropClient = [&] {
        if (client >= 0) ::close(client);
        client = -1;
        pending.clear();
        pendingAt = 0;
        core_->connectionClosed();
    };
    for (;;) {
        if (client >= 0 && pendingAt == pending.size()) {
            // Refilled only when the last batch is fully sent; takeOutput writes into the grown
            // buffer and the second resize cuts it to what came.
            pending.resize(65536);
            pending.resize(core_->takeOutput(pending.data(), pending.size()));
            pendingAt = 0;
            if (pending.empty() && core_->dropNow()) {
                // Lingering with a time of 0 makes close send a reset instead of an orderly end.
                linger l{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                dropClient();
            }
        }
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        // Asking for POLLOUT with nothing to send would make poll return at once and the loop
        // spin.
        if (client >= 0 && pendingAt < pending.size()) fds[2].events |= POLLOUT;
        const int nfds = client >= 0 ? 3 : 2;
        // Output that appears from a command of this very connection is taken
        // above; a short wait keeps an idle device idle.
        if (::poll(fds, nfds_t(nfds), 20) < 0 && errno != EINTR) return;
        if (fds[0].revents) {
            dropClient();
            return;
        }
        if (fds[1].revents & POLLIN) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                // What the old connection sent before the host moved on (an
                // abort, say) still counts: take it before dropping it.
                if (client >= 0) {
                    for (;;) {
                        ssize_t n = ::recv(client, in.data(), in.size(), MSG_DONTWAIT);
                        if (n <= 0) break;
                        core_->hostWrite(in.data(), size_t(n));
                    }
                }
                dropClient();
                client = fd;
                int one = 1;
                // Sends small frames, such as an 8-byte status, without waiting to gather more.
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                accepted_.fetch_add(1);
            }
        }
        if (client < 0) continue;
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(client, in.data(), in.size(), 0);
            if (n <= 0) {
                dropClient();
                continue;
            }
            core_->hostWrite(in.data(), size_t(n));
        }
        if (client >= 0 && (fds[2].revents & POLLOUT) && pendingAt < pending.size()) {
            size_t n = pending.size() - pendingAt;
            const int chunk = writeChunk_.load();
            if (chunk > 0) n = std::min(n, size_t(chunk));
            // A short or refused write leaves the rest in pending for a later round; MSG_NOSIGNAL
            // turns a closed peer into an error instead of SIGPIPE.
            ssize_t w = ::send(client, pending.data() + pendingAt, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w > 0)
                pendingAt += size_t(w);
            else if (w < 0 && errno != EAGAIN && errno != EINTR)
                dropClient();
        }
    }
}

}  // namespace devsim
