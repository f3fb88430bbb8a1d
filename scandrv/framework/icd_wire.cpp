/*
 * Turns CFValue trees into length-prefixed frames and back, and moves whole frames over a blocking
 * stream socket. Writing encodes the full tree into memory first and then sends it; reading takes
 * the four length bytes, then the body, and decodes it through a Reader that checks the remaining
 * bytes before each access. Decoding recurses for arrays and dictionaries, and a failure at any
 * level fails the whole frame. No state is kept between calls, so after a failed transfer the
 * caller must give up the stream, whose position is then unknown.
 */
#include "icd_wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace icdwire {
namespace {

// Shifts rather than copying memory, so the bytes come out little-endian on any machine: 300
// becomes 2C 01 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
    putU32(out, uint32_t(n));
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// A cursor over borrowed bytes. Each method tests left before it moves p, and together they keep p
// + left at the end of the input.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool u32(uint32_t* v) {
        if (left < 4) return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }
    bool u64(uint64_t* v) {
        if (left < 8) return false;
        *v = 0;
        for (int i = 0; i < 8; ++i) *v |= uint64_t(p[i]) << (8 * i);
        p += 8;
        left -= 8;
        return true;
    }
    // Hands back a pointer into the input, not a copy, so it is valid while that buffer lives. On
    // a short body the length is already consumed, which is harmless as the caller abandons the
    // decode.
    bool bytes(const uint8_t** b, uint32_t* n) {
        if (!u32(n) || left < *n) return false;
        *b = p;
        p += *n;
        left -= *n;
        return true;
    }
};

// Consumes one tagged value from r. The depth limit bounds the recursion that nested input can
// cause; the root counts as depth 0. *out is assigned once a value is complete, so a container
// that breaks off halfway leaves it alone.
bool decode(Reader& r, CFValue* out, int depth) {
    if (depth > kMaxDepth || r.left < 1) return false;
    const uint8_t tag = *r.p++;
    --r.left;
    switch (tag) {
    case 'n': *out = CFValue(); return true;
    case 'f': *out = CFValue(false); return true;
    case 't': *out = CFValue(true); return true;
    case 'i': {
        uint64_t v;
        if (!r.u64(&v)) return false;
        *out = CFValue(static_cast<long long>(v));
        return true;
    }
    case 'r': {
        uint64_t v;
        if (!r.u64(&v)) return false;
        double d;
        // Copies the bit pattern, so NaNs and signed zeros arrive as they were sent.
        std::memcpy(&d, &v, 8);
        *out = CFValue(d);
        return true;
    }
    case 's':
    case 'd': {
        const uint8_t* b;
        uint32_t n;
        if (!r.bytes(&b, &n)) return false;
        if (tag == 's') *out = CFValue(std::string(reinterpret_cast<const char*>(b), n));
        else *out = CFValue::data(b, n);
        return true;
    }
    case 'a': {
        uint32_t n;
        if (!r.u32(&n) || n > r.left) return false;  // every element takes a byte at least
        CFValue a = CFValue::array();
        for (uint32_t i = 0; i < n; ++i) {
            CFValue e;
            if (!decode(r, &e, depth + 1)) return false;
            a.append(std::move(e));
        }
        *out = std::move(a);
        return true;
    }
    case 'D': {
        uint32_t n;
        // An entry takes at least 5 bytes: 4 of key length and 1 value tag. With 12 bytes left, at
        // most 2 entries can follow, so a huge count is refused before the loop starts.
        if (!r.u32(&n) || n > r.left / 5) return false;
        CFValue d = CFValue::dictionary();
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* k;
            uint32_t kn;
            if (!r.bytes(&k, &kn)) return false;
            CFValue e;
            if (!decode(r, &e, depth + 1)) return false;
            d.set(std::string(reinterpret_cast<const char*>(k), kn), std::move(e));
        }
        *out = std::move(d);
        return true;
    }
    default: return false;
    }
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n) {
        // send may take part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // EPIPE error here instead of a SIGPIPE that would end the process.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool readAll(int fd, uint8_t* p, size_t n) {
    while (n) {
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        // A return of 0 is end of stream and counts as failure even if some bytes had arrived, so
        // a cut-off frame is not passed on.
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

}  // namespace

// Appends to out, so containers can call it for their children in place. Counts and lengths
// precede the contents, which lets the decoder check them up front.
void encodeValue(const CFValue& v, std::vector<uint8_t>& out) {
    switch (v.type()) {
    case CFValue::Type::Null: out.push_back('n'); break;
    case CFValue::Type::Boolean: out.push_back(v.toBool() ? 't' : 'f'); break;
    case CFValue::Type::Integer:
        out.push_back('i');
        putU64(out, static_cast<uint64_t>(v.toInt()));
        break;
    case CFValue::Type::Real: {
        out.push_back('r');
        double d = v.toReal();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        putU64(out, bits);
        break;
    }
    case CFValue::Type::String:
        out.push_back('s');
        putBytes(out, v.toString().data(), v.toString().size());
        break;
    case CFValue::Type::Data:
        out.push_back('d');
        putBytes(out, v.toData().data(), v.toData().size());
        break;
    case CFValue::Type::Array:
        out.push_back('a');
        putU32(out, uint32_t(v.size()));
        for (const auto& e : v.items()) encodeValue(e, out);
        break;
    case CFValue::Type::Dictionary:
        out.push_back('D');
        putU32(out, uint32_t(v.size()));
        for (const auto& e : v.entries()) {
            putBytes(out, e.first.data(), e.first.size());
            encodeValue(e.second, out);
        }
        break;
    }
}

std::vector<uint8_t> encodeFrame(const CFValue& v) {
    // Reserves the 4 prefix bytes and fills them in once the body length is known. A null value
    // gives 01 00 00 00 6E.
    std::vector<uint8_t> out(4);
    encodeValue(v, out);
    const uint32_t n = uint32_t(out.size() - 4);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(n >> (8 * i));
    return out;
}

bool decodeValue(const uint8_t* data, size_t size, CFValue* out) {
    Reader r{data, size};
    CFValue v;
    // Leftover bytes fail the call as well, so one frame holds exactly one value.
    if (!decode(r, &v, 0) || r.left != 0) return false;
    *out = std::move(v);
    return true;
}

bool writeFrame(int fd, const CFValue& v) {
    const auto frame = encodeFrame(v);
    // Compares the real size rather than the 32-bit prefix, so a body too long for the prefix is
    // refused before anything is sent.
    if (frame.size() - 4 > kMaxMessage) return false;
    return writeAll(fd, frame.data(), frame.size());
}

bool readFrame(int fd, CFValue* out) {
    uint8_t len[4];
    if (!readAll(fd, len, 4)) return false;
    const uint32_t n = uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24;
    // Tested before the buffer is allocated, so a bad prefix cannot demand up to 4 GiB. A length
    // of 0 passes here but fails in decodeValue, as there is no tag to read.
    if (n > kMaxMessage) return false;
    std::vector<uint8_t> buf(n);
    if (!readAll(fd, buf.data(), n)) return false;
    return decodeValue(buf.data(), n, out);
}

}  // namespace icdwire
