/*
 * Turns JSON text into a CFValue tree and back. Parsing is recursive descent over one shared
 * cursor: each routine starts where the last one stopped, and a false return unwinds the whole
 * parse with the first error kept. Writing walks the tree and appends to one string. Data and
 * reals travel as one-key objects, {"$data": ...} and {"$real": ...}, so both directions must
 * agree on those forms.
 */
#include "json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// State of one parse: the text, the cursor i and the first error. The text is held by reference,
// so it must outlive the parser.
struct Parser {
    const std::string& s;
    size_t i = 0;
    std::string err;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }
    // Records what went wrong and the byte offset, and returns false so that callers can write
    // "return fail(...)". An error already noted stays, because the innermost one names the real
    // place.
    bool fail(const char* what) {
        if (err.empty()) err = std::string(what) + " at " + std::to_string(i);
        return false;
    }
    // Matches w at the cursor and moves past it only on success, so a failed try costs nothing. It
    // checks a prefix only: in "trueX" the X is left for the caller to reject.
    bool lit(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (s.compare(i, n, w) != 0) return false;
        i += n;
        return true;
    }
    // Appends code point cp as one to four UTF-8 bytes. For example 0xE9 is below 0x800 and gives
    // 0xC0|3 and 0x80|0x29, the bytes C3 A9.
    static void utf8(std::string& o, unsigned cp) {
        if (cp < 0x80) o += char(cp);
        else if (cp < 0x800) o += char(0xC0 | (cp >> 6)), o += char(0x80 | (cp & 0x3F));
        else if (cp < 0x10000)
            o += char(0xE0 | (cp >> 12)), o += char(0x80 | ((cp >> 6) & 0x3F)), o += char(0x80 | (cp & 0x3F));
        else
            o += char(0xF0 | (cp >> 18)), o += char(0x80 | ((cp >> 12) & 0x3F)), o += char(0x80 | ((cp >> 6) & 0x3F)),
                o += char(0x80 | (cp & 0x3F));
    }
    // Reads a quoted string and appends its text to o, which callers pass in empty. Bytes outside
    // escapes are copied unchanged, so UTF-8 input stays as it is.
    bool str(std::string& o) {
        if (i >= s.size() || s[i] != '"') return fail("string expected");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                o += c;
                continue;
            }
            if (i >= s.size()) return fail("bad escape");
            c = s[i++];
            switch (c) {
            case 'n': o += '\n'; break;
            case 't': o += '\t'; break;
            case 'r': o += '\r'; break;
            case 'b': o += '\b'; break;
            case 'f': o += '\f'; break;
            case 'u': {
                if (i + 4 > s.size()) return fail("bad \\u");
                unsigned cp = unsigned(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
                if (cp >= 0xD800 && cp < 0xDC00 && s.compare(i, 2, "\\u") == 0 && i + 6 <= s.size()) {
                    unsigned lo = unsigned(std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16));
                    i += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                utf8(o, cp);
                break;
            }
            // Quote, backslash and slash stand for themselves after a backslash.
            default: o += c;
            }
        }
        if (i >= s.size()) return fail("unterminated string");
        ++i;
        return true;
    }
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Parses one value at the cursor, calling itself for members and elements. out is assigned
    // only just before a true return, so a failure leaves it untouched.
    bool value(CFValue& out, int depth) {
        // Bounds the recursion, and with it the stack that nested input can use. The outermost
        // value has depth 0, so depth 64 still passes and 65 fails.
        if (depth > 64) return fail("too deep");
        ws();
        if (i >= s.size()) return fail("value expected");
        const char c = s[i];
        if (c == '{') {
            ++i;
            CFValue d = CFValue::dictionary();
            ws();
            // The empty object is settled here because the loop below insists on a key. For the
            // same reason a comma right before the closing brace is an error.
            if (i < s.size() && s[i] == '}') {
                ++i;
                out = d;
                return true;
            }
            for (;;) {
                ws();
                std::string k;
                if (!str(k)) return false;
                ws();
                if (i >= s.size() || s[i] != ':') return fail("':' expected");
                ++i;
                CFValue v;
                if (!value(v, depth + 1)) return false;
                d.set(k, v);
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    break;
                }
                return fail("',' or '}' expected");
            }
            // An object whose single key is $data or $real is a wrapper and is replaced by what it
            // holds: {"$data":"0aff"} becomes the bytes 10 and 255. With a second key beside it,
            // it stays a dictionary.
            if (d.size() == 1 && d["$data"].isString()) {
                const std::string& h = d["$data"].toString();
                CFValue::Bytes b;
                for (size_t k = 0; k + 1 < h.size(); k += 2) {
                    int hi = hex(h[k]), lo = hex(h[k + 1]);
                    if (hi < 0 || lo < 0) return fail("bad hex");
                    b.push_back(uint8_t(hi * 16 + lo));
                }
                out = CFValue::data(b);
            } else if (d.size() == 1 && d["$real"].isNumber()) {
                // The number inside may have been parsed as an integer, as in {"$real":3}; toReal
                // makes it a real again.
                out = CFValue(d["$real"].toReal());
            } else {
                out = d;
            }
            return true;
        }
        if (c == '[') {
            ++i;
            CFValue a = CFValue::array();
            ws();
            if (i < s.size() && s[i] == ']') {
                ++i;
                out = a;
                return true;
            }
            for (;;) {
                CFValue v;
                if (!value(v, depth + 1)) return false;
                a.append(v);
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    ++i;
                    break;
                }
                return fail("',' or ']' expected");
            }
            out = a;
            return true;
        }
        if (c == '"') {
            std::string t;
            if (!str(t)) return false;
            out = CFValue(t);
            return true;
        }
        if (lit("true")) return out = CFValue(true), true;
        if (lit("false")) return out = CFValue(false), true;
        if (lit("null")) return out = CFValue(), true;
        const size_t start = i;
        // A dot or exponent makes the number a real: "-12" becomes an integer, "1e3" a real.
        bool real = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == 'e' ||
                                s[i] == 'E' || s[i] == '-' || s[i] == '+')) {
            if (s[i] == '.' || s[i] == 'e' || s[i] == 'E') real = true;
            ++i;
        }
        // Nothing was consumed, so the character starts no kind of value.
        if (i == start) return fail("unexpected character");
        const std::string num = s.substr(start, i - start);
        if (real) out = CFValue(std::strtod(num.c_str(), nullptr));
        else out = CFValue(static_cast<long long>(std::strtoll(num.c_str(), nullptr, 10)));
        return true;
    }
};

