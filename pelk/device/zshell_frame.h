#pragma once
// The command protocol's frames as plain bytes: the command table, request
// building, reply checks and the version text. No I/O here; ZShell moves
// the bytes over a channel.
#include <cstdint>
#include <vector>

namespace zshell {

constexpr uint32_t kMagic = 0x1A2B3C4D;
constexpr int kHeaderSize = 11;
constexpr int kMaxFrameSize = 512;
constexpr uint8_t kRequestType = 0x13;
constexpr uint8_t kStatusReplyType = 0x0D;
constexpr uint8_t kDataReplyType = 0x13;
constexpr uint8_t kFixedByte = 0x01;
constexpr uint8_t kFiller = 0xFE;

constexpr int kDirectionGet = 0;
constexpr int kDirectionSet = 1;

// Access-point list: the one get that also sends its data block.
constexpr int kApListCommand = 262;
constexpr int kApListSub = 7;

// Direction and data length of a (command, sub-command); 0, or -1 when the
// pair is not in the table. Either pointer may be null.
int cmd_format_lookup(int command, int sub, int* direction, int* size);

struct Request {
    std::vector<char> frame;  // the bytes to write
    int command = 0;
    int sub = 0;              // as sent (262/255 goes out as 262/1)
    int direction = kDirectionGet;
    int dataLength = 0;       // the data block: the table's length or the caller's, whichever is larger
    int replySize = 0;        // bytes to read back
};

// Builds the request for zshell_cmd: 0; -6 for a pair outside the table;
// -1 for a negative size or a frame (either way) over 512 bytes.
int build_request(int command, int sub, const void* data, int size, Request* out);

enum class ReplyKind {
    Accepted,  // result holds the reply's byte 10 (status) or 0 (data with the right echo)
    Busy,      // the device's 8-byte "busy" answer
    Spoiled,   // the right length, but wrong magic, type or echo
    Invalid,   // any other length
};

// Judges one read of `got` bytes against what the request expects.
ReplyKind check_reply(const char* reply, int got, int replySize, uint8_t requestSub, int* result);

bool has_magic(const char* bytes, int size);

// "V<major>.<minor>.<patch>" within a block of `size` bytes (no NUL needed):
// each number only when its piece is there; the others stay as they are.
// False when the block does not begin with "V".
bool parse_version(const char* block, int size, int version[3]);

}  // namespace zshell
