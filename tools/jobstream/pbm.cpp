/*
 * Converts between netpbm data and the packed one-bit Bitmap. readPbmFile loads a whole file into
 * memory and hands it to parsePbm, which reads the header through skipSpace and readNumber, all
 * moving one shared read position forward. Both input forms end up as the same packed rows, and
 * toPbm writes such rows back as P4. A failed parse leaves the caller's bitmap as it was.
 */
#include "pbm.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace jobstream {

namespace {

// Skips white space and '#' comments of a netpbm header.
void skipSpace(const std::string& d, size_t& pos) {
    while (pos < d.size()) {
        if (d[pos] == '#') {
            while (pos < d.size() && d[pos] != '\n') ++pos;
        } else if (std::isspace(static_cast<unsigned char>(d[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
}

// Fails when no digit follows the white space and comments. The limit is tested after each digit,
// so v cannot overflow, and it keeps width + 7 in rowBytes() within 32 bits.
bool readNumber(const std::string& d, size_t& pos, uint32_t* value) {
    skipSpace(d, pos);
    if (pos >= d.size() || !std::isdigit(static_cast<unsigned char>(d[pos]))) return false;
    uint64_t v = 0;
    while (pos < d.size() && std::isdigit(static_cast<unsigned char>(d[pos]))) {
        v = v * 10 + uint64_t(d[pos++] - '0');
        if (v > 0x7fffffff) return false;
    }
    *value = uint32_t(v);
    return true;
}

}  // namespace

Bitmap Bitmap::white(uint32_t width, uint32_t height) {
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bits.assign(size_t(b.rowBytes()) * height, 0);
    return b;
}

// x and y must lie inside the bitmap. The leftmost pixel is the top bit: x = 10 is in byte 1 of
// its row, with mask 0x80 >> 2 = 0x20.
void Bitmap::set(uint32_t x, uint32_t y, bool black) {
    uint8_t& b = bits[size_t(y) * rowBytes() + x / 8];
    uint8_t mask = uint8_t(0x80u >> (x % 8));
    b = black ? uint8_t(b | mask) : uint8_t(b & ~mask);
}

// Goes pixel by pixel so that the padding bits at row ends, which a raw file may have set, are not
// counted; a width of 10 leaves 6 of them per row.
uint64_t Bitmap::blackCount() const {
    uint64_t n = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) n += pixel(x, y);
    return n;
}

bool parsePbm(const std::string& d, Bitmap* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (d.size() < 2 || d[0] != 'P' || (d[1] != '4' && d[1] != '1'))
        return fail("not a PBM image (no P4 or P1 magic)");
    bool raw = d[1] == '4';
    size_t pos = 2;
    Bitmap b;
    if (!readNumber(d, pos, &b.width) || !readNumber(d, pos, &b.height))
        return fail("PBM header has no width and height");
    if (b.width == 0 || b.height == 0) return fail("PBM image is empty");
    b.bits.assign(size_t(b.rowBytes()) * b.height, 0);
    if (raw) {
        // Exactly one white-space byte ends the header of a raw image.
        if (pos >= d.size() || !std::isspace(static_cast<unsigned char>(d[pos])))
            return fail("PBM header does not end in white space");
        // skipSpace would be wrong here, because pixel bytes such as 0x20 or 0x23 look like a
        // space or a '#'.
        ++pos;
        if (d.size() - pos < b.bits.size())
            return fail("PBM data is short: " + std::to_string(d.size() - pos) + " of " +
                        std::to_string(b.bits.size()) + " bytes");
        std::copy(d.begin() + long(pos), d.begin() + long(pos + b.bits.size()), b.bits.begin());
    } else {
        for (uint32_t y = 0; y < b.height; ++y) {
            for (uint32_t x = 0; x < b.width; ++x) {
                // White space between plain pixels is optional, so 0110 and 0 1 1 0 read alike.
                skipSpace(d, pos);
                if (pos >= d.size() || (d[pos] != '0' && d[pos] != '1'))
                    return fail("plain PBM data is short or not 0/1");
                b.set(x, y, d[pos++] == '1');
            }
        }
    }
    *out = std::move(b);
    return true;
}

bool readPbmFile(const std::string& path, Bitmap* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::stringstream s;
    // An empty file leaves the string empty, and parsePbm then refuses it for its missing magic.
    s << f.rdbuf();
    return parsePbm(s.str(), out, error);
}

std::string toPbm(const Bitmap& b) {
    std::string s = "P4\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
    s.append(reinterpret_cast<const char*>(b.bits.data()), b.bits.size());
    return s;
}

}  // namespace jobstream
