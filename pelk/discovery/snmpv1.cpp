/*
 * Encodes SNMP v1 Get and GetNext requests as BER and decodes the GetResponse messages that answer
 * them. The builders all lead to buildRequest, which fills the caller's buffer through
 * ReverseWriter and turns the bytes round once at the end. SNMPResponseType and SNMPResponseData
 * share walkToBinding, which starts from the first byte for each index, so they can be called in
 * any order. Element limits come from readElement, which holds each one inside the data around it.
 * The print functions write through TextOut, which cuts at the buffer's size.
 */
#include "discovery/snmpv1.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The message is written back to front, so every length is known when it is
// written; a final reversal puts it in order. Each element goes in as reversed
// content, then its length bytes least significant first, then its tag.
class ReverseWriter {
public:
    ReverseWriter(unsigned char* buf, int cap) : buf_(buf), cap_(cap < 0 ? 0 : cap) {}
    // Past the capacity nothing is written and pos_ stands still, so lengths taken afterwards are
    // wrong; buildRequest must ask overflow() before it uses the result.
    void put(unsigned char b) {
        if (pos_ >= cap_) {
            overflow_ = true;
            return;
        }
        buf_[pos_++] = b;
    }
    int pos() const { return pos_; }
    bool overflow() const { return overflow_; }
    // Reversed long form: 300 (0x12C) goes in as 2C, 01, 82 and reads 82 01 2C after finish().
    // Below 128 the length is its own single byte.
    void length(int n) {
        if (n < 0x80) {
            put(static_cast<unsigned char>(n));
            return;
        }
        int count = 0;
        for (unsigned v = static_cast<unsigned>(n); v; v >>= 8) {
            put(static_cast<unsigned char>(v & 0xFF));
            ++count;
        }
        put(static_cast<unsigned char>(0x80 | count));
    }
    // Closes a constructed element that began at `start`.
    void close(int start, unsigned char tag) {
        // Content is written before its header, so the distance from start is already the full
        // content length.
        length(pos_ - start);
        put(tag);
    }
    void integer(int value) {
        int start = pos_;
        // Fewest two's-complement bytes that keep the sign, least significant first.
        unsigned char bytes[8];
        int n = 0;
        int64_t v = value;
        // Stops once the rest is pure sign and the last byte shows that sign. 128 gives 80, whose
        // top bit would mean negative, so a 00 follows; -1 stops after a single FF.
        do {
            bytes[n++] = static_cast<unsigned char>(v & 0xFF);
            v >>= 8;
        } while (!((v == 0 && !(bytes[n - 1] & 0x80)) || (v == -1 && (bytes[n - 1] & 0x80))));
        for (int i = 0; i < n; ++i) put(bytes[i]);
        close(start, 0x02);
    }
    void octets(const char* s, size_t n) {
        int start = pos_;
        // Counts down to 1 and reads s[i - 1], because an unsigned i can never fall below 0. With
        // n = 0 the element is 04 00.
        for (size_t i = n; i > 0; --i) put(static_cast<unsigned char>(s[i - 1]));
        close(start, 0x04);
    }
    // Called once, after the outermost close(); a second call would turn the message back.
    void finish() {
        for (int i = 0, j = pos_ - 1; i < j; ++i, --j) {
            unsigned char t = buf_[i];
            buf_[i] = buf_[j];
            buf_[j] = t;
        }
    }

private:
    unsigned char* buf_;
    int cap_;
    int pos_ = 0;
    bool overflow_ = false;
};

