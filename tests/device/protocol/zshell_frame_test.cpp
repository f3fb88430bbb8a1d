// The frame code on its own: requests byte for byte, reply judgement and the
// version text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/zshell_frame.h"

namespace {

// The frame holds plain char, which may be signed: 0xFE could then read as -2. Converting to
// uint8_t makes the bytes comparable with literals and usable in shifts.
std::vector<uint8_t> bytes_of(const std::vector<char>& v)
{
    return std::vector<uint8_t>(v.begin(), v.end());
}

// Turns pairs of hex digits into bytes, with single spaces allowed between groups. At a space the
// index steps back one and the loop adds two, a net step of one: in "4D3C2B1A 0701" the space at 8
// leads to 9, where the next pair starts.
std::vector<uint8_t> hex(const std::string& s)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        if (s[i] == ' ') {
            --i;
            continue;
        }
        out.push_back(uint8_t(std::stoul(s.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Both numbers are little-endian: 07 01 is 0x0107 = 263, and the length field counts what follows
// it, so an 11-byte header alone gives 3 and one data byte gives 4. The get sends no data and
// expects 11 + 1 bytes back; the set sends its byte and expects a bare 11-byte status.
TEST(RequestFrame, sleepTimeReadAndWriteGoOutByteForByte)
{
    zshell::Request read;
    ASSERT_EQ(zshell::build_request(263, 0, nullptr, 1, &read), 0);
    EXPECT_EQ(bytes_of(read.frame), hex("4D3C2B1A 0701 0300 13 01 00"));
    EXPECT_EQ(read.replySize, 12);

    uint8_t thirty = 30;
    zshell::Request write;
    ASSERT_EQ(zshell::build_request(263, 1, &thirty, 1, &write), 0);
    EXPECT_EQ(bytes_of(write.frame), hex("4D3C2B1A 0701 0400 13 01 01 1E"));
    EXPECT_EQ(write.replySize, 11);
}

// With h = 11 header bytes, a set's frame is h plus the larger of the two block sizes, and the
// length field is the frame size less 8. For 262/17 the table asks for 180 bytes and the caller
// gives 104, so the frame is 191, the field 183, and 76 bytes are filler.
TEST(RequestFrame, dataBlockIsTheLargerOfTableAndCallerWithFillerWhereTheCallerGaveNothing)
{
    struct Case {
        const char* what;
        int command, sub, size;
        int frameSize;    // bytes written
        int lengthField;
        int replySize;
        // Differs from sub in the alias row only, where 255 is looked up in the table but 1 is
        // sent.
        int wireSub;
    };
    const Case cases[] = {
        {"a caller's block longer than the table's", 263, 1, 33, 44, 36, 11, 1},
        {"a get sends its header only", 262, 16, 104, 11, 3, 191, 16},
        {"a set shorter than the table is filled up", 262, 17, 104, 191, 183, 11, 17},
        {"the access-point list is a get that sends its block", 262, 7, 340, 351, 343, 351, 7},
        {"the Wi-Fi alias goes out as the ordinary setter", 262, 255, 180, 191, 183, 11, 1},
        {"a set without data is a bare header", 263, 28, 0, 11, 3, 11, 28},
        {"commands taking any sub-command", 257, 9, 0, 75, 67, 11, 9},
        {"the largest block that fits a frame", 263, 3, 501, 512, 504, 11, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with a value other than the 0xFE filler, so that the loop below can see exactly
        // where the caller's data ends.
        std::vector<uint8_t> data(size_t(c.size), 0x11);
        zshell::Request r;
        ASSERT_EQ(zshell::build_request(c.command, c.sub, data.data(), c.size, &r), 0);
        ASSERT_EQ(int(r.frame.size()), c.frameSize);
        auto b = bytes_of(r.frame);
        EXPECT_EQ(b[6] | (b[7] << 8), c.lengthField);
        EXPECT_EQ(b[10], c.wireSub);
        EXPECT_EQ(r.replySize, c.replySize);
        // For 262/17 the caller's bytes run from 11 to 114 and the filler from 115 to 190. For a
        // bare header the loop has nothing to check.
        for (int i = 11; i < c.frameSize; ++i)
            ASSERT_EQ(b[size_t(i)], i < 11 + c.size ? 0x11 : 0xFE) << "byte " << i;
    }
}

// The two codes keep apart a pair that the table lacks (-6) and a size that cannot be used (-1).
// In either case the request must be left without a frame, so that a caller cannot send half of
// one.
TEST(RequestFrame, refusedWithoutAFrameOutsideTheTableOrPastTheFrameLimit)
{
    std::vector<uint8_t> big(600, 0);
    struct Case {
        const char* what;
        int command, sub, size, result;
    };
    const Case cases[] = {
        {"sub-command missing from the table", 261, 4, 0, -6},
        {"unknown command", 300, 0, 0, -6},
        {"one byte over 512", 263, 3, 502, -1},
        {"a get whose reply would not fit", 263, 4, 600, -1},
        {"a negative size", 263, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zshell::Request r;
        EXPECT_EQ(zshell::build_request(c.command, c.sub, big.data(), c.size, &r), c.result);
        EXPECT_TRUE(r.frame.empty());
    }
}

// Direction 1 is a set, which carries its data to the device, and 0 a get, which brings it back;
// size is the table's data length. Some groups accept any sub-command, such as 0/77, while others
// refuse a gap in their numbering, such as 263/9.
TEST(CommandTable, directionsFollowTheCommandGroups)
{
    struct Case {
        int command, sub, result, direction, size;
    };
    const Case cases[] = {
        {0, 77, 0, 1, 64},   {260, 3, 0, 1, 64},  {264, 0, 0, 1, 64},  {264, 5, 0, 1, 64},
        {265, 0, 0, 0, 128}, {265, 1, 0, 1, 128}, {265, 2, -1, 0, 0},  {261, 4, -1, 0, 0},
        {262, 2, -1, 0, 0},  {263, 9, -1, 0, 0},  {263, 7, 0, 0, 32},  {262, 11, 0, 1, 264},
        {263, 13, 0, 1, 0},  {3, 0, -1, 0, 0},    {255, 0, -1, 0, 0},  {266, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.sub));
        // Starting values that no row expects, so an output left unwritten on success is noticed.
        // After a refusal they are not examined.
        int direction = -9, size = -9;
        EXPECT_EQ(zshell::cmd_format_lookup(c.command, c.sub, &direction, &size), c.result);
        if (c.result == 0) {
            EXPECT_EQ(direction, c.direction);
            EXPECT_EQ(size, c.size);
        }
    }
}

// The kinds separate what can be cured by reading again. Spoiled has the expected length but the
// wrong magic, type or echo; Invalid has the wrong length; Busy is a short answer with its own
// signature and a nonzero fourth byte. Only an accepted reply gives a result other than -1: the
// status code, or 0 for data.
TEST(ReplyCheck, acceptsStatusAndEchoedDataRepliesOnlyAtTheExpectedLength)
{
    auto frame = [](uint8_t type, uint8_t b10, int dataBytes) {
        std::vector<char> f(size_t(11 + dataBytes), 0);
        // Bytes 4 to 7 and byte 9 are deliberately odd values, so the accepted rows also prove
        // that the check ignores them.
        const uint8_t head[] = {0x4D, 0x3C, 0x2B, 0x1A, 0x99, 0x99, 0x99, 0x99, type, 0x77, b10};
        std::copy(head, head + 11, f.begin());
        return f;
    };
    struct Case {
        const char* what;
        std::vector<char> reply;
        int got, replySize;
        zshell::ReplyKind kind;
        int result;
    };
    std::vector<char> badMagic = frame(0x0D, 0, 0);
    badMagic[3] = 0x1B;
    std::vector<char> busy = {0x1C, 0x2D, 0x00, 0x05, 0, 0, 0, 0};
    std::vector<char> notBusy = {0x1C, 0x2D, 0x00, 0x00, 0, 0, 0, 0};
    const Case cases[] = {
        {"status reply, code 0 (bytes 4-7 and 9 not examined)", frame(0x0D, 0, 0), 11, 11,
         zshell::ReplyKind::Accepted, 0},
        {"status reply with a code", frame(0x0D, 2, 0), 11, 11, zshell::ReplyKind::Accepted, 2},
        {"data reply echoing the sub-command", frame(0x13, 7, 32), 43, 43, zshell::ReplyKind::Accepted, 0},
        {"data reply echoing another sub-command", frame(0x13, 6, 32), 43, 43, zshell::ReplyKind::Spoiled, -1},
        {"wrong magic", badMagic, 11, 11, zshell::ReplyKind::Spoiled, -1},
        {"unknown frame type", frame(0x0E, 7, 0), 11, 11, zshell::ReplyKind::Spoiled, -1},
        {"a status reply where data was expected", frame(0x0D, 0, 0), 11, 43, zshell::ReplyKind::Invalid, -1},
        {"the busy answer", busy, 8, 11, zshell::ReplyKind::Busy, -1},
        {"busy signature with a zero fourth byte", notBusy, 8, 11, zshell::ReplyKind::Invalid, -1},
        {"a failed read", frame(0x0D, 0, 0), -1, 11, zshell::ReplyKind::Invalid, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buf = c.reply;
        // Pads the buffer beyond the longest reply of 43 bytes, so a row with a short or failed
        // read still has memory behind it. What counts as received is the separate got value.
        buf.resize(64, 0);
        int result = 99;
        // The 7 is the sub-command that was asked for, which is why a data reply carrying 6 is
        // judged as spoiled.
        EXPECT_EQ(zshell::check_reply(buf.data(), c.got, c.replySize, 7, &result), c.kind);
        EXPECT_EQ(result, c.result);
    }
}

// Reading goes from left to right and stops at the first piece that is not a number: "V2.x.3"
// gives only the 2, and the 3 behind the gap is not taken. A lone "V" counts as found with no
// numbers, and a fourth number is ignored.
TEST(VersionText, numbersAreReadOnlyWhereTheirPiecesStand)
{
    struct Case {
        std::string bytes;
        int size;  // the block handed over
        bool found;
        int major, minor, patch;
    };
    const Case cases[] = {
        {"V2.1.3", 32, true, 2, 1, 3},
        {"V1.9", 32, true, 1, 9, -1},
        {"V2", 32, true, 2, -1, -1},
        {"V", 32, true, -1, -1, -1},
        {"V10.20.30.40", 32, true, 10, 20, 30},
        {"V2.x.3", 32, true, 2, -1, -1},
        {"2.1.3", 32, false, -1, -1, -1},
        {"", 32, false, -1, -1, -1},
        // A block filled to its end has no NUL: the digit behind it is not read.
        {"V2.1.39", 6, true, 2, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Larger than any size handed over, so that in the last row the 9 really lies behind the
        // 6-byte limit and would turn the patch number into 39 if it were read.
        std::vector<char> block(64, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), block.begin());
        int v[3] = {-1, -1, -1};
        EXPECT_EQ(zshell::parse_version(block.data(), c.size, v), c.found);
        EXPECT_EQ(v[0], c.major);
        EXPECT_EQ(v[1], c.minor);
        EXPECT_EQ(v[2], c.patch);
    }
}

}  // namespace
