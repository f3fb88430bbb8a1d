// The scanner command protocol: the parameter block byte by byte, the reply
// frames, and the exchanges with their retries against a scripted channel.
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstring>
#include <deque>
#include <vector>

#include "device/deviceio.h"
#include "scan/scangeometry.h"
#include "scan/scannerapi.h"
#include "scan_block.h"

namespace {

// Checks the scanner protocol from plain functions up to whole exchanges. Settings go through the
// geometry step into a parameter block, whose bytes are read back at their offsets with a
// little-endian reader. The frame parser is tested on bare 8-byte replies. The exchange tests then
// run the real API over a channel that plays back a queue of reply bytes and records writes, read
// sizes and waits. Replies must be queued before the call that reads them, because an empty queue
// makes a read fail.
uint32_t u32(const uint8_t* b, int at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Runs both geometry steps, the second building on what the first put in the settings, so the
// result can go straight to the block writer. The empty model name selects the resolution limit
// without a special model.
ScanSettings request(int source, int paper, int resolution, int colour, bool resume = false)
{
    ScanSettings r;
    r.source = source;
    r.paperSizeIndex = paper;
    r.resolutionIndex = resolution;
    r.colorMode = colour;
    r.resumeJob = resume;
    calculate_parameters(&r, scan_max_dpi(QString(), resolution));
    caculate_image_trans_data(&r, nullptr);
    return r;
}

// The time and the offset are fixed so that the block has the same bytes on each run. The offset
// is UTC minus local time in minutes, hence -60 for one hour east.
std::vector<uint8_t> blockOf(const ScanSettings& r)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    std::vector<uint8_t> b(kScanBlockSize);
    scan_block_write(scan_block_fields(r, t, -60), b.data());
    return b;
}

TEST(ScanBlock, TheBlockCarriesGeometrySourceAndTimeInTheirPlaces)
{
    // Sizes are millimetres turned into pixels and cut off: 297 / 25.4 * 300 = 3507.87 gives 3507,
    // and at 600 it gives 7015, not twice 3507. The feeder offsets equal half of what an 8.5 inch
    // line leaves over, plus 2: (2550 - 1748) / 2 + 2 = 403. Black and white is requested as 8-bit
    // grey, like colour mode 2.
    struct Case {
        const char* name;
        int source, paper, resolution, colour;
        bool resume;
        uint32_t res, xpos, width, height, type, bits, maxLength, byte8, sourceField;
    } cases[] = {
        {"flatbed A4 300 colour", 0, 1, 2, 0, false, 300, 0, 2480, 3507, 4, 24, 11700, 0, 0},
        {"feeder A5 300 grey", 1, 2, 2, 2, false, 300, 403, 1748, 2480, 2, 8, 11700, 0, 1},
        {"two-sided A4 600 black and white", 3, 1, 3, 1, false, 600, 72, 4960, 7015, 2, 8, 11700, 0, 3},
        {"resumed feeder A4 300", 1, 1, 2, 0, true, 300, 37, 2480, 3507, 4, 24, 14000, 1, 1},
        {"source 2 is the flatbed", 2, 1, 2, 0, false, 300, 0, 2480, 3507, 4, 24, 11700, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> b = blockOf(request(c.source, c.paper, c.resolution, c.colour, c.resume));
        EXPECT_EQ(u32(b.data(), 0), c.sourceField);
        EXPECT_EQ(b[8], c.byte8);
        EXPECT_EQ(u32(b.data(), 24), c.maxLength);
        EXPECT_EQ(u32(b.data(), 20), 8500u);
        EXPECT_EQ(u32(b.data(), 88), c.res);
        EXPECT_EQ(u32(b.data(), 92), c.res);
        EXPECT_EQ(u32(b.data(), 96), c.xpos);
        EXPECT_EQ(u32(b.data(), 104), c.width);
        EXPECT_EQ(u32(b.data(), 108), c.height);
        EXPECT_EQ(u32(b.data(), 72), c.type);
        EXPECT_EQ(u32(b.data(), 76), c.bits);
        EXPECT_EQ(u32(b.data(), 52), 1u);
        EXPECT_EQ(u32(b.data(), 136), 1u);
        // Time: 2026-03-04 05:06 UTC, one hour east of UTC.
        EXPECT_EQ(b[12] | b[13] << 8, 2026);
        // The month is stored counting from one, so March is 3.
        EXPECT_EQ(b[14], 3);
        EXPECT_EQ(b[15], 4);
        EXPECT_EQ(b[16], 5);
        EXPECT_EQ(b[17], 6);
        // The two bytes are 0xC4 and 0xFF, which join to 65476; only the cast to 16 signed bits
        // turns that into -60.
        EXPECT_EQ(int16_t(b[18] | b[19] << 8), -60);
        // The firmware's fixed values.
        EXPECT_EQ(int32_t(u32(b.data(), 28)), -127);
        EXPECT_EQ(u32(b.data(), 32), 127u);
        EXPECT_EQ(u32(b.data(), 56), 7u);
        EXPECT_EQ(u32(b.data(), 60), 5100u);
        EXPECT_EQ(int32_t(u32(b.data(), 64)), -945);
        EXPECT_EQ(u32(b.data(), 68), 1000u);
        EXPECT_EQ(u32(b.data(), 140), 1u);
        EXPECT_EQ(u32(b.data(), 148), 1u);
        // These are bytes from the gaps between the checked fields, mostly the first and last of a
        // gap, where a field written too wide or at a wrong offset would show.
        for (int i : {9, 10, 11, 80, 87, 112, 135, 152, 159}) EXPECT_EQ(b[size_t(i)], 0) << "byte " << i;
        ScanBlockFields back;
        // An assertion, since the fields in the record mean something only when the read
        // succeeded.
        ASSERT_TRUE(scan_block_read(b.data(), &back));
        EXPECT_EQ(back.width, c.width);
    }
}

TEST(ScanBlock, ReadingRefusesABlockWithAWrongFixedValue)
{
    std::vector<uint8_t> b = blockOf(request(0, 1, 2, 0));
    // Clears the low byte of 5100 (0x13EC), so the field now holds 0x1300 = 4864 and the reader
    // has to name its offset, 60.
    b[60] = 0;
    size_t bad = 0;
    EXPECT_FALSE(scan_block_read(b.data(), nullptr, &bad));
    EXPECT_EQ(bad, 60u);
}

TEST(ScanGeometry, ResolutionsAndTheirDeviceScans)
{
    // The ratio column is device lines for ten target lines: 300 to 200 dpi is 15, so 3507 lines
    // become 3507 * 10 / 15 = 2338. A ratio of 5 doubles the lines, which gives 14030 from 7015,
    // while the model that really scans 1200 lines per inch gives 14031. Index 9 is out of range
    // and falls back to the values of index 2.
    struct Case {
        int index;
        const char* model;
        int deviceX, deviceY, targetX, per10, targetLinesOfA4Height;
    } cases[] = {
        {0, "", 300, 300, 100, 30, 3507 / 3},
        {1, "", 300, 300, 200, 15, 3507 * 10 / 15},
        {2, "", 300, 300, 300, 10, 3507},
        {3, "", 600, 600, 600, 10, 7015},
        {4, "", 1200, 600, 1200, 5, 7015 * 2},
        {5, "", 1200, 600, 1200, 5, 7015 * 2},
        {5, "Zelmar PZ2934DN", 1200, 1200, 1200, 10, 14031},
        {9, "", 300, 300, 300, 10, 3507},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ScanSettings r;
        r.resolutionIndex = c.index;
        r.paperSizeIndex = 1;
        ImageTransInfo info;
        calculate_parameters(&r, scan_max_dpi(QString::fromLatin1(c.model), c.index));
        caculate_image_trans_data(&r, &info);
        EXPECT_EQ(r.geometry.deviceXRes, c.deviceX);
        EXPECT_EQ(r.geometry.deviceYRes, c.deviceY);
        EXPECT_EQ(r.geometry.targetXRes, c.targetX);
        EXPECT_EQ(info.deviceLinesPer10, c.per10);
        EXPECT_EQ(r.geometry.targetLines, c.targetLinesOfA4Height);
        EXPECT_EQ(r.geometry.cacheType, 2);
    }
}

TEST(ScanFrames, RepliesAreToldApartByTheirFirstByte)
{
    // In a status frame bytes 1 and 2 are the status and the feeder state. In a data frame a
    // non-zero byte 1 means the back side, and bytes 4 to 7 are the length, low byte first: 0x10,
    // 0x27 is 10000. Lengths with the top bit set must stay positive. A capital 'S' starts a
    // command and is refused as a reply.
    struct Case {
        uint8_t bytes[8];
        bool ok;
        int type;
        bool back;
        uint32_t length;
        int status, feeder;
    } cases[] = {
        {{'s', 0, 1, 0, 0, 0, 0, 0}, true, kScanStatusFrame, false, 0, 0, 1},
        {{'s', 9, 15, 0, 0, 0, 0, 0}, true, kScanStatusFrame, false, 0, 9, 15},
        {{'d', 0, 0, 0, 0x10, 0x27, 0, 0}, true, kScanDataFrame, false, 10000, 0, 0},
        {{'d', 7, 0, 0, 0xff, 0xff, 0xff, 0xff}, true, kScanDataFrame, true, 0xffffffffu, 0, 0},
        {{'d', 1, 0, 0, 0, 0, 0, 0x80}, true, kScanDataFrame, true, 0x80000000u, 0, 0},
        {{'x', 1, 2, 3, 4, 5, 6, 7}, false, 0, false, 0, 0, 0},
        {{'S', 'l', 0, 0, 0, 0, 0, 0}, false, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScanStatus s;
        // A marker that no row expects, so a refused frame that still wrote to the record would be
        // noticed.
        s.status = 77;
        ASSERT_EQ(scan_parse_reply(c.bytes, &s), c.ok) << c.bytes[0];
        if (!c.ok) {
            EXPECT_EQ(s.status, 77) << "the record is left as it was";
            continue;
        }
        EXPECT_EQ(s.type, c.type);
        // Only the fields of the frame's own type are compared; the other columns in the row are
        // filler.
        if (c.type == kScanDataFrame) {
            EXPECT_EQ(s.backSide, c.back);
            EXPECT_EQ(s.length, c.length);
        } else {
            EXPECT_EQ(s.status, c.status);
            EXPECT_EQ(s.feederState, c.feeder);
        }
    }
    // Left uninitialised on purpose of the check: the six zeros after the letter have to be
    // written by the function.
    uint8_t f[8];
    scan_command_frame('a', f);
    EXPECT_EQ(std::vector<uint8_t>(f, f + 8), (std::vector<uint8_t>{'S', 'a', 0, 0, 0, 0, 0, 0}));
}

// A channel whose reads come from a script, in pieces of at most `piece` bytes.
class ScriptedChannel : public DeviceIO {
public:
    // One entry for each write call, so a test can tell a single write from the same bytes sent in
    // two.
    std::vector<std::vector<uint8_t>> writes;
    std::deque<uint8_t> replies;
    // The sizes asked for, not the sizes delivered, and noted even when the read then fails.
    std::vector<int> readSizes;
    // Larger than any script here, so reads are cut short only when a test lowers it.
    int piece = 1 << 20;
    int openedPort = -2;
    int type() override { return kDeviceTypeNet; }
    int close() override { return 0; }
    // The plain read and write calls fail, so an exchange that used them instead of the bulk calls
    // would not pass.
    int write(char*, int) override { return -1; }
    int read(char*, int) override { return -1; }
    int getDeviceId_without_open(char*, int) override { return -1; }
    int write_bulk(char* data, int size) override
    {
        writes.emplace_back(data, data + size);
        return size;
    }
    // Hands out the smallest of the size asked for, the piece limit and what is left, so a read of
    // 8 with a piece of 1 returns 1. An exhausted script returns an error instead of blocking.
    int read_bulk(char* data, int size) override
    {
        readSizes.push_back(size);
        if (replies.empty()) return -7;
        int n = std::min({size, piece, int(replies.size())});
        for (int i = 0; i < n; ++i) {
            data[i] = char(replies.front());
            replies.pop_front();
        }
        return n;
    }
    int resolve(Printer_struct*) override { return 0; }
    int getDeviceId(char*, int) override { return -1; }
    int getScanPort() override { return 53010; }
    void current_printer(Printer_struct*) override {}
    int open(int port) override
    {
        openedPort = port;
        return 0;
    }
    bool isConnected() override { return true; }
    QString getDeviceAddress() override { return QString(); }
    // Replies are joined into one byte stream without frame borders, so a caller that reads too
    // much eats into the next frame.
    void reply(std::vector<uint8_t> bytes) { replies.insert(replies.end(), bytes.begin(), bytes.end()); }
};

class OneChannel : public DeviceIOManager {
public:
    ScriptedChannel channel;
    DeviceIO* getDevice(Printer_struct*) override { return &channel; }
};

std::vector<uint8_t> status(int code, int feeder = 0) { return {'s', uint8_t(code), uint8_t(feeder), 0, 0, 0, 0, 0}; }
// Header of a front-side block with the length low byte first: 100000 is 0x186A0 and gives A0 86
// 01 00.
std::vector<uint8_t> dataHeader(uint32_t n)
{
    return {'d', 0, 0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
}

// The manager is declared before the API that is built on its address. Waits are recorded instead
// of slept, and the channel is already open when a test body starts.
struct ApiRig {
    OneChannel manager;
    ScannerApi api{&manager};
    std::vector<int> waits;
    Printer_struct printer;
    ApiRig()
    {
        api.setSleeper([this](int ms) { waits.push_back(ms); });
        EXPECT_EQ(api.open(&printer), 0);
    }
    ScriptedChannel& ch() { return manager.channel; }
};

TEST(ScannerApiExchanges, LockRetriesWhileWarmingUpWithItsWaits)
{
    // Only status 3 is tried again; other codes are returned after one frame. The endless case
    // queues 12 replies but expects 10 frames, so the limit ends it and not an empty script. The
    // wait also follows the tenth, last try.
    struct Case {
        const char* name;
        std::vector<int> statuses;
        int result;
        size_t frames;
        std::vector<int> waits;
    } cases[] = {
        {"ready", {0}, 0, 1, {}},
        {"two warm-ups", {3, 3, 0}, 0, 3, {1000, 1000}},
        {"busy", {2}, 2, 1, {}},
        {"warming up for ever", std::vector<int>(12, 3), 3, 10, std::vector<int>(10, 1000)},
        {"other status", {5}, 5, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApiRig rig;
        for (int s : c.statuses) rig.ch().reply(status(s));
        EXPECT_EQ(rig.api.lock(), c.result);
        EXPECT_EQ(rig.ch().writes.size(), c.frames);
        EXPECT_EQ(rig.ch().writes[0], (std::vector<uint8_t>{'S', 'l', 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(rig.waits, c.waits);
    }
}

TEST(ScannerApiExchanges, FeederStateRetriesOnAnythingButAStatusFrame)
{
    {
        ApiRig rig;
        // A data header is a valid frame but carries no feeder state, so each one costs a try and
        // a wait until the result is 100.
        for (int i = 0; i < 10; ++i) rig.ch().reply(dataHeader(0));
        EXPECT_EQ(rig.api.get_ADF_status(), 100);
        EXPECT_EQ(rig.ch().writes.size(), 10u);
        EXPECT_EQ(rig.waits, std::vector<int>(10, 1000));
    }
    {
        ApiRig rig;
        rig.ch().reply(dataHeader(0));
        // The result is the feeder byte, 14, and not the status byte, which is 0 here.
        rig.ch().reply(status(0, 14));
        EXPECT_EQ(rig.api.get_ADF_status(), 14) << "cover open is handed on";
        EXPECT_EQ(rig.waits, std::vector<int>{1000});
    }
}

TEST(ScannerApiExchanges, UnlockWaitsAfterItsReplyAndSetWaitsAreSettable)
{
    ApiRig rig;
    // The first value is the wait between lock tries, the second the wait after an unlock.
    rig.api.setWaits(7, 3);
    rig.ch().reply(status(0));
    EXPECT_EQ(rig.api.unlock(), 0);
    EXPECT_EQ(rig.waits, std::vector<int>{3});
    rig.ch().reply(status(3));
    rig.ch().reply(status(0));
    EXPECT_EQ(rig.api.lock(), 0);
    // The list keeps growing over the rig's life: 3 from the unlock, then 7 for the one warm-up.
    // The lock that succeeded adds no wait.
    EXPECT_EQ(rig.waits, (std::vector<int>{3, 7}));
}

TEST(ScannerApiExchanges, FramesAreReadWholeAcrossShortReads)
{
    ApiRig rig;
    // Each 8-byte header now takes eight reads, and the 5 data bytes take five.
    rig.ch().piece = 1;
    rig.ch().reply(dataHeader(5));
    rig.ch().reply({1, 2, 3, 4, 5});
    rig.ch().reply(status(0, 1));
    ScanStatus s;
    ASSERT_EQ(rig.api.get_scan_status(&s), 0);
    EXPECT_EQ(s.type, kScanDataFrame);
    EXPECT_EQ(s.length, 5u);
    unsigned char buf[5];
    EXPECT_EQ(rig.api.get_scan_data(buf, 5), 5);
    EXPECT_EQ(buf[4], 5);
    // Succeeds only if the data read stopped after exactly 5 bytes and left the next frame whole.
    ASSERT_EQ(rig.api.get_scan_status(&s), 0);
    EXPECT_EQ(s.type, kScanStatusFrame);
    EXPECT_EQ(s.feederState, 1);
}

TEST(ScannerApiExchanges, AnUnknownFrameIsNoStatus)
{
    ApiRig rig;
    rig.ch().reply({'x', 0, 0, 0, 0, 0, 0, 0});
    ScanStatus s;
    EXPECT_EQ(rig.api.get_scan_status(&s), ScannerApi::kUnknownFrame);
    rig.ch().reply({'q', 0, 0, 0, 0, 0, 0, 0});
    // The same kind of frame gives a different code here: this call reports 100 instead of the
    // unknown-frame value.
    EXPECT_EQ(rig.api.get_cmd_status(), 100);
}

TEST(ScannerApiExchanges, AbortDrainsTheBlockStillComingInPieces)
{
    ApiRig rig;
    rig.ch().reply(dataHeader(100000));
    rig.ch().reply(std::vector<uint8_t>(100000, 0xAB));
    rig.ch().reply(status(0));
    EXPECT_EQ(rig.api.abort(), 0);
    EXPECT_EQ(rig.ch().writes.back(), (std::vector<uint8_t>{'S', 'a', 0, 0, 0, 0, 0, 0}));
    // Reads of 8 bytes are frame headers and are left out. The block is then fetched in steps of
    // at most 32768 bytes: three full ones and a rest of 1696.
    std::vector<int> blockReads;
    for (int n : rig.ch().readSizes)
        if (n != 8) blockReads.push_back(n);
    EXPECT_EQ(blockReads, (std::vector<int>{32768, 32768, 32768, 100000 - 3 * 32768}));
    // The status frame behind the block was read too, so nothing stays behind to be taken for the
    // answer to a later command.
    EXPECT_TRUE(rig.ch().replies.empty());
}

TEST(ScannerApiExchanges, SetParametersIsOneWriteOfTheFrameAndBlock)
{
    ApiRig rig;
    ScanSettings r = request(0, 1, 2, 0);
    rig.ch().reply(status(0));
    EXPECT_EQ(rig.api.set_parameters(&r), 0);
    ASSERT_EQ(rig.ch().writes.size(), 1u);
    // The 8-byte command frame and the 160-byte block, in the same write.
    ASSERT_EQ(rig.ch().writes[0].size(), 168u);
    EXPECT_EQ(rig.ch().writes[0][1], 'i');
    // Skips the command frame, after which the offsets are those of the block itself.
    EXPECT_EQ(u32(rig.ch().writes[0].data() + 8, 104), 2480u);
    EXPECT_EQ(rig.ch().openedPort, 53010);
}

}  // namespace
