#pragma once
// What the simulated device knows of each (command, sub-command): whether it
// is a read or a write, how many data bytes travel, and where an access code
// must stand. Kept apart from the client's own table on purpose, so that a
// wrong entry on either side shows up as a failed exchange.
#include <cstdint>
#include <optional>

namespace devsim {

enum class OpKind {
    Get,          // header only in, data block out
    GetWithData,  // data block in and out (the access-point list)
    Set,          // data block in, status reply out
};

enum class CodeForm {
    None,   // no access code
    User,   // a major-2 device wants the code the panel keeps behind the payload
    Admin,  // every device wants the administrator code behind the payload
};

struct OpInfo {
    OpKind kind = OpKind::Set;
    int dataLength = 0;   // bytes of the data block on the wire (sets: at least this)
    CodeForm code = CodeForm::None;
    int payloadLength = 0;  // where the access code starts in the block, for User/Admin
    int getSub = -1;        // for a set: the sub-command that reads the value back
};

// Empty for a pair the device does not know.
std::optional<OpInfo> lookup_op(int command, int sub);

// Access-code field width behind the payload.
constexpr int kAccessCodeField = 32;

}  // namespace devsim
