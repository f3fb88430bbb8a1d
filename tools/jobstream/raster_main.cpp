// jobstream-raster: writes a CUPS raster file of pattern pages for filter tests.
#include "raster_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace jobstream;

namespace {

// Goes to stderr because stdout may be carrying the raster.
void usage() {
    std::fprintf(stderr,
        "usage: jobstream-raster [options] --page PATTERN [--page PATTERN ...] [-o FILE]\n"
        "  --width N --height N         page size in pixels (0: the PBM's)\n"
        "  --dpi X[xY]                  resolution (600)\n"
        "  --bits N                     bits per colour: 1, 2, 4, 8, 16 (8)\n"
        "  --space k|w|rgb|cmyk|sw|srgb colour space (k)\n"
        "  --order chunked|banded       colour order (chunked)\n"
        "  --page-pts WxH               PageSize in points (derived from pixels)\n"
        "  --media-type T --size-name N MediaType and cupsPageSizeName\n"
        "  --duplex --tumble --collate --copies N --compressed\n"
        "  --repeat N                   repeat the last --page N times in all\n"
        "  PATTERN: blank | solid[:V] | text[:SEED] | ramp | noise[:SEED] | pbm:PATH[:V]\n");
}

// Splits at the first colon into name and argument. A missing argument keeps the defaults of
// PageSpec, value 255 and seed 1, so a bare "solid" is full black. False means an unknown name or
// a pbm without a path.
bool parsePattern(const std::string& arg, PageSpec* p) {
    std::string name = arg.substr(0, arg.find(':'));
    std::string rest = arg.find(':') == std::string::npos ? "" : arg.substr(arg.find(':') + 1);
    if (name == "blank") p->pattern = Pattern::Blank;
    else if (name == "solid") { p->pattern = Pattern::Solid; if (!rest.empty()) p->value = std::atoi(rest.c_str()); }
    else if (name == "text") { p->pattern = Pattern::Text; if (!rest.empty()) p->seed = uint32_t(std::strtoul(rest.c_str(), nullptr, 10)); }
    else if (name == "ramp") p->pattern = Pattern::GreyRamp;
    else if (name == "noise") { p->pattern = Pattern::Noise; if (!rest.empty()) p->seed = uint32_t(std::strtoul(rest.c_str(), nullptr, 10)); }
    else if (name == "pbm") {
        p->pattern = Pattern::Pbm;
        // Only a last colon followed by nothing but digits starts a value, so a path may hold
        // colons: a.pbm:128 gives path a.pbm and value 128, while dir:a.pbm stays whole.
        size_t c = rest.rfind(':');
        if (c != std::string::npos && c + 1 < rest.size() && rest.find_first_not_of("0123456789", c + 1) == std::string::npos) {
            p->value = std::atoi(rest.c_str() + c + 1);
            rest.resize(c);
        }
        p->pbmPath = rest;
        // Tested after the value is cut off, so that pbm::128, which leaves no path, is refused
        // too.
        if (rest.empty()) return false;
    } else return false;
    return true;
}

// The match is exact and lower case; *out keeps its value when the name is unknown.
bool parseSpace(const std::string& s, cups_cspace_t* out) {
    struct { const char* n; cups_cspace_t v; } table[] = {
        {"k", CUPS_CSPACE_K}, {"w", CUPS_CSPACE_W}, {"rgb", CUPS_CSPACE_RGB}, {"cmyk", CUPS_CSPACE_CMYK},
        {"sw", CUPS_CSPACE_SW}, {"srgb", CUPS_CSPACE_SRGB}, {"cmy", CUPS_CSPACE_CMY}};
    for (auto& e : table)
        if (s == e.n) { *out = e.v; return true; }
    return false;
}

}  // namespace

// Options are taken from left to right into one RasterSpec, which writeRaster then turns into
// pages. Size, resolution and colour options hold for all pages wherever they stand, but --repeat
// sees only the pages named before it. Returns 2 for a usage error, 1 when the output cannot be
// opened or written, and 0 otherwise.
int main(int argc, char** argv) {
    RasterSpec spec;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so that the loop does not take it for an option; each call
        // consumes one argument. A missing value ends the program with status 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) { std::fprintf(stderr, "jobstream-raster: %s needs a value\n", a.c_str()); std::exit(2); }
            return argv[++i];
        };
        if (a == "--width") spec.width = uint32_t(std::stoul(next()));
        else if (a == "--height") spec.height = uint32_t(std::stoul(next()));
        else if (a == "--dpi") {
            std::string v = next();
            // stoul stops at the x, so 600x300 first sets both to 600 and the next line then sets
            // ydpi to 300.
            spec.xdpi = spec.ydpi = uint32_t(std::stoul(v));
            if (v.find('x') != std::string::npos) spec.ydpi = uint32_t(std::stoul(v.substr(v.find('x') + 1)));
        } else if (a == "--bits") spec.bitsPerColor = uint32_t(std::stoul(next()));
        else if (a == "--space") { if (!parseSpace(next(), &spec.colorSpace)) { usage(); return 2; } }
        else if (a == "--order") {
            std::string v = next();
            if (v == "chunked") spec.colorOrder = CUPS_ORDER_CHUNKED;
            else if (v == "banded") spec.colorOrder = CUPS_ORDER_BANDED;
            else { usage(); return 2; }
        } else if (a == "--page-pts") {
            std::string v = next();
            spec.pageWidthPts = uint32_t(std::stoul(v));
            // Without an x, npos + 1 wraps to 0, so the whole value is read again and the height
            // equals the width.
            spec.pageHeightPts = uint32_t(std::stoul(v.substr(v.find('x') + 1)));
        } else if (a == "--media-type") spec.mediaType = next();
        else if (a == "--size-name") spec.pageSizeName = next();
        else if (a == "--duplex") spec.duplex = true;
        else if (a == "--tumble") spec.tumble = true;
        else if (a == "--collate") spec.collate = true;
        else if (a == "--copies") spec.numCopies = uint32_t(std::stoul(next()));
        else if (a == "--compressed") spec.compressed = true;
        else if (a == "--page") {
            // A fresh PageSpec per option keeps one page's seed or value from carrying over to the
            // next.
            PageSpec p;
            if (!parsePattern(next(), &p)) { usage(); return 2; }
            spec.pages.push_back(p);
        } else if (a == "--repeat") {
            size_t n = std::stoul(next());
            // back() needs an existing page, so --repeat ahead of the first --page is a usage
            // error.
            if (spec.pages.empty()) { usage(); return 2; }
            while (spec.pages.size() < n) spec.pages.push_back(spec.pages.back());
        } else if (a == "-o") out = next();
        else if (a == "-h" || a == "--help") { usage(); return 0; }
        else { usage(); return 2; }
    }
    // Descriptor 1 is stdout, used when -o is absent or "-".
    int fd = 1;
    if (!out.empty() && out != "-") {
        fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) { std::perror(out.c_str()); return 1; }
    }
    std::string err;
    bool ok = writeRaster(fd, spec, &err);
    // writeRaster leaves the descriptor open, so a file opened above is closed here whether or not
    // writing succeeded.
    if (fd != 1) ::close(fd);
    if (!ok) { std::fprintf(stderr, "jobstream-raster: %s\n", err.c_str()); return 1; }
    return 0;
}
