/*
 * Checks a printer job stream strictly from front to back and records its parts with their byte
 * offsets. parseJobStream() moves one position through an optional zero preamble, the PJL lines,
 * an "sj" record and, for each page, an "sp" record, JBIG data and an "ep" record, until the end
 * of job. The first breach of a rule stops it with an offset and a reason. Values given twice,
 * such as copies, resolution and image size, must agree. describe() turns the parsed result into
 * text.
 */
#include "job_stream.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace jobstream {

// Also a complete stream by itself: a job without pages consists of these bytes alone.
const char kJobEnd[] = "\x1b%-12345X@PJL EOJ\r\n";

namespace {

// Four bytes without a terminating NUL, so it is compared with memcmp() and not with string
// functions.
const char kMagic[4] = {0x1b, 'Z', 'Q', '@'};
const char kUel[] = "\x1b%-12345X";

// Reading byte by byte works at any alignment and on any host; records can start at odd offsets
// because JBIG data has any length. The job's own records are little-endian (58 02 is 600), while
// the JBIG header is big-endian and uses be32().
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

// Returns false in each case, so a check can report and leave with a single "return fail(...)".
// The error pointer may be null.
struct Fail {
    std::string* error;
    bool operator()(size_t offset, const std::string& why) const {
        if (error) *error = "offset " + std::to_string(offset) + ": " + why;
        return false;
    }
};

bool allDigits(const std::string& s, size_t from, size_t n) {
    if (from + n > s.size()) return false;
    // The cast is needed because isdigit() is undefined for negative char values.
    for (size_t i = from; i < from + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// At most nine digits, so the largest value is 999999999 and std::stoul() cannot overflow on it.
// The empty test is needed because allDigits() accepts zero digits.
bool isDecimal(const std::string& s) { return !s.empty() && s.size() < 10 && allDigits(s, 0, s.size()); }

// One PJL line as the job must carry it: a prefix and the check of what follows.
struct PjlRule {
    const char* prefix;
    const char* key;
    bool (*valid)(const std::string& value);
};

bool anyText(const std::string&) { return true; }
// Checks the shape, not the calendar: 99/99/9999 passes.
bool dateText(const std::string& v) {
    return v.size() == 10 && allDigits(v, 0, 2) && v[2] == '/' && allDigits(v, 3, 2) && v[5] == '/' && allDigits(v, 6, 4);
}
bool timeText(const std::string& v) {
    return v.size() == 8 && allDigits(v, 0, 2) && v[2] == ':' && allDigits(v, 3, 2) && v[5] == ':' && allDigits(v, 6, 2);
}
bool onOff(const std::string& v) { return v == "ON" || v == "OFF"; }
bool tray(const std::string& v) { return v == "0" || v == "1" || v == "2"; }
bool zero(const std::string& v) { return v == "0"; }
bool one(const std::string& v) { return v == "1"; }
bool grayscale(const std::string& v) { return v == "GRAYSCALE"; }
// isDecimal() must come first, since std::stoul() throws on text without a number. Leading zeros
// pass here, but "007" copies fail later, when the text is compared with the number in the "sj"
// record.
bool positive(const std::string& v) { return isDecimal(v) && std::stoul(v) > 0; }
bool zqpl(const std::string& v) { return v == "ZQPL"; }
bool printerName(const std::string& v) { return v == "PRINTER"; }

// The order of the entries is the order required in the stream, and each line must appear exactly
// once. The key is the name under which the value is stored in job->pjl; COPIES and RESOLUTION are
// looked up there again, so renaming them breaks those comparisons.
const PjlRule kPjlRules[] = {
    {"@PJL JOB NAME=", "JOB NAME", printerName},
    {"@PJL SET JOBATTR=HST:", "HST", anyText},
    {"@PJL SET JOBATTR=USR:", "USR", anyText},
    {"@PJL SET JOBATTR=DOC:", "DOC", anyText},
    {"@PJL SET JOBATTR=DATE:", "DATE", dateText},
    {"@PJL SET JOBATTR=TIME:", "TIME", timeText},
    {"@PJL SET DUPLEX=", "DUPLEX", onOff},
    {"@PJL SET MEDIASOURCE=", "MEDIASOURCE", tray},
    {"@PJL SET GDIEM=", "GDIEM", zero},
    {"@PJL SET RENDERMODE=", "RENDERMODE", grayscale},
    {"@PJL SET RESOLUTION=", "RESOLUTION", positive},
    {"@PJL SET BITSPERPIXEL=", "BITSPERPIXEL", one},
    {"@PJL SET COPIES=", "COPIES", positive},
    {"@PJL ENTER LANGUAGE=", "LANGUAGE", zqpl},
};

// Checks magic, name, zero ranges and byte 63 of a record at data[at].
bool checkRecord(const std::string& data, size_t at, const char* name,
                 const std::vector<std::pair<size_t, size_t>>& zeroRanges, const Fail& fail) {
    // at must not lie beyond the end of data, or this unsigned subtraction would wrap around and
    // let a short stream through.
    if (data.size() - at < kRecordSize)
        return fail(at, std::string("stream ends inside the \"") + name + "\" record (" +
                            std::to_string(data.size() - at) + " of 64 bytes)");
    const uint8_t* r = reinterpret_cast<const uint8_t*>(data.data() + at);
    if (std::memcmp(r, kMagic, 4) != 0)
        return fail(at, std::string("expected the record magic ESC Z Q @ of an \"") + name + "\" record");
    if (r[4] != uint8_t(name[0]) || r[5] != uint8_t(name[1])) {
        std::string got;
        got += std::isprint(r[4]) ? char(r[4]) : '?';
        got += std::isprint(r[5]) ? char(r[5]) : '?';
        return fail(at + 4, std::string("expected record \"") + name + "\", found \"" + got + "\"");
    }
    // Both ends of a range are included: {10, 62} leaves bytes 6 to 9 of an "sj" record free to
    // carry values.
    for (auto [from, to] : zeroRanges)
        for (size_t i = from; i <= to; ++i)
            if (r[i] != 0)
                return fail(at + i, std::string("byte ") + std::to_string(i) + " of the \"" + name +
                                        "\" record must be 0, is " + std::to_string(r[i]));
    // Checked last, so a wrong name or a stray nonzero byte is reported at its own offset and not
    // as a checksum mismatch.
    uint8_t x = recordXor(r);
    if (r[63] != x)
        return fail(at + 63, std::string("XOR byte of the \"") + name + "\" record is " + std::to_string(r[63]) +
                                 ", bytes 0-62 give " + std::to_string(x));
    return true;
}

}  // namespace

// Covers bytes 0 to 62. Byte 63 holds the result, so XORing all 64 bytes of a valid record gives
// 0.
uint8_t recordXor(const uint8_t* r) {
    uint8_t x = 0;
    for (size_t i = 0; i < kRecordSize - 1; ++i) x ^= r[i];
    return x;
}

// Extracts the fields without judging them; parseJobStream() decides which values are acceptable.
// Byte 3 is skipped, and h is left untouched when there are fewer than 20 bytes.
bool parseBieHeader(const std::string& bie, BieHeader* h) {
    if (bie.size() < 20) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bie.data());
    h->dl = p[0];
    h->d = p[1];
    h->planes = p[2];
    h->xd = be32(p + 4);
    h->yd = be32(p + 8);
    h->l0 = be32(p + 12);
    h->mx = p[16];
    h->my = p[17];
    h->order = p[18];
    h->options = p[19];
    return true;
}

// Resets *job first and fills it while reading, so after a failure it holds whatever came before
// the error. *error is written on failure only; clearing an old message is up to the caller.
bool parseJobStream(const std::string& data, JobStream* job, std::string* error) {
    Fail fail{error};
    *job = JobStream{};
    size_t pos = 0;
    // The literal's size includes its NUL, which is not part of the stream.
    const size_t endLen = sizeof kJobEnd - 1;

    // A job without pages is the end of job and nothing else.
    if (data.size() == endLen && data.compare(0, endLen, kJobEnd) == 0) {
        // hasJobHeader stays false here, which is how describe() recognises a job without pages.
        job->jobEndOffset = 0;
        return true;
    }
    // A PJL job starts with ESC, so a leading zero byte can only mean a preamble.
    if (!data.empty() && data[0] == '\0') {
        if (data.size() < kUsbPreambleSize) return fail(0, "stream ends inside the 512-byte USB preamble");
        for (size_t i = 0; i < kUsbPreambleSize; ++i)
            if (data[i] != '\0') return fail(i, "USB preamble byte is not 0 (the preamble is 512 zero bytes)");
        if (data.size() > kUsbPreambleSize && data[kUsbPreambleSize] == '\0')
            return fail(kUsbPreambleSize, "more than 512 zero bytes before the PJL job");
        job->usbPreamble = true;
        pos = kUsbPreambleSize;
    }

    // PJL lines, each ending in CR LF, in their fixed order.
    const size_t uelLen = sizeof kUel - 1;
    // compare() throws when pos is past the end, but pos is 0 or 512 here and the length was
    // checked. A stream that is too short just compares unequal.
    if (data.compare(pos, uelLen, kUel) != 0) return fail(pos, "expected ESC %-12345X before the PJL job");
    pos += uelLen;
    for (const PjlRule& rule : kPjlRules) {
        size_t eol = data.find("\r\n", pos);
        if (eol == std::string::npos) return fail(pos, std::string("PJL line has no CR LF (expected \"") + rule.prefix + "...\")");
        std::string line = data.substr(pos, eol - pos);
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            // Runs before the prefix test, so a lone CR or LF inside a line is reported at its
            // exact place. Tabs are refused too.
            if (c < 0x20)
                return fail(pos + i, "control byte " + std::to_string(c) + " inside PJL line \"" + rule.prefix + "...\"");
        }
        if (line.compare(0, std::strlen(rule.prefix), rule.prefix) != 0)
            return fail(pos, std::string("expected PJL line \"") + rule.prefix + "...\", found \"" + line + "\"");
        // Leaves 1021 bytes for the text itself.
        if (line.size() + 2 > 1023) return fail(pos, "PJL line longer than 1023 bytes with its CR LF");
        std::string value = line.substr(std::strlen(rule.prefix));
        if (!rule.valid(value))
            return fail(pos + std::strlen(rule.prefix), std::string("bad value \"") + value + "\" in PJL line \"" + rule.prefix + "\"");
        job->pjlLines.push_back(line);
        job->pjl[rule.key] = value;
        pos = eol + 2;
    }

