/*
 * Draws test pages and writes them as a CUPS raster stream. writeRaster checks the spec, opens the
 * stream and then, page by page, settles the size, has renderPage draw an 8-bit plane of K values,
 * has makeHeader build the matching header, and sends that header followed by the lines. packLine
 * converts each line just before it is written and takes its layout from the same header, so the
 * two agree on line length. The patterns therefore need no knowledge of colour space or bit depth.
 */
#include "raster_writer.h"

#include <cmath>
#include <cstring>

namespace jobstream {

namespace {

// Advances the caller's state and returns it, so equal seeds give equal pages; state 1 becomes
// 270369. The state must not be 0, which would stay 0 for good, hence the replacement of seed 0 by
// 1 in the callers.
uint32_t xorshift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Lines of "words": black runs with white gaps, roughly 10-point text.
void drawText(std::vector<uint8_t>& p, uint32_t w, uint32_t h, uint32_t dpi, uint32_t seed) {
    uint32_t s = seed ? seed : 1;
    // At 600 dpi the pitch is 100 lines, a glyph is 66 high and 42 wide, and a stroke is 8 thick.
    // The lower limits keep both loops advancing at very low resolutions.
    uint32_t lineH = std::max<uint32_t>(4, dpi / 6);      // 12 pt line pitch
    uint32_t glyphH = std::max<uint32_t>(2, lineH * 2 / 3);
    uint32_t glyphW = std::max<uint32_t>(1, dpi / 14);
    uint32_t margin = std::min(w / 10, dpi / 2);
    // The std::min keeps the unsigned subtraction from wrapping when the page is shorter than the
    // margin; such a page gets no text.
    for (uint32_t top = margin; top + glyphH < h - std::min(h, margin); top += lineH) {
        uint32_t x = margin;
        while (x + glyphW < w - std::min(w, margin)) {
            uint32_t letters = 2 + xorshift(s) % 8;
            // A word has 2 to 9 letters. Here the limit is the page edge and not the margin, so a
            // word begun near the right margin may run into it but never writes past the row.
            for (uint32_t l = 0; l < letters && x + glyphW < w; ++l) {
                // A letter: a few vertical and horizontal strokes.
                uint32_t stroke = std::max<uint32_t>(1, glyphW / 5);
                // The low five bits each switch one stroke on: left, right, middle, top, bottom.
                uint32_t shape = xorshift(s);
                for (uint32_t y = top; y < top + glyphH; ++y) {
                    for (uint32_t dx = 0; dx < glyphW; ++dx) {
                        bool left = dx < stroke && (shape & 1);
                        bool right = dx >= glyphW - stroke && (shape & 2);
                        bool mid = y - top >= glyphH / 2 && y - top < glyphH / 2 + stroke && (shape & 4);
                        bool topBar = y - top < stroke && (shape & 8);
                        bool bottom = top + glyphH - y <= stroke && (shape & 16);
                        if (left || right || mid || topBar || bottom) p[size_t(y) * w + x + dx] = 255;
                    }
                }
                x += glyphW + glyphW / 4;
            }
            x += glyphW;  // word gap
        }
    }
}

// Packs one line of 8-bit K values into the raster's depth, space and order.
void packLine(const cups_page_header2_t& hd, const uint8_t* k, std::vector<uint8_t>& out) {
    // put only sets bits, so the line has to start as all zeros.
    out.assign(hd.cupsBytesPerLine, 0);
    uint32_t channels = hd.cupsNumColors ? hd.cupsNumColors : 1;
    uint32_t bits = hd.cupsBitsPerColor;
    // In these spaces 0 is dark, so K is inverted for them: black 255 becomes 0 in each RGB
    // channel. In the others K is used as it is.
    bool additive = hd.cupsColorSpace == CUPS_CSPACE_W || hd.cupsColorSpace == CUPS_CSPACE_RGB ||
                    hd.cupsColorSpace == CUPS_CSPACE_SW || hd.cupsColorSpace == CUPS_CSPACE_SRGB ||
                    hd.cupsColorSpace == CUPS_CSPACE_ADOBERGB || hd.cupsColorSpace == CUPS_CSPACE_RGBW;
    bool planarLine = hd.cupsColorOrder == CUPS_ORDER_BANDED;
    uint32_t w = hd.cupsWidth;
    auto put = [&](uint64_t bitPos, uint32_t v) {
        // v holds `bits` bits; written most significant bit first.
        for (uint32_t i = 0; i < bits; ++i) {
            uint64_t p = bitPos + i;
            if ((v >> (bits - 1 - i)) & 1) out[p / 8] |= uint8_t(0x80u >> (p % 8));
        }
    };
    for (uint32_t x = 0; x < w; ++x) {
        uint32_t v8 = additive ? 255u - k[x] : k[x];
        // Shallow depths keep the top bits, so at 1 bit a level of 128 or more becomes 1.
        uint32_t v = bits >= 8 ? v8 : (v8 >> (8 - bits));
        // 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535.
        if (bits == 16) v = v8 * 257u;
        for (uint32_t c = 0; c < channels; ++c) {
            // Every channel gets the same level. For 8-bit RGB 100 pixels wide, channel 1 of pixel
            // 5 lands in byte 100 + 5 = 105 when banded and in byte 5 * 3 + 1 = 16 when chunked.
            uint64_t pos = planarLine ? (uint64_t(c) * (hd.cupsBytesPerLine / channels) * 8 + uint64_t(x) * bits)
                                      : (uint64_t(x) * channels + c) * bits;
            put(pos, v);
        }
    }
}

}  // namespace

// makeHeader sizes the pixel and the line from this count. A space not listed counts as one
// channel.
uint32_t channelsOf(cups_cspace_t space) {
    switch (space) {
    case CUPS_CSPACE_W: case CUPS_CSPACE_K: case CUPS_CSPACE_SW: case CUPS_CSPACE_WHITE:
    case CUPS_CSPACE_GOLD: case CUPS_CSPACE_SILVER:
        return 1;
    case CUPS_CSPACE_RGB: case CUPS_CSPACE_CMY: case CUPS_CSPACE_YMC: case CUPS_CSPACE_SRGB:
    case CUPS_CSPACE_ADOBERGB: case CUPS_CSPACE_CIEXYZ: case CUPS_CSPACE_CIELab:
        return 3;
    case CUPS_CSPACE_RGBA: case CUPS_CSPACE_RGBW: case CUPS_CSPACE_CMYK: case CUPS_CSPACE_YMCK:
    case CUPS_CSPACE_KCMY: case CUPS_CSPACE_GMCK: case CUPS_CSPACE_GMCS:
        return 4;
    case CUPS_CSPACE_KCMYcm:
        return 6;
    default:
        return 1;
    }
}

bool renderPage(const RasterSpec& spec, const PageSpec& page, uint32_t w, uint32_t h,
                std::vector<uint8_t>* plane, std::string* error) {
    plane->assign(size_t(w) * h, 0);
    auto& p = *plane;
    switch (page.pattern) {
    case Pattern::Blank:
        break;
    case Pattern::Solid:
        std::fill(p.begin(), p.end(), uint8_t(page.value));
        break;
    case Pattern::GreyRamp:
        // Since x is less than w the result stays below 256; for w = 1024, x = 512 gives 128.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(uint64_t(x) * 256 / w);
        break;
    case Pattern::Noise: {
        uint32_t s = page.seed ? page.seed : 1;
        for (auto& b : p) b = uint8_t(xorshift(s) >> 11);
        break;
    }
    case Pattern::Text:
        drawText(p, w, h, spec.xdpi, page.seed);
        break;
    case Pattern::Plane:
        // The plane is copied unscaled, so it must hold exactly one byte for each pixel of the
        // page.
        if (page.plane.size() != p.size()) {
            if (error) *error = "plane holds " + std::to_string(page.plane.size()) + " bytes, the page " + std::to_string(p.size());
            return false;
        }
        p = page.plane;
        break;
    case Pattern::Pbm: {
        Bitmap local;
        const Bitmap* b = &page.pbm;
        // A bitmap already in the page is used without touching the file; writeRaster fills it
        // beforehand, while a direct caller may leave the loading to this branch.
        if (b->width == 0) {
            if (!readPbmFile(page.pbmPath, &local, error)) return false;
            b = &local;
        }
        // The image sits at the top left, unscaled: what exceeds the page is cropped, and what it
        // does not cover stays white.
        for (uint32_t y = 0; y < h && y < b->height; ++y)
            for (uint32_t x = 0; x < w && x < b->width; ++x)
                if (b->pixel(x, y)) p[size_t(y) * w + x] = uint8_t(page.value);
        break;
    }
    }
    return true;
}

// The resolutions must not be 0, as the derived page size divides by them; writeRaster checks this
// first. Zeroing the whole header also ends the strings, because strncpy is kept off the last byte
// of each field.
cups_page_header2_t makeHeader(const RasterSpec& spec, uint32_t w, uint32_t h) {
    cups_page_header2_t hd;
    std::memset(&hd, 0, sizeof hd);
    std::strncpy(hd.MediaClass, "", sizeof hd.MediaClass - 1);
    std::strncpy(hd.MediaType, spec.mediaType.c_str(), sizeof hd.MediaType - 1);
    std::strncpy(hd.cupsPageSizeName, spec.pageSizeName.c_str(), sizeof hd.cupsPageSizeName - 1);
    hd.HWResolution[0] = spec.xdpi;
    hd.HWResolution[1] = spec.ydpi;
    // For example, 4960 pixels at 600 dpi are 595.2 points, stored as 595.
    hd.PageSize[0] = spec.pageWidthPts ? spec.pageWidthPts : unsigned(std::lround(w * 72.0 / spec.xdpi));
    hd.PageSize[1] = spec.pageHeightPts ? spec.pageHeightPts : unsigned(std::lround(h * 72.0 / spec.ydpi));
    hd.ImagingBoundingBox[2] = hd.PageSize[0];
    hd.ImagingBoundingBox[3] = hd.PageSize[1];
    hd.cupsPageSize[0] = float(hd.PageSize[0]);
    hd.cupsPageSize[1] = float(hd.PageSize[1]);
    hd.cupsImagingBBox[2] = float(hd.PageSize[0]);
    hd.cupsImagingBBox[3] = float(hd.PageSize[1]);
    hd.Duplex = spec.duplex ? CUPS_TRUE : CUPS_FALSE;
    hd.Tumble = spec.tumble ? CUPS_TRUE : CUPS_FALSE;
    hd.NumCopies = spec.numCopies;
    hd.Collate = spec.collate ? CUPS_TRUE : CUPS_FALSE;
    hd.cupsWidth = w;
    hd.cupsHeight = h;
    hd.cupsBitsPerColor = spec.bitsPerColor;
    hd.cupsColorOrder = spec.colorOrder;
    hd.cupsColorSpace = spec.colorSpace;
    uint32_t channels = channelsOf(spec.colorSpace);
    hd.cupsNumColors = channels;
    hd.cupsBitsPerPixel = spec.colorOrder == CUPS_ORDER_CHUNKED ? spec.bitsPerColor * channels : spec.bitsPerColor;
    // Banded lines round each colour up to whole bytes, chunked lines only the line as a whole: 10
    // pixels of 1-bit CMYK take 2 * 4 = 8 bytes banded but 5 chunked.
    if (spec.colorOrder == CUPS_ORDER_BANDED)
        hd.cupsBytesPerLine = (w * spec.bitsPerColor + 7) / 8 * channels;
    else
        hd.cupsBytesPerLine = (w * hd.cupsBitsPerPixel + 7) / 8;
    return hd;
}

// The spec is checked before the stream is opened, but a page that fails later leaves the earlier
// pages already written to fd. Each exit after opening closes the raster stream, not fd.
bool writeRaster(int fd, const RasterSpec& spec, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (spec.colorOrder == CUPS_ORDER_PLANAR) return fail("planar colour order is not written by this tool");
    if (spec.bitsPerColor != 1 && spec.bitsPerColor != 2 && spec.bitsPerColor != 4 && spec.bitsPerColor != 8 &&
        spec.bitsPerColor != 16)
        return fail("bits per colour must be 1, 2, 4, 8 or 16");
    if (spec.xdpi == 0 || spec.ydpi == 0) return fail("resolution must not be 0");
    cups_raster_t* r = cupsRasterOpen(fd, spec.compressed ? CUPS_RASTER_WRITE_COMPRESSED : CUPS_RASTER_WRITE);
    if (!r) return fail("cupsRasterOpen failed");
    std::vector<uint8_t> plane, line;
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        const PageSpec& page = spec.pages[i];
        uint32_t w = spec.width, h = spec.height;
        Bitmap pbm;
        // The spec is const, so a bitmap loaded from a file goes into a copy of the page. It is
        // needed before drawing because its size may decide the page's.
        PageSpec resolved = page;
        if (page.pattern == Pattern::Pbm && page.pbm.width == 0) {
            if (!readPbmFile(page.pbmPath, &pbm, error)) {
                cupsRasterClose(r);
                return false;
            }
            resolved.pbm = pbm;
        }
        // Width and height fall back separately, and for each page anew, so pages made from
        // different images can differ in size.
        if (w == 0) w = resolved.pbm.width;
        if (h == 0) h = resolved.pbm.height;
        if (w == 0 || h == 0) {
            cupsRasterClose(r);
            return fail("page " + std::to_string(i + 1) + " has no width or height");
        }
        if (!renderPage(spec, resolved, w, h, &plane, error)) {
            cupsRasterClose(r);
            return false;
        }
        cups_page_header2_t hd = makeHeader(spec, w, h);
        if (!cupsRasterWriteHeader2(r, &hd)) {
            cupsRasterClose(r);
            return fail("cupsRasterWriteHeader2 failed on page " + std::to_string(i + 1));
        }
        for (uint32_t y = 0; y < h; ++y) {
            packLine(hd, plane.data() + size_t(y) * w, line);
            // packLine has sized the line to cupsBytesPerLine; a smaller count returned means the
            // write failed.
            if (cupsRasterWritePixels(r, line.data(), unsigned(line.size())) != line.size()) {
                cupsRasterClose(r);
                return fail("cupsRasterWritePixels failed on page " + std::to_string(i + 1) + " line " +
                            std::to_string(y));
            }
        }
    }
    cupsRasterClose(r);
    return true;
}

}  // namespace jobstream
