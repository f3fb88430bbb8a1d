/*
 * Turns a command and sub-command into request bytes, and judges the bytes that come back. A fixed
 * table gives each known pair its direction and data length; build_request derives from it how
 * much to send and how much to read back, and check_reply compares a finished read with that
 * expected size. The version parser stands apart and works on a block of text. Nothing here keeps
 * state between calls.
 */
#include "device/zshell_frame.h"

#include <algorithm>
#include <cstring>

namespace zshell {

namespace {

struct FormatRow {
    int command;
    int sub;  // -1: any sub-command
    int direction;
    int size;
};

constexpr int G = kDirectionGet;
constexpr int S = kDirectionSet;

// Sizes count the data block only, without the 11-byte header. The first matching row wins, so a
// row with sub -1 would hide later rows of the same command.
constexpr FormatRow kFormats[] = {
    {0, -1, S, 64}, {1, -1, S, 64}, {2, -1, S, 64},
    {256, -1, S, 64}, {257, -1, S, 64}, {258, -1, S, 64}, {259, -1, S, 64}, {260, -1, S, 64},
    {264, -1, S, 64},
    {261, 0, G, 128}, {261, 1, S, 128}, {261, 2, G, 360}, {261, 3, S, 360},
    {262, 0, G, 180}, {262, 1, S, 180}, {262, 7, G, 340}, {262, 8, G, 1}, {262, 9, G, 1},
    {262, 10, G, 232}, {262, 11, S, 264}, {262, 16, G, 180}, {262, 17, S, 180},
    {262, 32, G, 128}, {262, 33, S, 128}, {262, 34, G, 360}, {262, 35, S, 360},
    {262, 36, G, 256}, {262, 37, S, 288}, {262, 38, G, 256}, {262, 39, S, 288},
    {262, 255, S, 180},
    {263, 0, G, 1}, {263, 1, S, 1}, {263, 2, G, 16}, {263, 3, S, 16},
    {263, 4, G, 480}, {263, 5, G, 480}, {263, 6, S, 32}, {263, 7, G, 32}, {263, 8, S, 32},
    {263, 11, S, 1}, {263, 12, S, 1}, {263, 13, S, 0}, {263, 14, G, 1}, {263, 15, S, 1},
    {263, 16, G, 64}, {263, 17, G, 1}, {263, 18, S, 1}, {263, 25, S, 1}, {263, 26, S, 1},
    {263, 28, S, 0}, {263, 40, G, 16}, {263, 44, S, 0}, {263, 48, S, 1}, {263, 66, G, 28},
    {263, 69, G, 40}, {263, 209, G, 2}, {263, 210, S, 480}, {263, 212, S, 0},
    {265, 0, G, 128}, {265, 1, S, 128},
};

void put_le16(char* p, int v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

int cmd_format_lookup(int command, int sub, int* direction, int* size)
{
    for (const FormatRow& row : kFormats) {
        if (row.command != command || (row.sub != -1 && row.sub != sub))
            continue;
        if (direction)
            *direction = row.direction;
        if (size)
            *size = row.size;
        return 0;
    }
    return -1;
}

// Example: 262/1 has a table size of 180. Given 180 bytes it yields a 191-byte frame with 183 in
// the length field and expects an 11-byte reply. The get 262/0 yields a bare 11-byte frame and
// expects 191 bytes. *out is written only on success.
int build_request(int command, int sub, const void* data, int size, Request* out)
{
    int direction = 0, tableSize = 0;
    if (cmd_format_lookup(command, sub, &direction, &tableSize) != 0)
        return -6;
    if (size < 0)
        return -1;
    // The Wi-Fi settings have an alias that goes out as the ordinary setter.
    int wireSub = (command == 262 && sub == 255) ? 1 : sub;
    int dataLength = std::max(tableSize, size);
    // Applies to a get too: its request is short, but its reply is a frame of this full size.
    if (dataLength + kHeaderSize > kMaxFrameSize)
        return -1;

    bool sendsData = direction == kDirectionSet || (command == kApListCommand && wireSub == kApListSub);
    int bytesSent = sendsData ? dataLength : 0;

    // Built at full length even for a get, so the copy below has room; the resize then cuts off
    // what is not sent. On a set, table bytes the caller did not supply keep the filler.
    std::vector<char> frame(static_cast<size_t>(dataLength + kHeaderSize), static_cast<char>(kFiller));
    frame[0] = static_cast<char>(kMagic & 0xFF);
    frame[1] = static_cast<char>((kMagic >> 8) & 0xFF);
    frame[2] = static_cast<char>((kMagic >> 16) & 0xFF);
    frame[3] = static_cast<char>((kMagic >> 24) & 0xFF);
    put_le16(&frame[4], command);
    // The length field counts what follows it: the type, fixed and sub-command bytes, then the
    // data.
    put_le16(&frame[6], bytesSent + 3);
    frame[8] = static_cast<char>(kRequestType);
    frame[9] = static_cast<char>(kFixedByte);
    frame[10] = static_cast<char>(wireSub);
    if (data && size > 0)
        std::memcpy(frame.data() + kHeaderSize, data, static_cast<size_t>(size));
    frame.resize(static_cast<size_t>(bytesSent + kHeaderSize));

    out->frame = std::move(frame);
    out->command = command;
    out->sub = wireSub;
    out->direction = direction;
    out->dataLength = dataLength;
    out->replySize = direction == kDirectionSet ? kHeaderSize : dataLength + kHeaderSize;
    return 0;
}

bool has_magic(const char* bytes, int size)
{
    if (!bytes || size < 4)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    uint32_t m = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return m == kMagic;
}

ReplyKind check_reply(const char* reply, int got, int replySize, uint8_t requestSub, int* result)
{
    const auto* b = reinterpret_cast<const unsigned char*>(reply);
    if (got == replySize && replySize >= kHeaderSize && has_magic(reply, got)) {
        // Accepted whatever the status is, so the caller must look at result as well as the kind.
        // Byte 10 holds the status here, so there is no echo to compare.
        if (b[8] == kStatusReplyType) {
            *result = b[10];
            return ReplyKind::Accepted;
        }
        if (b[8] == kDataReplyType && b[10] == requestSub) {
            *result = 0;
            return ReplyKind::Accepted;
        }
    }
    *result = -1;
    if (got == replySize)
        return ReplyKind::Spoiled;
    if (got == 8 && b[0] == 0x1C && b[1] == 0x2D && b[2] == 0x00 && b[3] != 0)
        return ReplyKind::Busy;
    return ReplyKind::Invalid;
}

bool parse_version(const char* block, int size, int version[3])
{
    if (!block || size < 1 || block[0] != 'V')
        return false;
    int at = 1;
    for (int part = 0; part < 3; ++part) {
        if (at >= size || block[at] < '0' || block[at] > '9')
            break;
        long value = 0;
        while (at < size && block[at] >= '0' && block[at] <= '9') {
            // Once the value has nine digits, further ones are skipped, which keeps it within an
            // int.
            if (value < 100000000)
                value = value * 10 + (block[at] - '0');
            ++at;
        }
        version[part] = static_cast<int>(value);
        if (at >= size || block[at] != '.')
            break;
        ++at;
    }
    return true;
}

}  // namespace zshell