    // The job record.
    if (!checkRecord(data, pos, "sj", {{10, 62}}, fail)) return false;
    {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(data.data() + pos);
        job->hasJobHeader = true;
        job->jobHeaderOffset = pos;
        job->jobByte6 = r[6];
        job->jobByte7 = r[7];
        job->jobCopies = le16(r + 8);
        if (r[6] != 1) return fail(pos + 6, "byte 6 of the \"sj\" record must be 1, is " + std::to_string(r[6]));
        if (r[7] != 0) return fail(pos + 7, "byte 7 of the \"sj\" record must be 0, is " + std::to_string(r[7]));
        // Compared as text, so the PJL value must be written without leading zeros: bytes 2C 01
        // give 300 and match "300" but not "0300".
        if (std::to_string(job->jobCopies) != job->pjl["COPIES"])
            return fail(pos + 8, "\"sj\" copies " + std::to_string(job->jobCopies) + " differ from @PJL SET COPIES=" + job->pjl["COPIES"]);
        pos += kRecordSize;
    }

    // Pages until the end of job.
    while (true) {
        if (pos >= data.size()) return fail(pos, "stream ends without the end of job (ESC %-12345X@PJL EOJ)");
        // The end of job and a page record both begin with ESC and differ from the second byte on,
        // '%' against 'Z'. Anything that is not the full end sequence must therefore pass as an
        // "sp" record.
        if (data.compare(pos, endLen, kJobEnd) == 0) {
            job->jobEndOffset = pos;
            pos += endLen;
            if (pos != data.size())
                return fail(pos, std::to_string(data.size() - pos) + " bytes after the end of job");
            break;
        }
        // Kept local until its "ep" record has passed, so job->pages never contains a half-read
        // page.
        PageRecord page;
        page.offset = pos;
        // The zero ranges leave bytes 6 to 27 and 42 to 47 for the fields read below.
        if (!checkRecord(data, pos, "sp", {{28, 41}, {48, 62}}, fail)) return false;
        const uint8_t* r = reinterpret_cast<const uint8_t*>(data.data() + pos);
        page.paperSize = r[6];
        page.paperType = r[7];
        page.width = le32(r + 8);
        page.height = le32(r + 12);
        page.rawSize = le32(r + 16);
        page.jbigLength = le32(r + 20);
        page.jbigLength2 = le32(r + 24);
        page.resolution = le16(r + 42);
        page.widthTenthMm = le16(r + 44);
        page.heightTenthMm = le16(r + 46);
        std::string pageName = "page " + std::to_string(job->pages.size() + 1);
        if (page.paperSize > 15) return fail(pos + 6, pageName + ": paper size code " + std::to_string(page.paperSize) + " is not 0 to 15");
        if (page.paperType < 1 || page.paperType > 10)
            return fail(pos + 7, pageName + ": paper type code " + std::to_string(page.paperType) + " is not 1 to 10");
        if (page.width == 0 || page.width % 64 != 0)
            return fail(pos + 8, pageName + ": bitmap width " + std::to_string(page.width) + " is not a positive multiple of 64");
        if (page.height == 0) return fail(pos + 12, pageName + ": height is 0");
        // One bit per pixel: 4992 x 7016 needs 624 x 7016 = 4377984 bytes. The product is taken in
        // 64 bits so that a huge size cannot wrap around and match by accident.
        if (uint64_t(page.width) / 8 * page.height != page.rawSize)
            return fail(pos + 16, pageName + ": 1-bit size " + std::to_string(page.rawSize) + " is not width / 8 x height = " +
                                      std::to_string(uint64_t(page.width) / 8 * page.height));
        if (page.jbigLength != page.jbigLength2)
            return fail(pos + 24, pageName + ": the two JBIG lengths differ (" + std::to_string(page.jbigLength) + " and " +
                                      std::to_string(page.jbigLength2) + ")");
        if (std::to_string(page.resolution) != job->pjl["RESOLUTION"])
            return fail(pos + 42, pageName + ": resolution " + std::to_string(page.resolution) + " differs from @PJL SET RESOLUTION=" +
                                      job->pjl["RESOLUTION"]);
        pos += kRecordSize;
        page.dataOffset = pos;
        // Comparing with the bytes left avoids adding an unchecked length to pos. It must precede
        // substr(), which would silently return a shorter string.
        if (data.size() - pos < page.jbigLength)
            return fail(pos, pageName + ": stream ends inside the JBIG data (" + std::to_string(data.size() - pos) + " of " +
                                 std::to_string(page.jbigLength) + " bytes)");
        page.bie = data.substr(pos, page.jbigLength);
        // Also refuses a JBIG length of 0.
        if (!parseBieHeader(page.bie, &page.bih))
            return fail(pos, pageName + ": JBIG data of " + std::to_string(page.jbigLength) + " bytes is shorter than its 20-byte header");
        const BieHeader& h = page.bih;
        if (h.dl != 0 || h.d != 0 || h.planes != 1)
            return fail(pos, pageName + ": JBIG header must have one layer and one plane (DL " + std::to_string(h.dl) + ", D " +
                                 std::to_string(h.d) + ", P " + std::to_string(h.planes) + ")");
        // The offset reported is that of the width field, even when the heights are what differ.
        if (h.xd != page.width || h.yd != page.height)
            return fail(pos + 4, pageName + ": JBIG image is " + std::to_string(h.xd) + " x " + std::to_string(h.yd) +
                                     ", the page record says " + std::to_string(page.width) + " x " + std::to_string(page.height));
        if (h.l0 != 128) return fail(pos + 12, pageName + ": JBIG stripes of " + std::to_string(h.l0) + " lines, expected 128");
        if (h.mx != 0 || h.my != 0) return fail(pos + 16, pageName + ": JBIG adaptive-template offsets must be 0");
        if (h.order != 0) return fail(pos + 18, pageName + ": JBIG order byte " + std::to_string(h.order) + ", expected 0");
        if (h.options != 0x40)  // LRLTWO only; the other encoder flags do not reach the header
            return fail(pos + 19, pageName + ": JBIG options byte " + std::to_string(h.options) + ", expected 0x40 (LRLTWO)");
        pos += page.jbigLength;
        page.endOffset = pos;
        // Apart from magic, name and XOR byte, an "ep" record is all zeros.
        if (!checkRecord(data, pos, "ep", {{6, 62}}, fail)) {
            // A length that does not match the data shows up here; say so.
            if (error) *error += " (after " + pageName + "'s " + std::to_string(page.jbigLength) + " JBIG bytes)";
            return false;
        }
        pos += kRecordSize;
        job->pages.push_back(std::move(page));
    }
    // Reached when the end of job directly follows the "sj" record; a job without pages must leave
    // out the header and PJL lines as well.
    if (job->pages.empty()) return fail(job->jobHeaderOffset, "job header without any page");
    return true;
}

// Expects a job that parsed successfully; after a failure the offsets may be incomplete.
std::string describe(const JobStream& job) {
    std::ostringstream o;
    if (!job.hasJobHeader) {
        o << "job without pages: end of job only\n";
        return o.str();
    }
    o << "usb preamble: " << (job.usbPreamble ? "yes" : "no") << "\n";
    for (const auto& l : job.pjlLines) o << "pjl: " << l << "\n";
    o << "sj @" << job.jobHeaderOffset << ": copies " << job.jobCopies << "\n";
    int n = 0;
    for (const auto& p : job.pages) {
        // int() makes the codes print as numbers, where a stream would print a character type as a
        // character.
        o << "sp @" << p.offset << ": page " << ++n << " size " << int(p.paperSize) << " type " << int(p.paperType) << " "
          << p.width << " x " << p.height << " raw " << p.rawSize << " jbig " << p.jbigLength << " res " << p.resolution
          << " " << p.widthTenthMm << " x " << p.heightTenthMm << " (0.1 mm)\n";
        o << "ep @" << p.endOffset << "\n";
    }
    o << "eoj @" << job.jobEndOffset << "\n";
    return o.str();
}

}  // namespace jobstream
