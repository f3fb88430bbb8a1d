// The driver's protocol client over a scripted byte transport: reply mapping, the
// command exchanges with their waits, the abort drain, the parameter block.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "scan_block.h"
#include "scan_waits.h"
#include "scanner_protocol.h"

namespace {

// What the device answers: each read takes the next item (bytes, or a failure).
struct Reply {
    // A status or data frame holds eight bytes here. Left empty with fail unset, the item stands
    // for payload: the fake read then reports the full count it was asked for.
    std::vector<uint8_t> bytes;
    // Makes the fake read return 0, which the client sees as silence.
    bool fail = false;
};
// Consumed from the front, one item per read, so a test queues answers in the order the client
// will read them. What is left over shows where the client stopped reading.
std::deque<Reply> gReplies;
std::vector<std::vector<uint8_t>> gWrites;
std::vector<size_t> gReadSizes;
std::vector<int> gReadTimeouts;
std::vector<int> gSleeps;
bool gWriteFails = false;

// Byte 0 is the kind, byte 1 the status, byte 2 the feeder state. Passing another kind builds a
// reply that is not a status frame but still carries a feeder state.
Reply status(uint8_t s, uint8_t feeder = 1, char kind = 's') { return {{uint8_t(kind), s, feeder, 0, 0, 0, 0, 0}}; }
// The length sits in bytes 4 to 7, low byte first: 40000 is 0x9C40 and goes out as 40 9C 00 00.
// Byte 1 tells the back side from the front.
Reply data(uint32_t n, bool back = false) {
    return {{'d', uint8_t(back), 0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}};
}
Reply failed() { return {{}, true}; }

class ProtocolTest : public ::testing::Test {
protected:
    // Tests also call this by hand between rounds, so it has to reset all the records and the
    // waits as well as install the fake transport.
    void SetUp() override {
        gReplies.clear();
        gWrites.clear();
        gReadSizes.clear();
        gReadTimeouts.clear();
        gSleeps.clear();
        gWriteFails = false;
        scanWaitsReset();
        // Pauses are recorded instead of slept, which keeps the tests fast and lets them compare
        // the exact durations.
        scanSleepMs = [](int ms) { gSleeps.push_back(ms); };
        ScannerIo& io = scannerIo();
        io.open = [](const ZELMAR_Scanner&) { return true; };
        io.close = [] {};
        io.write = [](const uint8_t* b, size_t n, int) -> size_t {
            // Returns before recording, so commands() lists just the frames that were accepted.
            if (gWriteFails) return 0;
            gWrites.emplace_back(b, b + n);
            return n;
        };
        io.read = [](uint8_t* b, size_t n, int ms) -> size_t {
            // Size and timeout are noted before the outcome is known, so failed reads appear in
            // the records too.
            gReadSizes.push_back(n);
            gReadTimeouts.push_back(ms);
            // An exhausted queue behaves like a silent device, so one read too many fails instead
            // of crashing on front().
            if (gReplies.empty()) return 0;
            Reply r = gReplies.front();
            gReplies.pop_front();
            if (r.fail) return 0;
            // A data read of n bytes: the reply gives the count, the bytes do not matter.
            if (r.bytes.empty()) return n;
            // The copy is bounded by both the caller's buffer and the reply's length.
            std::memcpy(b, r.bytes.data(), std::min(n, r.bytes.size()));
            return n;
        };
    }
    void TearDown() override {
        scannerIoReset();
        scanWaitsReset();
    }
    // The command letter is the second byte of a frame, after the 'S'. The letters in writing
    // order make one string that is easy to compare.
    static std::string commands() {
        std::string s;
        for (const auto& w : gWrites) s += char(w[1]);
        return s;
    }
};

// A feeder state of 15 or 14 decides first, giving 107 or 106 even when the status is 2 or the
// kind is wrong. Next a kind other than status gives 15, and otherwise the status byte is returned
// as it is. No reply at all gives 100.
TEST_F(ProtocolTest, CommandStatusMapsTheFeederStateBeforeTheReplyKind) {
    struct Case {
        Reply reply;
        int want;
    } const cases[] = {
        {status(0, 0x0F), 107}, {status(2, 0x0E), 106}, {status(0, 1), 0},  {status(2, 1), 2},
        {status(3, 0), 3},      {status(0, 1, 'd'), 15}, {status(0, 0x0F, 'd'), 107}, {failed(), 100},
    };
    for (const auto& c : cases) {
        // Assigning replaces the whole queue, so an unread answer cannot leak into the next case.
        gReplies = {c.reply};
        EXPECT_EQ(get_cmd_status(), c.want) << int(c.reply.bytes.empty() ? -1 : c.reply.bytes[1]);
    }
    EXPECT_EQ(gReadTimeouts.front(), 6000);
}

TEST_F(ProtocolTest, LockIsOneTryAndARejectedWriteIsAnIoFailure) {
    gReplies = {status(2)};
    EXPECT_EQ(scanner_lock(), 2);
    EXPECT_EQ(commands(), "l");
    // A bare command is eight bytes: 'S', the letter and six zeros.
    EXPECT_EQ(gWrites[0], (std::vector<uint8_t>{'S', 'l', 0, 0, 0, 0, 0, 0}));
    gReplies = {status(0, 1, 'd')};
    EXPECT_EQ(scanner_lock(), 15);
    gWriteFails = true;
    EXPECT_EQ(scanner_lock(), 100);
}

// Status 2 and silence are tried again, while success and the feeder codes 106 and 107 end the
// loop at once. The pause follows the last failed try as well, hence three pauses for three tries.
TEST_F(ProtocolTest, UnlockTriesThreeTimesWithAPauseAfterEach) {
    struct Case {
        std::vector<Reply> replies;
        int want;
        std::string sent;
        std::vector<int> sleeps;
    };
    const Case cases[] = {
        {{status(2), status(2), status(2)}, 2, "uuu", {50, 50, 50}},
        {{status(2), status(0)}, 0, "uu", {50}},
        {{status(0, 0x0E)}, 106, "u", {}},
        {{status(2), status(0, 0x0F)}, 107, "uu", {50}},
        {{failed(), failed(), failed()}, 100, "uuu", {50, 50, 50}},
    };
    for (const auto& c : cases) {
        // Writes and sleeps pile up across calls, so each row needs fresh records.
        SetUp();
        gReplies.assign(c.replies.begin(), c.replies.end());
        EXPECT_EQ(scanner_unlock(), c.want);
        EXPECT_EQ(commands(), c.sent);
        EXPECT_EQ(gSleeps, c.sleeps);
    }
    SetUp();
    // Set after SetUp, which would put the wait back to its default of 50.
    scanWaits().unlockPause = 7;
    gReplies = {status(2), status(0)};
    EXPECT_EQ(scanner_unlock(), 0);
    EXPECT_EQ(gSleeps, std::vector<int>{7});
}

// Only a status frame with status 0 is believed, and its feeder byte is passed on unchanged.
// Everything else gives 1, so a broken answer can never be taken for an empty feeder.
TEST_F(ProtocolTest, FeederStateReadsAnyFailureAsPaperPresent) {
    struct Case {
        Reply reply;
        int want;
    } const cases[] = {
        {status(0, 0), 0}, {status(0, 1), 1}, {status(0, 14), 14}, {status(0, 15), 15},
        {status(2, 0), 1}, {status(0, 0, 'd'), 1}, {failed(), 1},  // silence
    };
    for (const auto& c : cases) {
        gReplies = {c.reply};
        EXPECT_EQ(scanner_get_adf_status(), c.want);
    }
    EXPECT_EQ(gReadTimeouts.back(), 30000);
    gWriteFails = true;
    EXPECT_EQ(scanner_get_adf_status(), 1);
}

TEST_F(ProtocolTest, AbortDrainsDataInPiecesUntilAStatusFrame) {
    // The two empty items are payload. 40000 bytes are read as 32768 and then 7232, each after the
    // one 8-byte header, and the next header is the status frame that stops the loop.
    gReplies = {data(40000), {}, {}, status(0, 1), status(0, 1)};
    EXPECT_TRUE(scanner_abort());
    EXPECT_EQ(commands(), "a");
    EXPECT_EQ(gReadSizes, (std::vector<size_t>{8, 32768, 7232, 8}));
    for (int t : gReadTimeouts) EXPECT_EQ(t, 8000);
    EXPECT_EQ(gReplies.size(), 1u);  // the status frame ended the drain

    // A zero-length data frame and a failed read end it too; a failed write drains nothing.
    SetUp();
    gReplies = {data(0), status(0)};
    EXPECT_TRUE(scanner_abort());
    EXPECT_EQ(gReplies.size(), 1u);
    SetUp();
    // The result stays true although the payload read fails: it tells whether the abort was
    // written, not how the drain ended.
    gReplies = {data(10), failed(), status(0)};
    EXPECT_TRUE(scanner_abort());
    EXPECT_EQ(gReplies.size(), 1u);
    SetUp();
    gWriteFails = true;
    gReplies = {data(10)};
    EXPECT_FALSE(scanner_abort());
    EXPECT_TRUE(gReadSizes.empty());
}

TEST_F(ProtocolTest, FramesFillOnlyTheirOwnFields) {
    // One frame object is reused for all replies on purpose: values left from an earlier reply
    // show which fields a later one did not touch.
    ScanFrame f;
    gReplies = {data(0x01020304, true)};
    ASSERT_TRUE(scanner_get_scan_status(&f, 123));
    EXPECT_EQ(gReadTimeouts.back(), 123);
    EXPECT_EQ(f.kind, 0u);
    EXPECT_TRUE(f.backSide);
    EXPECT_EQ(f.length, 0x01020304u);
    gReplies = {status(9, 14)};
    ASSERT_TRUE(scanner_get_scan_status(&f, 1));
    EXPECT_EQ(f.kind, 1u);
    EXPECT_EQ(f.status, 9u);
    EXPECT_EQ(f.adfStatus, 14u);
    EXPECT_EQ(f.length, 0x01020304u);
    // An unknown kind still counts as a frame received, but kind and status keep 1 and 9 from the
    // reply before.
    gReplies = {status(0, 0, 'x')};
    ASSERT_TRUE(scanner_get_scan_status(&f, 1));
    EXPECT_EQ(f.kind, 1u);
    EXPECT_EQ(f.status, 9u);
    // The largest length must come through unsigned and without being cut.
    gReplies = {data(0xFFFFFFFFu)};
    ASSERT_TRUE(scanner_get_scan_status(&f, 1));
    EXPECT_EQ(f.length, 0xFFFFFFFFu);
    gReplies = {failed()};
    EXPECT_FALSE(scanner_get_scan_status(&f, 1));
}

TEST_F(ProtocolTest, BlocksForFlatbedAndFeederWithAnInjectedClock) {
    const time_t when = 1767225600 + 13 * 3600 + 45 * 60;  // 2026-01-01 13:45 UTC
    struct Case {
        int32_t source, colorMode;
        uint32_t maxW, maxH, type, bpp;
    } const cases[] = {
        {0, 4, 8503, 11692, 4, 24},
        {0, 2, 8503, 11692, 2, 8},
        {1, 1, 8500, 14000, 2, 8},
        {3, 4, 8500, 14000, 4, 24},
    };
    for (const auto& c : cases) {
        // Position, size and the two resolution pairs get different values, so a swapped field
        // shows up in the checks below.
        const ScanParams p{300, 300, 11, 22, c.colorMode, c.source, 600, 300, 8, 1234, 5678};
        const ScanParameterBlock b = ParameterConvert(p, when);
        ScanBlockFields f;
        size_t bad = 0;
        ASSERT_TRUE(scan_block_read(b.bytes, &f, &bad)) << bad;
        EXPECT_EQ(f.source, uint32_t(c.source));
        EXPECT_FALSE(f.resume);
        EXPECT_TRUE(f.jpeg);  // words at 52 and 136 are 1
        EXPECT_EQ(f.year, 2026);
        EXPECT_EQ(f.month, 1);
        EXPECT_EQ(f.day, 1);
        EXPECT_EQ(f.hour, 13);
        EXPECT_EQ(f.minute, 45);
        EXPECT_EQ(f.maxWidth, c.maxW);
        EXPECT_EQ(f.maxLength, c.maxH);
        EXPECT_EQ(f.imageType, c.type);
        EXPECT_EQ(f.bitsPerPixel, c.bpp);
        EXPECT_EQ(f.xResolution, 600u);  // the scan resolutions, not xRes/yRes
        EXPECT_EQ(f.yResolution, 300u);
        EXPECT_EQ(f.xPosition, 11u);
        EXPECT_EQ(f.yPosition, 22u);
        EXPECT_EQ(f.width, 1234u);
        EXPECT_EQ(f.height, 5678u);
    }
    // Sent in one write behind its frame, then the reply.
    gReplies = {status(0)};
    // Fixes the time for the calls below that pass none.
    scanClock = [] { return time_t(1767225600); };
    const ScanParams p{300, 300, 0, 0, 4, 0, 300, 300, 8, 10, 10};
    EXPECT_EQ(scanner_set_parameters(ParameterConvert(p)), 0);
    ASSERT_EQ(gWrites.size(), 1u);
    // 8 bytes of frame and 160 of block. Offsets into the block are therefore shifted by 8 in the
    // write, as in the check of byte 20 below.
    ASSERT_EQ(gWrites[0].size(), 168u);
    EXPECT_EQ(gWrites[0][1], 'i');
    EXPECT_EQ(gWrites[0][20 + 8], 0x37);  // 8503 = 0x2137
    // Put back by hand, because TearDown does not name the clock and later tests would inherit the
    // fixed one.
    scanClock = [] { return std::time(nullptr); };
    gWriteFails = true;
    EXPECT_EQ(scanner_set_parameters(ParameterConvert(p)), 100);
}

}  // namespace
