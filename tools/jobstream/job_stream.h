#pragma once
// Parses and checks a whole printer job stream as the printer reads it:
// optional USB preamble, PJL job lines, the "sj" job record, per page an "sp"
// record, its JBIG data (one BIE) and an "ep" record, then the PJL end of job.
// Every error names the byte offset where the stream went wrong.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jobstream {

constexpr size_t kRecordSize = 64;
constexpr size_t kUsbPreambleSize = 512;
extern const char kJobEnd[];  // ESC "%-12345X@PJL EOJ\r\n"

// The 20-byte JBIG header (BIH) at the start of a BIE.
struct BieHeader {
    uint8_t dl = 0, d = 0, planes = 0;
    uint32_t xd = 0, yd = 0, l0 = 0;
    uint8_t mx = 0, my = 0, order = 0, options = 0;
};

struct PageRecord {
    size_t offset = 0;          // of the "sp" record
    uint8_t paperSize = 0;
    uint8_t paperType = 0;
    uint32_t width = 0;         // bitmap width, pixels
    uint32_t height = 0;
    uint32_t rawSize = 0;       // width / 8 x height
    uint32_t jbigLength = 0;
    uint32_t jbigLength2 = 0;
    uint16_t resolution = 0;
    uint16_t widthTenthMm = 0;
    uint16_t heightTenthMm = 0;
    size_t dataOffset = 0;      // of the BIE
    std::string bie;            // the page's JBIG data
    BieHeader bih;
    size_t endOffset = 0;       // of the "ep" record
};

struct JobStream {
    bool usbPreamble = false;
    bool hasJobHeader = false;  // false only for a job without pages
    std::vector<std::string> pjlLines;            // without CR LF (the first without its ESC)
    std::map<std::string, std::string> pjl;       // "HST", "USR", "DOC", "DATE", "TIME", "DUPLEX",
                                                  // "MEDIASOURCE", "GDIEM", "RENDERMODE", "RESOLUTION",
                                                  // "BITSPERPIXEL", "COPIES", "LANGUAGE"
    size_t jobHeaderOffset = 0;
    uint8_t jobByte6 = 0;
    uint8_t jobByte7 = 0;
    uint16_t jobCopies = 0;
    std::vector<PageRecord> pages;
    size_t jobEndOffset = 0;
};

// Parses data as one complete job; false with "offset N: reason" otherwise.
bool parseJobStream(const std::string& data, JobStream* job, std::string* error);

// XOR of bytes 0 to 62, the rule of every record's byte 63.
uint8_t recordXor(const uint8_t* record);

// Reads the BIH of a BIE; false when it is shorter than 20 bytes.
bool parseBieHeader(const std::string& bie, BieHeader* out);

// A human-readable summary (one line per PJL line and record).
std::string describe(const JobStream& job);

}  // namespace jobstream
