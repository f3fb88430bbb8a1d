/*
 * Builds BER elements from the inside out and takes them apart again, on plain byte vectors. The
 * writers return complete byte strings that nest: contents are joined with cat() and wrapped by
 * tlv(), which works out the length. On the reading side root() parses the outer element and
 * children() splits a content into its elements, with offsets that still refer to the original
 * buffer. Tags are single bytes.
 */
#pragma once
// A small BER writer and walker of the tests' own, written from X.690, so the
// codec's messages are checked by something that does not share its code.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ber {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Below 128 the length is one byte. Otherwise the first byte is 0x80 plus the number of length
// bytes, which follow with the highest first: 300 becomes 82 01 2C.
inline Bytes length(size_t n) {
    if (n < 0x80) return {static_cast<uint8_t>(n)};
    Bytes b;
    for (size_t v = n; v; v >>= 8) b.insert(b.begin(), static_cast<uint8_t>(v & 0xFF));
    b.insert(b.begin(), static_cast<uint8_t>(0x80 | b.size()));
    return b;
}

inline Bytes tlv(uint8_t tag, const Bytes& content) {
    return cat({{tag}, length(content.size()), content});
}

inline Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes integer(int64_t v) {
    Bytes b;
    for (;;) {
        b.insert(b.begin(), static_cast<uint8_t>(v & 0xFF));
        int64_t next = v >> 8;
        // Stops once the remaining bits are pure sign and the top bit of the first byte agrees
        // with that sign. So 128 needs a second round and becomes 00 80, since 80 alone would mean
        // -128.
        bool done = (next == 0 && !(b.front() & 0x80)) || (next == -1 && (b.front() & 0x80));
        v = next;
        if (done) break;
    }
    return tlv(0x02, b);
}

// OID content from arcs, X.690 8.19.
inline Bytes oidContent(std::initializer_list<uint64_t> arcs) {
    std::vector<uint64_t> a(arcs);
    // The first two arcs share one number, 40 times the first plus the second, so 1.3 becomes 43.
    // At least two arcs are required.
    std::vector<uint64_t> subs{a[0] * 40 + a[1]};
    subs.insert(subs.end(), a.begin() + 2, a.end());
    Bytes out;
    for (uint64_t s : subs) {
        Bytes g{static_cast<uint8_t>(s & 0x7F)};
        // Seven bits per byte, with the high bit set on all but the last: 311 becomes 82 37.
        for (s >>= 7; s; s >>= 7) g.insert(g.begin(), static_cast<uint8_t>(0x80 | (s & 0x7F)));
        out.insert(out.end(), g.begin(), g.end());
    }
    return out;
}

struct Node {
    uint8_t tag = 0;
    size_t offset = 0;  // of the tag
    Bytes content;
    size_t contentOffset = 0;
};

// Reads one element at off; false when it does not fit.
inline bool read(const Bytes& d, size_t off, Node& n, size_t* next = nullptr) {
    if (off + 2 > d.size()) return false;
    n.tag = d[off];
    n.offset = off;
    size_t p = off + 1;
    size_t len = d[p++];
    if (len & 0x80) {
        size_t k = len & 0x7F;
        // Refuses the indefinite form (k of 0), lengths of more than four bytes, and length bytes
        // that run past the end.
        if (k == 0 || k > 4 || p + k > d.size()) return false;
        len = 0;
        for (size_t i = 0; i < k; ++i) len = (len << 8) | d[p++];
    }
    if (p + len > d.size()) return false;
    n.contentOffset = p;
    n.content.assign(d.begin() + static_cast<long>(p), d.begin() + static_cast<long>(p + len));
    if (next) *next = p + len;
    return true;
}

// The children of a constructed element's content (offsets relative to base).
inline std::vector<Node> children(const Node& parent) {
    std::vector<Node> out;
    size_t off = 0;
    while (off < parent.content.size()) {
        Node n;
        size_t next = 0;
        // A broken element ends the walk, and those read before it are still returned.
        if (!read(parent.content, off, n, &next)) break;
        n.offset += parent.contentOffset;
        n.contentOffset += parent.contentOffset;
        out.push_back(n);
        off = next;
    }
    return out;
}

inline Node root(const Bytes& d) {
    Node n;
    read(d, 0, n);
    return n;
}

inline std::string hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
inline std::string hex(const Bytes& b) { return hex(b.data(), b.size()); }

// Expects pairs without separators; an odd last digit is dropped.
inline Bytes unhex(const std::string& h) {
    Bytes b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

}  // namespace ber
