#pragma once
// The framing between a module and its host: each message is a u32 little-endian length
// followed by one encoded value. Values are tagged:
//   'n' null | 'f'/'t' false/true | 'i' i64 | 'r' f64 | 's' u32 n + n bytes UTF-8 |
//   'd' u32 n + n bytes | 'a' u32 count + values | 'D' u32 count + (u32 n + key + value)*
// All integers little-endian. Pure functions over bytes; the socket stays outside.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfvalue.h"

namespace icdwire {

constexpr uint32_t kMaxMessage = 512u << 20;  // refused above this size
constexpr int kMaxDepth = 64;

void encodeValue(const CFValue& v, std::vector<uint8_t>& out);
// A whole frame: length prefix and value.
std::vector<uint8_t> encodeFrame(const CFValue& v);
// Decodes one value that fills [data, data+size) exactly; false on any malformed input.
bool decodeValue(const uint8_t* data, size_t size, CFValue* out);

// Blocking helpers over a stream socket; false on EOF or error.
bool writeFrame(int fd, const CFValue& v);
bool readFrame(int fd, CFValue* out);

}  // namespace icdwire
