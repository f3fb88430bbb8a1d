// Delivery of one scanned page: decode, cut, draw band by band, send or write the bands,
// convert the raw file to the chosen format, publish the file to the client.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bundle.h"
#include "dither.h"
#include "driver_log.h"
#include "scanned_image.h"
#include "virtual_scanner.h"

namespace {

using BandInfoFn = ICAError (*)(CFValue*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                uint32_t, uint32_t, uint32_t, uint32_t, const void*);

// Stores v least significant byte first on a host of either byte order: 0x012C gives 2C 01 00 00.
// h must already hold at + 4 bytes.
void putLE(std::vector<uint8_t>& h, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Missing, non-numeric, zero and negative settings give 0, large ones stop at UINT32_MAX and
// fractions are dropped. startScanningWithParams refuses a page when one of its sizes comes out as
// 0.
uint32_t settingU32(const CFValue& settings, const char* key) {
    const CFValue& v = settings[key];
    if (!v.isNumber()) return 0;
    const double d = v.toReal();
    return d <= 0 ? 0 : d >= 4294967295.0 ? UINT32_MAX : uint32_t(d);
}

bool badNamePart(const std::string& s) {
    return s.find('/') != std::string::npos || s == "." || s == "..";
}

// Expands "~" and "~/Scans"; "~other/x" comes back unchanged. With HOME unset, "~/Scans" becomes
// "/Scans".
std::string expandTilde(const std::string& p) {
    if (p.empty() || p[0] != '~' || (p.size() > 1 && p[1] != '/')) return p;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + p.substr(1);
}

// lstat looks at the link itself, so a symbolic link with a missing target still counts as a taken
// name.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// A new file from a mkstemps template; the descriptor, -1 on failure.
int makeTemp(std::string& path, int suffixLen) {
    // mkstemps writes over the X's, so it needs a writable, NUL-terminated copy. suffixLen counts
    // the characters after the X's; path changes only on success.
    std::vector<char> t(path.begin(), path.end());
    t.push_back(0);
    const int fd = ::mkstemps(t.data(), suffixLen);
    if (fd >= 0) path.assign(t.data());
    return fd;
}

// umask can be read only by setting it, so the second call puts it back. A mask of 022 gives 0644,
// wider than the owner-only mode mkstemps uses.
mode_t fileModeFromUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return 0666 & ~m;
}

}  // namespace

// Twelve 32-bit fields fill offsets 0 to 44 and the mode text starts at 48. The zeroed buffer pads
// the text, so kRawHeaderSize must be at least 48 + 64 = 112. rewindRawFile skips the same size
// when the pixels are read back.
std::vector<uint8_t> buildRawHeader(const RawHeaderFields& f) {
    std::vector<uint8_t> h(kRawHeaderSize, 0);
    putLE(h, 0, uint32_t(kRawHeaderSize));
    putLE(h, 4, 1);
    putLE(h, 8, f.width);
    putLE(h, 12, f.height);
    putLE(h, 16, f.bytesPerRow);
    putLE(h, 20, f.samplesPerPixel);
    putLE(h, 24, f.bitsPerComponent);
    putLE(h, 28, f.bitsPerPixel);
    putLE(h, 32, f.colorModel);
    putLE(h, 36, 0);
    putLE(h, 40, f.orientation);
    putLE(h, 44, f.resolution);
    const size_t n = std::min<size_t>(f.colorSyncMode.size(), 63);  // always NUL-terminated
    std::memcpy(h.data() + 48, f.colorSyncMode.data(), n);
    return h;
}

