/*
 * Describes the operation behind a command and sub-command pair: its kind, its data length, the
 * form of code it takes and the sub-command that reads the same data back. lookup_op is the way
 * in. It first answers the commands whose sub-command does not matter, then searches a constant
 * table and has make turn the matching row into an OpInfo. Nothing here changes at run time, so
 * calls do not depend on each other.
 */
#include "devsim_catalogue.h"

namespace devsim {

namespace {

// One operation, found by command and sub together. The braces in kRows follow this field order,
// so a field moved here would shift values in every row.
struct Row {
    int command;
    int sub;
    OpKind kind;
    // Data size in bytes; 0 marks an operation that carries no data, such as 263/13.
    int length;
    CodeForm code;
    // For a Set, the sub-command of the Get under the same command that returns the same data, or
    // -1 if there is none. The two rows have equal lengths: 262/11 names 10, and both are 232
    // bytes. Change them together.
    int getSub;
};

// The device's operations, one row each, listed by function.
constexpr Row kRows[] = {
    // wired network
    {261, 0, OpKind::Get, 128, CodeForm::None, -1},
    {261, 1, OpKind::Set, 128, CodeForm::User, 0},
    {261, 2, OpKind::Get, 360, CodeForm::None, -1},
    {261, 3, OpKind::Set, 360, CodeForm::User, 2},
    // Wi-Fi
    {262, 0, OpKind::Get, 180, CodeForm::None, -1},
    {262, 1, OpKind::Set, 180, CodeForm::User, 0},
    {262, 7, OpKind::GetWithData, 340, CodeForm::None, -1},
    {262, 8, OpKind::Get, 1, CodeForm::None, -1},
    {262, 9, OpKind::Get, 1, CodeForm::None, -1},
    {262, 10, OpKind::Get, 232, CodeForm::None, -1},
    {262, 11, OpKind::Set, 232, CodeForm::Admin, 10},
    {262, 16, OpKind::Get, 180, CodeForm::None, -1},
    {262, 17, OpKind::Set, 180, CodeForm::None, 16},
    {262, 32, OpKind::Get, 128, CodeForm::None, -1},
    {262, 33, OpKind::Set, 128, CodeForm::User, 32},
    {262, 34, OpKind::Get, 360, CodeForm::None, -1},
    {262, 35, OpKind::Set, 360, CodeForm::User, 34},
    {262, 36, OpKind::Get, 256, CodeForm::None, -1},
    {262, 37, OpKind::Set, 256, CodeForm::Admin, 36},
    {262, 38, OpKind::Get, 256, CodeForm::None, -1},
    {262, 39, OpKind::Set, 256, CodeForm::Admin, 38},
    // device settings and maintenance
    {263, 0, OpKind::Get, 1, CodeForm::None, -1},
    {263, 1, OpKind::Set, 1, CodeForm::User, 0},
    {263, 2, OpKind::Get, 16, CodeForm::None, -1},
    {263, 3, OpKind::Set, 16, CodeForm::User, 2},
    {263, 4, OpKind::Get, 480, CodeForm::None, -1},
    {263, 5, OpKind::Get, 480, CodeForm::None, -1},
    {263, 6, OpKind::Set, 32, CodeForm::User, -1},
    {263, 7, OpKind::Get, 32, CodeForm::None, -1},  // protocol version text
    {263, 8, OpKind::Set, 32, CodeForm::None, -1},
    {263, 11, OpKind::Set, 1, CodeForm::User, -1},
    {263, 12, OpKind::Set, 1, CodeForm::None, -1},
    {263, 13, OpKind::Set, 0, CodeForm::None, -1},
    {263, 14, OpKind::Get, 1, CodeForm::None, -1},
    {263, 15, OpKind::Set, 1, CodeForm::None, 14},
    {263, 16, OpKind::Get, 64, CodeForm::None, -1},
    {263, 17, OpKind::Get, 1, CodeForm::None, -1},
    {263, 18, OpKind::Set, 1, CodeForm::None, 17},
    {263, 25, OpKind::Set, 1, CodeForm::User, -1},
    {263, 26, OpKind::Set, 1, CodeForm::User, -1},
    {263, 28, OpKind::Set, 0, CodeForm::None, -1},
    {263, 40, OpKind::Get, 16, CodeForm::None, -1},
    {263, 44, OpKind::Set, 0, CodeForm::None, -1},
    {263, 48, OpKind::Set, 1, CodeForm::None, -1},
    {263, 66, OpKind::Get, 28, CodeForm::None, -1},
    {263, 69, OpKind::Get, 40, CodeForm::None, -1},
    {263, 209, OpKind::Get, 2, CodeForm::None, -1},
    {263, 210, OpKind::Set, 480, CodeForm::None, -1},
    {263, 212, OpKind::Set, 0, CodeForm::None, -1},
    // copy
    {265, 0, OpKind::Get, 128, CodeForm::None, -1},
    {265, 1, OpKind::Set, 128, CodeForm::None, 0},
};

// The row's single length fills both dataLength and payloadLength.
OpInfo make(const Row& r)
{
    OpInfo info;
    info.kind = r.kind;
    info.dataLength = r.length;
    info.code = r.code;
    info.payloadLength = r.length;
    info.getSub = r.getSub;
    return info;
}

}  // namespace

// Returns nothing for a pair it does not know. For example, 262/11 gives a Set of 232 bytes with
// the Admin code and getSub 10, while 263/9 has no row and gives nullopt.
std::optional<OpInfo> lookup_op(int command, int sub)
{
    // Generic commands and the scanner calibration take 64 bytes whatever the sub-command.
    if ((command >= 0 && command <= 2) || (command >= 256 && command <= 260) || command == 264) {
        // The code and getSub fields keep OpInfo's defaults. This branch returns before the table
        // is read, so a row added for one of these commands would have no effect.
        OpInfo info;
        info.kind = OpKind::Set;
        info.dataLength = 64;
        info.payloadLength = 64;
        return info;
    }
    // The first match wins, so a second row with the same command and sub would never be reached.
    for (const Row& r : kRows) {
        if (r.command == command && r.sub == sub)
            return make(r);
    }
    return std::nullopt;
}

}  // namespace devsim