// Dotted text to sub-identifiers: arcs up to 32 bits, at least two, first arc
// 0..2 (second below 40 unless the first is 2). Empty on malformed text.
std::vector<uint64_t> parseOidText(const char* text) {
    std::vector<uint64_t> arcs;
    if (!text || !*text) return {};
    uint64_t cur = 0;
    // Tells an empty arc, as in "1..3" or "1.3.", from a real 0.
    bool haveDigit = false;
    for (const char* p = text;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            cur = cur * 10 + static_cast<uint64_t>(c - '0');
            // Checked at each digit, so cur is at most 32 bits wide before the next multiplication
            // and cannot overflow.
            if (cur > 0xFFFFFFFFull) return {};
            haveDigit = true;
        } else if (c == '.' || c == '\0') {
            if (!haveDigit) {
                // A leading dot (".1.3.6") is common in SNMP tools; allow it.
                if (c == '.' && p == text) continue;
                return {};
            }
            arcs.push_back(cur);
            cur = 0;
            haveDigit = false;
            if (c == '\0') break;
        } else {
            return {};
        }
    }
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) return {};
    std::vector<uint64_t> subs;
    // 1.3 becomes 43 (2B); 2.999 becomes 1079, which takes the two bytes 88 37.
    subs.push_back(arcs[0] * 40 + arcs[1]);  // may need several base-128 groups
    subs.insert(subs.end(), arcs.begin() + 2, arcs.end());
    return subs;
}

// Writes an OBJECT IDENTIFIER element (reversed). False on malformed text.
bool writeOid(ReverseWriter& w, const char* text) {
    std::vector<uint64_t> subs = parseOidText(text);
    if (subs.empty()) return false;
    int start = w.pos();
    // Sub-identifiers go last to first and each one's low group first. 2699 = 21 * 128 + 11 is put
    // as 0B, 95 and reads 95 0B in the message.
    for (size_t i = subs.size(); i > 0; --i) {
        uint64_t v = subs[i - 1];
        w.put(static_cast<unsigned char>(v & 0x7F));  // last group: no continuation bit
        for (v >>= 7; v; v >>= 7) w.put(static_cast<unsigned char>(0x80 | (v & 0x7F)));
    }
    w.close(start, 0x06);
    return true;
}

// Writes the fields in reverse message order, from the last binding up to the version. oids must
// end with a null pointer; an empty list still gives a request, with no bindings. After a return
// of 0, buf may hold leftover bytes.
int buildRequest(unsigned char* buf, int bufSize, char** oids, int requestId,
                 const char* community, unsigned char pduTag) {
    if (!buf || !oids || bufSize <= 0) return 0;
    int count = 0;
    while (oids[count]) ++count;
    ReverseWriter w(buf, bufSize);
    int bindingsStart = w.pos();
    for (int i = count; i > 0; --i) {
        int bindStart = w.pos();
        w.put(0x00);  // NULL value, reversed: 05 00
        w.put(0x05);
        if (!writeOid(w, oids[i - 1])) return 0;
        w.close(bindStart, 0x30);
    }
    w.close(bindingsStart, 0x30);
    w.integer(0);  // error-index
    w.integer(0);  // error-status
    w.integer(requestId);
    // Start 0 is right here and for the outer SEQUENCE, because all bytes written so far belong
    // inside.
    w.close(0, pduTag);
    const char* comm = community ? community : "public";
    w.octets(comm, std::strlen(comm));
    w.integer(0);  // version: SNMP v1
    w.close(0, 0x30);
    if (w.overflow()) return 0;
    w.finish();
    return w.pos();
}

// ---- Reading ----

struct Element {
    unsigned tag = 0;
    // Points into the caller's message and is valid only as long as that buffer.
    const unsigned char* content = nullptr;
    int length = 0;
};