// Gives two row sizes: bytesPerBitmapRow is what the renderer draws, bytesPerRow what is
// delivered. For width 10, type 0 at depth 1 draws 10 bytes and delivers 2, type 2 draws 40 and
// delivers 30, type 5 uses 40 for both. An unsupported pair returns before valid is set, so
// callers must test valid.
PageLayout pageLayoutFor(uint32_t pixelType, uint32_t d, uint64_t width) {
    PageLayout l;
    switch (pixelType) {
    // Depth 1 is still drawn as 8-bit grey, because the band loop reduces it to bits afterwards.
    // Other depths are delivered as 8-bit grey.
    case 0:
        l.drawFormat = PixelFormat::Gray8;
        l.bitsPerComponent = l.bitsPerPixel = d == 1 ? 1 : 8;
        l.packBits = d == 1;
        l.samplesPerPixel = 1;
        l.colorModel = kICDColorModelMonochrome;
        l.pixelDataType = 1;
        l.bytesPerRow = d == 1 ? (width + 7) / 8 : width;
        l.bytesPerBitmapRow = width;
        break;
    case 1:
        if (d != 8) return l;  // the renderer draws 8-bit grey only
        l.drawFormat = PixelFormat::Gray8;
        l.bitsPerComponent = l.bitsPerPixel = 8;
        l.samplesPerPixel = 1;
        l.colorModel = kICDColorModelMonochrome;
        l.pixelDataType = 1;
        l.bytesPerRow = l.bytesPerBitmapRow = width;
        break;
    case 2:
        if (d != 8) return l;
        l.drawFormat = PixelFormat::RGBA8;
        l.bitsPerComponent = 8;
        l.bitsPerPixel = 24;
        l.samplesPerPixel = 3;
        l.colorModel = kICDColorModelRGB;
        l.pixelDataType = 2;
        l.bytesPerRow = width * 3;
        l.bytesPerBitmapRow = width * 4;
        break;
    case 5:
        if (d != 8) return l;
        l.drawFormat = PixelFormat::CMYK8;
        l.bitsPerComponent = 8;
        l.bitsPerPixel = 32;
        l.samplesPerPixel = 4;
        l.colorModel = kICDColorModelCMYK;
        l.pixelDataType = 5;
        l.bytesPerRow = l.bytesPerBitmapRow = width * 4;
        break;
    default: return l;
    }
    l.valid = true;
    return l;
}

// ------------------------------------------------------------------ file names

std::string VirtualScanner::candidatePath(unsigned n) const {
    if (n == 0) return outputDir_ + "/" + outputStem_ + "." + outputExt_;
    return outputDir_ + "/" + outputStem_ + " " + std::to_string(n) + "." + outputExt_;
}

// Chooses the target name and creates the empty files the page is written to. After success the
// caller must end with publishPartial or discardPageFiles, or the temporary files stay behind.
ICAError VirtualScanner::setOutputFilePath() {
    if (badNamePart(documentName_) || badNamePart(documentExtension_)) return kICAParamErr;
    if (!documentFolderPath_.empty()) {
        outputDir_ = expandTilde(documentFolderPath_);
        outputStem_ = documentName_;
    } else {
        outputDir_ = ICDTemporaryFolder();
        if (outputDir_.empty()) return kICAInternalErr;
        char stem[16];
        // Object 0x1A2B gives "00001a2b_scan": 13 characters and the NUL, which fit in the 16.
        std::snprintf(stem, sizeof stem, "%08x_scan", deviceObjectInfo_ ? deviceObjectInfo_->icaObject : 0u);
        outputStem_ = stem;
    }
    while (outputDir_.size() > 1 && outputDir_.back() == '/') outputDir_.pop_back();
    outputExt_ = documentExtension_;
    documentFilePath_.clear();
    // Finds the first free name but does not reserve it; publishPartial searches again once the
    // page is complete.
    for (unsigned n = 0; n < 100000 && documentFilePath_.empty(); ++n)
        if (!exists(candidatePath(n))) documentFilePath_ = candidatePath(n);
    if (documentFilePath_.empty()) return kICAInternalErr;

    // The page is made under a name of its own beside the target and only linked to the
    // target when complete.
    partialPath_ = outputDir_ + "/.scan-XXXXXX.part";
    // 5 is the length of ".part". The file lies in the output folder because link() works only
    // within one file system.
    int fd = makeTemp(partialPath_, 5);
    if (fd < 0) {
        partialPath_.clear();
        LOG_INFO("Cannot create a file in %s: %s\n", outputDir_.c_str(), std::strerror(errno));
        return kICAInternalErr;
    }
    ::fchmod(fd, fileModeFromUmask());
    ::close(fd);
    // Raw output goes straight into the partial file. Other formats first collect the pixels in a
    // cache file, which saveImageWithWidth reads back.
    rawFileCachePath_.clear();
    if (!isDocumentUTI_ICA_RAW()) {
        const std::string tmp = ICDTemporaryFolder();
        std::string cache = tmp + "/icaRawImageXXXXXX.ica";
        fd = tmp.empty() ? -1 : makeTemp(cache, 4);
        // The cache file is removed right here on failure, since rawFileCachePath_ does not name
        // it yet and discardPageFiles would miss it.
        if (fd < 0 || cache.size() > 511) {
            if (fd >= 0) {
                ::close(fd);
                ::unlink(cache.c_str());
            }
            discardPageFiles();
            return kICAInternalErr;
        }
        ::close(fd);
        rawFileCachePath_ = cache;
    }
    return kICANoErr;
}