void quote(std::string& o, const std::string& s) {
    o += '"';
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // fall under the control character test below.
    for (unsigned char c : s) {
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\n': o += "\\n"; break;
        case '\t': o += "\\t"; break;
        case '\r': o += "\\r"; break;
        default:
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                o += b;
            } else {
                o += char(c);
            }
        }
    }
    o += '"';
}

// Appends v to o as compact JSON without spaces or line breaks, so one value fits on one
// transcript line.
void write(std::string& o, const CFValue& v) {
    char b[64];
    switch (v.type()) {
    case CFValue::Type::Null: o += "null"; break;
    case CFValue::Type::Boolean: o += v.toBool() ? "true" : "false"; break;
    case CFValue::Type::Integer: std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v.toInt())); o += b; break;
    case CFValue::Type::Real:
        // JSON has no notation for infinity or NaN, so these become null and read back as null.
        // For finite values 17 significant digits are enough to restore the exact double, and the
        // wrapper keeps 3.0 from coming back as an integer.
        if (std::isfinite(v.toReal())) {
            std::snprintf(b, sizeof b, "{\"$real\":%.17g}", v.toReal());
            o += b;
        } else {
            o += "null";
        }
        break;
    case CFValue::Type::String: quote(o, v.toString()); break;
    case CFValue::Type::Data: {
        o += "{\"$data\":\"";
        static const char* hx = "0123456789abcdef";
        for (uint8_t c : v.toData()) o += hx[c >> 4], o += hx[c & 15];
        o += "\"}";
        break;
    }
    case CFValue::Type::Array: {
        o += '[';
        bool first = true;
        for (const auto& e : v.items()) {
            if (!first) o += ',';
            first = false;
            write(o, e);
        }
        o += ']';
        break;
    }
    case CFValue::Type::Dictionary: {
        o += '{';
        bool first = true;
        for (const auto& e : v.entries()) {
            if (!first) o += ',';
            first = false;
            quote(o, e.first);
            o += ':';
            write(o, e.second);
        }
        o += '}';
        break;
    }
    }
}

}  // namespace

// Accepts exactly one value with optional white space around it. *out is written only on success,
// and error may be null.
bool jsonParse(const std::string& text, CFValue* out, std::string* error) {
    Parser p{text, 0, {}};
    CFValue v;
    if (!p.value(v, 0)) {
        if (error) *error = p.err;
        return false;
    }
    p.ws();
    if (p.i != text.size()) {
        if (error) *error = "trailing text at " + std::to_string(p.i);
        return false;
    }
    *out = v;
    return true;
}

std::string jsonWrite(const CFValue& v) {
    std::string o;
    write(o, v);
    return o;
}