// Reads one element at *pos; never looks at bytes at or past end.
bool readElement(const unsigned char*& pos, const unsigned char* end, Element& e) {
    // On success pos stands behind the element. On failure it may already have moved, so the
    // caller has to give up instead of trying again from there.
    if (pos >= end) return false;
    unsigned tag = *pos++;
    if ((tag & 0x1F) == 0x1F) {
        // High tag number: base 128 after the first byte, class bits dropped.
        tag = 0;
        int groups = 0;
        for (;;) {
            if (pos >= end || ++groups > 4) return false;
            unsigned char b = *pos++;
            tag = (tag << 7) | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
    }
    if (pos >= end) return false;
    unsigned char first = *pos++;
    uint32_t len = 0;
    if (first < 0x80) {
        len = first;
    } else {
        int n = first & 0x7F;
        if (n == 0 || n > 4) return false;  // indefinite form or absurd size
        if (end - pos < n) return false;
        for (int i = 0; i < n; ++i) len = (len << 8) | *pos++;
        // Keeps the length within int, the type Element holds it in.
        if (len > 0x7FFFFFFF) return false;
    }
    // Compared with what is left, so pos + len is never formed beyond the buffer.
    if (static_cast<int64_t>(len) > end - pos) return false;
    e.tag = tag;
    e.content = pos;
    e.length = static_cast<int>(len);
    pos += len;
    return true;
}

bool readTagged(const unsigned char*& pos, const unsigned char* end, unsigned tag, Element& e) {
    return readElement(pos, end, e) && e.tag == tag;
}

bool integerValue(const Element& e, int32_t& out) {
    if (e.length < 1) return false;
    // Starts from the sign: FF 7F gives 0xFFFFFF7F, -129. Of more than four bytes the low 32 bits
    // remain.
    uint32_t v = (e.content[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (int i = 0; i < e.length; ++i) v = (v << 8) | e.content[i];
    out = static_cast<int32_t>(v);
    return true;
}

bool isZeroInteger(const Element& e) {
    int32_t v;
    return e.tag == 0x02 && integerValue(e, v) && v == 0;
}

// Writes dotted text of an OID content into out (cut to size, NUL-terminated).
// Returns the characters written, or -1 when the content is malformed.
int oidToText(const Element& e, char* out, int size) {
    std::string text;
    uint64_t v = 0;
    bool first = true;
    int groups = 0;
    for (int i = 0; i < e.length; ++i) {
        unsigned char b = e.content[i];
        v = (v << 7) | (b & 0x7F);
        // Five groups carry 35 bits, enough for any 32-bit arc; without the limit a long run of
        // continuation bytes would push bits out of v.
        if (++groups > 5 || v > 0xFFFFFFFFull) return -1;
        if (b & 0x80) continue;
        char part[32];
        if (first) {
            // Undoes the 40 * a + b packing: 43 is 1.3, and from 80 up the first arc is 2, so 1079
            // is 2.999.
            unsigned long a = v < 40 ? 0 : v < 80 ? 1 : 2;
            std::snprintf(part, sizeof part, "%lu.%lu", a,
                          static_cast<unsigned long>(v - a * 40));
            first = false;
        } else {
            std::snprintf(part, sizeof part, ".%lu", static_cast<unsigned long>(v));
        }
        text += part;
        v = 0;
        groups = 0;
    }
    if (groups != 0) return -1;  // last group had its continuation bit set
    if (!out || size <= 0) return static_cast<int>(text.size());
    int n = static_cast<int>(text.size()) < size - 1 ? static_cast<int>(text.size()) : size - 1;
    std::memcpy(out, text.data(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

// Walks to the wanted binding; fills the request id, the OID and the value.
bool walkToBinding(const unsigned char* msg, int length, int index, int32_t* requestId,
                   Element& oid, Element& value) {
    if (!msg || length <= 0 || index < 0) return false;
    const unsigned char* pos = msg;
    const unsigned char* end = msg + length;
    Element e;
    if (!readTagged(pos, end, 0x30, e)) return false;
    // Each step inwards narrows pos and end to the element's content, so a child cannot reach past
    // its parent.
    pos = e.content;
    end = e.content + e.length;
    if (!readTagged(pos, end, 0x02, e) || !isZeroInteger(e)) return false;  // v1 only
    if (!readElement(pos, end, e)) return false;                            // community
    if (!readTagged(pos, end, 0xA2, e)) return false;                       // GetResponse
    pos = e.content;
    end = e.content + e.length;
    if (!readTagged(pos, end, 0x02, e)) return false;
    int32_t rid;
    if (!integerValue(e, rid)) return false;
    // Filled before the status is checked, so it can be set although the walk then fails.
    if (requestId) *requestId = rid;
    if (!readTagged(pos, end, 0x02, e) || !isZeroInteger(e)) return false;  // error-status
    if (!readTagged(pos, end, 0x02, e) || !isZeroInteger(e)) return false;  // error-index
    if (!readTagged(pos, end, 0x30, e)) return false;                       // bindings
    pos = e.content;
    end = e.content + e.length;
    for (int i = 0;; ++i) {
        Element binding;
        // Also the normal end of the list: behind the last binding pos equals end, the read fails
        // and the caller sees -1.
        if (!readTagged(pos, end, 0x30, binding)) return false;
        const unsigned char* bpos = binding.content;
        const unsigned char* bend = binding.content + binding.length;
        if (!readTagged(bpos, bend, 0x06, oid)) return false;
        if (!readElement(bpos, bend, value)) return false;
        if (i == index) return true;
    }
}

class TextOut {
public:
    TextOut(char* out, int size) : out_(out), size_(size) {
        if (out_ && size_ > 0) out_[0] = '\0';
    }
    // The implicit this is argument 1, so the format is 2 and its values start at 3.
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int written() const { return pos_; }

private:
    char* out_;
    int size_;
    int pos_ = 0;
};

void TextOut::add(const char* fmt, ...) {
    if (!out_ || pos_ >= size_ - 1) return;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(out_ + pos_, static_cast<size_t>(size_ - pos_), fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the uncut length: with size 10, position 5 and 8 new characters, 13 is
    // brought back to 9, the place of the NUL.
    pos_ = pos_ + n < size_ - 1 ? pos_ + n : size_ - 1;
}

const char* tagName(unsigned tag) {
    switch (tag) {
    case 0x02: return "Integer";
    case 0x04: return "String";
    case 0x05: return "Null";
    case 0x06: return "ObjectID";
    case 0x30: return "Sequence";
    case 0x41: return "Counter";
    case 0x42: return "Gauge";
    case 0x43: return "TimeTicks";
    case 0xA0: return "Get-Request";
    case 0xA1: return "Get-Next-Request";
    case 0xA2: return "Get-Response";
    case 0xA3: return "Set-Request";
    case 0xA4: return "Trap";
    default: return nullptr;
    }
}

// Rows of 16 bytes as hex pairs and as text. A short last row is padded with blanks so that the
// text column stays aligned.
void hexLines(TextOut& t, const unsigned char* b, int n) {
    for (int line = 0; line < n; line += 16) {
        std::string hex, chars;
        char tmp[4];
        for (int i = 0; i < 16; ++i) {
            if (i == 8) {
                hex += "  ";
                chars += ' ';
            } else if (i && i % 2 == 0) {
                hex += ' ';
            }
            if (line + i < n) {
                unsigned char c = b[line + i];
                std::snprintf(tmp, sizeof tmp, "%02X", c);
                hex += tmp;
                chars += (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
            } else {
                hex += "  ";
                chars += ' ';
            }
        }
        t.add("%s  %s\n", hex.c_str(), chars.c_str());
    }
}

void dumpElements(TextOut& t, const unsigned char* pos, const unsigned char* end, int depth) {
    Element e;
    while (pos < end) {
        // Ends this level only; the levels above close their brace and carry on behind the damaged
        // element.
        if (!readElement(pos, end, e)) {
            t.add("%*s<truncated>\n", depth * 2, "");
            return;
        }
        const char* name = tagName(e.tag);
        bool constructed = e.tag == 0x30 || (e.tag >= 0xA0 && e.tag <= 0xA4);
        t.add("%*s", depth * 2, "");
        if (constructed) {
            t.add("%s {\n", name);
            dumpElements(t, e.content, e.content + e.length, depth + 1);
            t.add("%*s}\n", depth * 2, "");
        } else if (e.tag == 0x04) {
            t.add("%s = \"%.*s\"\n", name, e.length, reinterpret_cast<const char*>(e.content));
        } else if (e.tag == 0x02 || (e.tag >= 0x41 && e.tag <= 0x43)) {
            // An empty integer leaves v untouched, so it is printed as 0.
            int32_t v = 0;
            integerValue(e, v);
            t.add("%s (%d) = 0x%02x = %ld\n", name, e.length, static_cast<unsigned>(v),
                  static_cast<long>(v));
        } else if (e.tag == 0x05) {
            t.add("null\n");
        } else if (e.tag == 0x06) {
            char text[256];
            if (oidToText(e, text, sizeof text) < 0) std::strcpy(text, "?");
            t.add("%s = %d %s\n", name, e.length, text);
        } else {
            t.add("0x%x (%d)\n", e.tag, e.length);
            hexLines(t, e.content, e.length);
        }
    }
}

}  // namespace

int SNMPBuildGetRequest(unsigned char* buf, char* oid, int requestId, int bufSize) {
    char* list[2] = {oid, nullptr};
    // A null oid would be read as an empty list and build a request without bindings, so it is
    // refused first.
    return oid ? buildRequest(buf, bufSize, list, requestId, nullptr, 0xA0) : 0;
}

int SNMPBuildGetRequestMulti(unsigned char* buf, char** oids, int requestId, int bufSize) {
    return buildRequest(buf, bufSize, oids, requestId, nullptr, 0xA0);
}

int SNMPBuildGetRequestMultiEx(unsigned char* buf, char** oids, int requestId,
                               const char* community, int bufSize) {
    return buildRequest(buf, bufSize, oids, requestId, community, 0xA0);
}

int SNMPBuildGetNextRequest(unsigned char* buf, char* oid, int requestId, int bufSize) {
    char* list[2] = {oid, nullptr};
    return oid ? buildRequest(buf, bufSize, list, requestId, nullptr, 0xA1) : 0;
}

int SNMPBuildGetNextRequestMulti(unsigned char* buf, char** oids, int requestId, int bufSize) {
    return buildRequest(buf, bufSize, oids, requestId, nullptr, 0xA1);
}

int SNMPResponseType(unsigned char* msg, int length, int index, int* requestId, char* oid,
                     int oidSize) {
    Element oidEl, value;
    int32_t rid = 0;
    if (!walkToBinding(msg, length, index, &rid, oidEl, value)) return -1;
    if (requestId) *requestId = rid;
    // A malformed OID gives an empty text, while the value's type is still returned.
    if (oid && oidSize > 0 && oidToText(oidEl, oid, oidSize) < 0) oid[0] = '\0';
    return static_cast<int>(value.tag);
}

int SNMPResponseData(unsigned char* msg, int length, int index, void* out, int outSize) {
    Element oidEl, value;
    if (!out || outSize <= 0) return -1;
    if (!walkToBinding(msg, length, index, nullptr, oidEl, value)) return -1;
    switch (value.tag) {
    case 0x04: {
        // The copy may hold NUL bytes of its own; the returned count, not strlen, tells its size.
        int n = value.length < outSize - 1 ? value.length : outSize - 1;
        std::memcpy(out, value.content, static_cast<size_t>(n));
        static_cast<char*>(out)[n] = '\0';
        return n;
    }
    case 0x06:
        return oidToText(value, static_cast<char*>(out), outSize);
    case 0x02:
    case 0x41:
    case 0x42:
    case 0x43: {
        int32_t v;
        if (outSize < static_cast<int>(sizeof(int)) || !integerValue(value, v)) return -1;
        int iv = v;
        // Copied bytewise because out may be a char buffer without int alignment.
        std::memcpy(out, &iv, sizeof iv);
        return iv;
    }
    default:
        return -1;
    }
}

int SNMPPrintPacket(char* text, unsigned char* msg, int length, int textSize) {
    TextOut t(text, textSize);
    if (msg && length > 0) dumpElements(t, msg, msg + length, 0);
    return t.written();
}

int SNMPPrintBuffer(char* text, unsigned char* bytes, int length, int textSize) {
    TextOut t(text, textSize);
    if (bytes && length > 0) hexLines(t, bytes, length);
    return t.written();
}