// link() fails with EEXIST instead of replacing a file, so if "scan.tif" was taken in the meantime
// the page becomes "scan 1.tif" and documentFilePath_ follows. On failure partialPath_ stays set,
// for the caller to discard.
ICAError VirtualScanner::publishPartial() {
    for (unsigned n = 0; n < 100000; ++n) {
        const std::string target = candidatePath(n);
        if (::link(partialPath_.c_str(), target.c_str()) == 0) {
            ::unlink(partialPath_.c_str());
            partialPath_.clear();
            documentFilePath_ = target;
            return kICANoErr;
        }
        if (errno != EEXIST) break;
    }
    LOG_INFO("Cannot publish %s: %s\n", documentFilePath_.c_str(), std::strerror(errno));
    return kICAInternalErr;
}

// Empty paths are skipped, so this also works when no files were made or some are already gone. A
// published file survives, because publishPartial has cleared partialPath_.
void VirtualScanner::discardPageFiles() {
    closeRawFile();
    if (!rawFileCachePath_.empty()) ::unlink(rawFileCachePath_.c_str());
    if (!partialPath_.empty()) ::unlink(partialPath_.c_str());
    rawFileCachePath_.clear();
    partialPath_.clear();
    documentFilePath_.clear();
}

// ------------------------------------------------------------------ raw file

bool VirtualScanner::openRawFileForWriting() {
    closeRawFile();
    const std::string& path = isDocumentUTI_ICA_RAW() ? partialPath_ : rawFileCachePath_;
    if (path.empty()) return false;
    // There is no O_CREAT: the file must exist already, made by setOutputFilePath.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns fd and fclose closes it; on failure fd must be closed by hand.
    rawFile_ = ::fdopen(fd, "wb");
    if (!rawFile_) {
        ::close(fd);
        return false;
    }
    // Must come before the first write. A buffer of 1 MiB can hold back a disk error until the
    // flush at the end of the page.
    std::setvbuf(rawFile_, nullptr, _IOFBF, 1 << 20);
    return true;
}

bool VirtualScanner::writeRawFileWithBuffer(const void* buffer, size_t size) {
    return rawFile_ && std::fwrite(buffer, 1, size, rawFile_) == size;
}

// Leaves the stream at the first pixel row. Raw output has no cache file, so this returns false
// for it.
bool VirtualScanner::openRawFileForReading() {
    closeRawFile();
    if (rawFileCachePath_.empty()) return false;
    const int fd = ::open(rawFileCachePath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    rawFile_ = ::fdopen(fd, "rb");
    if (!rawFile_) {
        ::close(fd);
        return false;
    }
    std::setvbuf(rawFile_, nullptr, _IOFBF, 1 << 20);
    return rewindRawFile();
}

size_t VirtualScanner::readRawFileWithBuffer(void* buffer, size_t size) {
    return rawFile_ ? std::fread(buffer, 1, size, rawFile_) : 0;
}

bool VirtualScanner::rewindRawFile() { return rawFile_ && std::fseek(rawFile_, long(kRawHeaderSize), SEEK_SET) == 0; }

size_t VirtualScanner::skipBytes(size_t count) {
    if (rawFile_) std::fseek(rawFile_, long(count), SEEK_CUR);
    return count;
}

void VirtualScanner::releaseProvider() { LOG_INFO("Release Provider\n"); }

// Clearing the pointer keeps a second call from closing twice. Errors are dropped here, so a
// writer must check its flush beforehand, as startScanningWithParams does.
void VirtualScanner::closeRawFile() {
    if (!rawFile_) return;
    std::fflush(rawFile_);
    std::fclose(rawFile_);
    rawFile_ = nullptr;
}

// ------------------------------------------------------------------ saving

ICAError VirtualScanner::saveImageWithWidth(uint32_t width, uint32_t height) {
    // Converts the cache file row by row and publishes the result; a BMP request is written as
    // TIFF. The cache file is deleted on success and failure alike, while a failed partial file is
    // left to the caller.
    std::string type = documentUTI_;
    if (type == kUTTypeBMP) type = kUTTypeTIFF;
    // Must give the same bytesPerRow as when the raw file was written, or the rows would be read
    // out of step.
    const PageLayout l = pageLayoutFor(pixelType(), bitDepth(), width);
    ImageSpec spec;
    spec.width = width;
    spec.height = height;
    spec.samplesPerPixel = l.samplesPerPixel;
    spec.bitsPerComponent = l.bitsPerComponent;
    spec.model = ICDColorModel(l.colorModel);
    if (xResolution() > 0) spec.dpiX = xResolution();
    if (yResolution() > 0) spec.dpiY = yResolution();
    ImageSpecApplyMetadata(&spec, metadata_);
    auto writer = l.valid ? ImageFileWriterCreate(type, spec) : nullptr;
    bool ok = false;
    if (!writer || partialPath_.empty() || !openRawFileForReading()) {
        LOG_INFO("    ERROR - CGImageDestinationCreateWithURL failed\n");
    } else {
        const int fd = ::open(partialPath_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        // After the first failure ok stays false, so neither further rows nor finish() run.
        ok = fd >= 0 && writer->begin(fd, spec);
        std::vector<uint8_t> row(size_t(l.bytesPerRow));
        for (uint32_t y = 0; ok && y < height; ++y)
            ok = getBytes(row.data(), row.size()) == row.size() && writer->writeRow(row.data());
        ok = ok && writer->finish();
        writer.reset();
        releaseProvider();
    }
    closeRawFile();
    if (!rawFileCachePath_.empty()) ::unlink(rawFileCachePath_.c_str());
    rawFileCachePath_.clear();
    if (!ok) return kICAInternalErr;
    return publishPartial();
}

// ------------------------------------------------------------------ one page

ICAError VirtualScanner::startScanningWithParams(ICD_ScannerStartPB*) {
    // Checks the sizes, prepares the files, draws and sends the bands, then converts and
    // publishes. A cancelled job still returns kICANoErr, but its files are removed and
    // documentFilePath_ is empty.
    InitThresholdTable();
    documentFilePath_.clear();  // names a file only once this page has written one
    const CFValue props = ImageSourceCopyProperties(pageData_.data(), pageData_.size());
    if (!props["PixelWidth"].isNumber() || !props["PixelHeight"].isNumber()) return kICAInternalErr;
    const uint32_t jw = uint32_t(props["PixelWidth"].toInt()), jh = uint32_t(props["PixelHeight"].toInt());
    const uint32_t W = settingU32(scanImageSettings_, "scanImageWidth");
    const uint32_t H = settingU32(scanImageSettings_, "scanImageHeight");
    const uint32_t devW = settingU32(scanImageSettings_, "widthPixelOfScanParam");
    const uint32_t devH = settingU32(scanImageSettings_, "heightPixelOfScanParam");
    LOG_INFO("jpeg widht=%d\n", int(jw));
    LOG_INFO("jpeg height=%d\n", int(jh));
    LOG_INFO("app scan widht=%d\n", int(W));
    LOG_INFO("app scan height=%d\n", int(H));
    LOG_INFO("hardware scan parameter widht=%d\n", int(devW));
    LOG_INFO("hardware scan parameter height=%d\n", int(devH));
    LOG_INFO("Begin image proccessing...\n");

    JpegSource source;
    if (!source.open(pageData_.data(), pageData_.size())) return kICAInternalErr;
    // The cut can't exceed the image: a devW of 2550 on an image 2480 wide gives 2480. The
    // renderer then scales the cut to W by H.
    const uint32_t cutW = std::min(devW, jw), cutH = std::min(devH, jh);
    if (cutW == 0 || cutH == 0 || W == 0 || H == 0) return kICAInternalErr;

    // With overview or scan-data progress on, the bands travel in the notifications only.
    const bool fileMode = progressNoData_ && !progressOverview_ && !progressScanData_;
    const uint32_t pt = pixelType(), depth = bitDepth();
    const PageLayout l = pageLayoutFor(pt, depth, W);
    char profilePath[64];
    std::snprintf(profilePath, sizeof profilePath, "vs-%d", int(::getpid()));
    // A 1-bit page asks for an 8-bit space because it is drawn in grey; RGB asks for 24 bits and
    // CMYK for 32.
    const ICDColorSpace cs =
        ICDCreateColorSpace(l.bitsPerPixel == 1 ? 8 : l.samplesPerPixel * 8, l.samplesPerPixel,
                            deviceObjectInfo_ ? deviceObjectInfo_->icaObject : 0, colorSyncMode_, nullptr,
                            ICDTemporaryFolder() + "/" + profilePath);
    if (!l.valid || !cs.valid) {
        LOG_INFO("No colour space for pixel type %u, depth %u\n", pt, depth);
        return kICAInternalErr;
    }
    // Every size that goes into a 32-bit field must fit.
    if (l.bytesPerBitmapRow * kBandLines > UINT32_MAX || l.bytesPerRow * kBandLines > UINT32_MAX)
        return kICAInternalErr;

    // Files are made only after the checks above, so those can return without cleaning up.
    if (fileMode) {
        const ICAError e = setOutputFilePath();
        if (e != kICANoErr) return e;
        RawHeaderFields f;
        f.width = W;
        f.height = H;
        f.bytesPerRow = uint32_t(l.bytesPerRow);
        f.samplesPerPixel = l.samplesPerPixel;
        f.bitsPerComponent = l.bitsPerComponent;
        f.bitsPerPixel = l.bitsPerPixel;
        f.colorModel = l.colorModel;
        f.orientation = metadata_["Orientation"].isNumber() ? uint32_t(metadata_["Orientation"].toInt()) : 1;
        const double xr = xResolution();
        // A missing resolution, or one too large for the field, is stored as 0; 299.9 is stored as
        // 299.
        f.resolution = xr > 0 && xr < 4294967295.0 ? uint32_t(xr) : 0;
        f.colorSyncMode = colorSyncMode_;
        const auto header = buildRawHeader(f);
        if (!openRawFileForWriting() || !writeRawFileWithBuffer(header.data(), header.size())) {
            discardPageFiles();
            return kICAInternalErr;
        }
    }

    BandRenderer renderer;
    if (!renderer.begin(&source, cutW, cutH, W, H, l.drawFormat)) {
        discardPageFiles();
        return kICAInternalErr;
    }
    // Drawn rows are at least as long as delivered ones, so one buffer serves both and the
    // conversions below work in place.
    std::vector<uint8_t> band(size_t(l.bytesPerBitmapRow) * kBandLines);
    BandInfoFn bandInfo = nullptr;
    // Looked up by name at run time and cast unchecked, so the symbol must have the BandInfoFn
    // signature. If it is missing, the notification goes out without the band.
    if (!fileMode && !progressOverview_ && progressScanData_)
        bandInfo = reinterpret_cast<BandInfoFn>(::dlsym(RTLD_DEFAULT, bandInfoSymbolName.c_str()));
    LOG_INFO("Try to band processing, bitmapNumBands=%d\n", int(H / kBandLines));

    bool failed = false;
    bool cancelled = false;
    // S is the first row of the band. If H is 2 * kBandLines + 5, the third and last band has L =
    // 5.
    for (uint32_t S = 0; S < H;) {
        if (userJobCancel_) {
            cancelled = true;
            break;
        }
        const uint32_t L = std::min(kBandLines, H - S);
        if (!renderer.draw(S, L, band.data(), size_t(l.bytesPerBitmapRow))) {
            LOG_INFO("Band at row %u could not be drawn\n", S);
            failed = true;
            break;
        }
        if (l.drawFormat == PixelFormat::RGBA8) {
            // Drops the fourth byte, moving pixel p from offset 4p to 3p. Pixel 2 goes from 8..10
            // to 6..8, so going forward does not overwrite a pixel still to be read; going
            // backward would.
            for (size_t p = 0, n = size_t(W) * L; p < n; ++p) {
                band[3 * p] = band[4 * p];
                band[3 * p + 1] = band[4 * p + 1];
                band[3 * p + 2] = band[4 * p + 2];
            }
        } else if (l.packBits) {
            // One bit per pixel, leftmost in the top bit, 1 for white; spare bits at the end of a
            // row stay 0. For W = 10, row 1 is read from offset 10 and written at 2 and 3.
            for (uint32_t y = 0; y < L; ++y) {
                const uint8_t* grey = band.data() + size_t(y) * W;
                uint8_t* out = band.data() + size_t(y) * size_t(l.bytesPerRow);
                // Packing in place: byte x/8 of a row is written after reading pixels x..x+7.
                for (uint32_t x = 0; x < W; x += 8) {
                    uint8_t byte = 0;
                    for (uint32_t b = 0; b < 8 && x + b < W; ++b) {
                        const int g = grey[x + b];
                        if (ditherIsWhite(g, CalcNewThreshold(g))) byte |= uint8_t(0x80 >> b);
                    }
                    out[x / 8] = byte;
                }
            }
        }
        // The length of the converted band, not of the drawn one. The check before the loop keeps
        // it within 32 bits.
        const uint32_t size = uint32_t(uint64_t(L) * l.bytesPerRow);
        const uint32_t bpr = uint32_t(l.bytesPerRow);
        CFValue dict = CFValue::dictionary();
        dict.set(kICANotificationTypeKey, kICANotificationTypeScanProgressStatus);
        if (progressOverview_) {
            ICDAddImageInfoToNotificationDictionary(&dict, W, H, bpr, S, L, size, band.data());
        } else if (progressScanData_) {
            if (bandInfo)
                bandInfo(&dict, W, H, l.bitsPerPixel, l.bitsPerComponent, l.samplesPerPixel, 0, l.pixelDataType, bpr,
                         S, L, size, band.data());
        } else if (fileMode) {
            // In file mode the client is told the progress with size 0 and no data, as the pixels
            // go to the file.
            ICDAddImageInfoToNotificationDictionary(&dict, W, H, bpr, S, L, 0, nullptr);
            if (!writeRawFileWithBuffer(band.data(), size)) {
                LOG_INFO("Writing the raw file failed: %s\n", std::strerror(errno));
                failed = true;
                break;
            }
        }
        int32_t reply = 0;
        // Waiting lets the client cancel after this band, and the loop then stops before drawing
        // the next. If sending fails, the flag keeps its value.
        if (sendNotification(std::move(dict), true, &reply) == kICANoErr) userJobCancel_ = reply == kICAUserCanceledErr;
        S += L;
    }
    // Buffered writes may fail only when flushed, so a full disk can show up here. closeRawFile
    // would drop that error.
    if (fileMode && rawFile_) {
        if (std::fflush(rawFile_) != 0 || std::ferror(rawFile_)) failed = true;
        closeRawFile();
    }
    if (!cancelled && userJobCancel_ && fileMode) cancelled = true;  // the last band's reply
    if (failed) {
        discardPageFiles();
        return kICAInternalErr;
    }
    if (fileMode) {
        if (cancelled) {
            discardPageFiles();
        } else if (!isDocumentUTI_ICA_RAW()) {
            LOG_INFO("To save Image...\n");
            if (saveImageWithWidth(W, H) != kICANoErr) {
                discardPageFiles();
                return kICAInternalErr;
            }
        } else if (publishPartial() != kICANoErr) {
            discardPageFiles();
            return kICAInternalErr;
        }
    }
    LOG_INFO("Band processing is end\n");

    if (!cancelled && documentFolderPath_.empty() && fileMode && networkParams_.size() > 0) {
        LOG_INFO("When work in network, new ICA Object create...\n");
        struct stat st;
        // Object sizes and read offsets are 32 bits wide, so a larger file could not be described
        // or read to its end.
        if (::stat(documentFilePath_.c_str(), &st) == 0 && uint64_t(st.st_size) > UINT32_MAX) {
            LOG_INFO("%s is too large to offer\n", documentFilePath_.c_str());
            return kICAInternalErr;
        }
        auto image = ScannedImage::initWithFilePath(documentFilePath_, this, W, H);
        if (image && deviceObjectInfo_) {
            scannedImages_.push_back(image);
            ICAObject obj = 0;
            // Without an object number the image can't be found by the methods below, so its entry
            // is taken back.
            if (ICDScannerNewObjectInfoCreated(deviceObjectInfo_, 0, &obj) != kICANoErr) {
                scannedImages_.pop_back();
            } else {
                image->setIcaObject(obj);
                CFValue d = CFValue::dictionary();
                d.set(kICANotificationTypeKey, kICANotificationTypeObjectAdded);
                ICD_SendNotificationPB pb;
                d.set(kICANotificationICAObjectKey, obj);
                pb.notificationDictionary = std::move(d);
                ICDSendNotificationAndWaitForReply(&pb);
            }
        }
    }
    LOG_INFO("Scan Over\n");
    return kICANoErr;
}

// ------------------------------------------------------------------ objects

ICAError VirtualScanner::updateObjectInfo(ScannerObjectInfo* record, uint32_t index) {
    if (!record || index >= scannedImages_.size() || !scannedImages_[index]) return kICAParamErr;
    *record = scannedImages_[index]->objectInfo();
    return kICANoErr;
}

// length holds the bytes wanted and, on return, the bytes read. Asking for 1000 bytes at offset
// 900 of a 1200-byte file gives 300 and kICANoErr; starting at the end gives 0.
ICAError VirtualScanner::readFileDataWithObjectInfo(const ScannerObjectInfo* record, char* buffer, uint32_t offset,
                                                    uint32_t* length) {
    if (!record || !length) return kICAParamErr;
    const uint32_t want = *length;
    *length = 0;
    for (const auto& img : scannedImages_) {
        if (!img || img->icaObject() != record->icaObject) continue;
        const int fd = ::open(img->filePath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return kICAParamErr;
        uint32_t got = 0;
        while (buffer && got < want) {
            // pread may return less than asked, so the loop goes on, and repeats a call broken by
            // a signal. The end of the file or another error keeps what was read so far.
            const ssize_t r = ::pread(fd, buffer + got, want - got, off_t(offset) + off_t(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += uint32_t(r);
        }
        ::close(fd);
        *length = got;
        return kICANoErr;
    }
    return kICAParamErr;
}

// Deletes the file too. The path lives in the entry, so unlink comes before erase(), which also
// invalidates the iterator.
ICAError VirtualScanner::removeObject(const ScannerObjectInfo* record) {
    if (!record) return kICAParamErr;
    for (auto it = scannedImages_.begin(); it != scannedImages_.end(); ++it) {
        if (!*it || (*it)->icaObject() != record->icaObject) continue;
        ::unlink((*it)->filePath().c_str());
        scannedImages_.erase(it);
        return kICANoErr;
    }
    return kICAParamErr;
}

// Returns the area given by D as w * h inverted RGB pixels without row padding, or an empty vector
// when VF_Invert is not 1 or the input can't be used.
std::vector<uint8_t> VirtualScanner::newInvertedRect(const CFValue& D) {
    const CFValue* invert = getValueForVendorFeature("VF_Invert");
    if (!invert || invert->toInt() != 1) return {};
    const double x = D["ICAP_XRESOLUTION"]["value"].toReal(), y = D["ICAP_YRESOLUTION"]["value"].toReal();
    const CFValue props = ImageSourceCopyProperties(pageData_.data(), pageData_.size());
    if (!props["PixelWidth"].isNumber() || !props["PixelHeight"].isNumber()) return {};
    const double pw = props["PixelWidth"].toReal(), ph = props["PixelHeight"].toReal();
    const double nx = xNativeResolution(), ny = yNativeResolution();
    if (nx <= 0 || ny <= 0) return {};
    // Requested pixels per image pixel. With physical width 2550, native resolution 300, x = 200
    // and an image 3400 wide, 2550 / 300 * 200 = 1700 and sx = 0.5, so an offset of 100 lies at
    // image pixel 200.
    const double sx = physicalWidth() / nx * x / pw, sy = physicalHeight() / ny * y / ph;
    // Writing !(sx > 0) also catches NaN, which sx <= 0 would let through.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return {};
    const int64_t w = D["width"].toInt(0), h = D["height"].toInt(0);
    const double ox = std::trunc(D["offsetX"].toReal(0)), oy = std::trunc(D["offsetY"].toReal(0));
    // Bounding w and h first keeps the 64-bit product from wrapping. The limit of 67,108,864
    // pixels holds the result to 192 MiB.
    if (w <= 0 || h <= 0 || w > 0xFFFFFFFFll || h > 0xFFFFFFFFll || uint64_t(w) * uint64_t(h) > (64ull << 20))
        return {};
    // The cut, clipped to the image; nothing when it lies outside.
    double cx = ox / sx, cy = oy / sy, cw = double(w) / sx, ch = double(h) / sy;
    // The part outside comes off the width before the origin moves to 0: cx = -10 with cw = 100
    // gives cw = 90.
    if (cx < 0) cw += cx, cx = 0;
    if (cy < 0) ch += cy, cy = 0;
    if (cx >= pw || cy >= ph) return {};
    cw = std::min(cw, pw - cx);
    ch = std::min(ch, ph - cy);
    const uint32_t icx = uint32_t(cx), icy = uint32_t(cy);
    // Sizes are rounded, so one under half a pixel becomes 0 and is refused next.
    const uint32_t icw = uint32_t(std::lround(cw)), ich = uint32_t(std::lround(ch));
    if (icw == 0 || ich == 0) return {};
    JpegSource src;
    BandRenderer r;
    if (!src.open(pageData_.data(), pageData_.size()) ||
        !r.begin(&src, icw, ich, uint32_t(w), uint32_t(h), PixelFormat::RGBA8, icx, icy))
        return {};
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    std::vector<uint8_t> band(size_t(w) * 4 * kBandLines);
    for (uint32_t S = 0; S < uint32_t(h);) {
        const uint32_t L = std::min<uint32_t>(kBandLines, uint32_t(h) - S);
        if (!r.draw(S, L, band.data(), size_t(w) * 4)) return {};
        uint8_t* o = out.data() + size_t(S) * size_t(w) * 3;
        // Here source and target are separate buffers; the fourth byte is dropped and 0 becomes
        // 255.
        for (size_t p = 0, n = size_t(w) * L; p < n; ++p) {
            o[3 * p] = 255 - band[4 * p];
            o[3 * p + 1] = 255 - band[4 * p + 1];
            o[3 * p + 2] = 255 - band[4 * p + 2];
        }
        S += L;
    }
    return out;
}
