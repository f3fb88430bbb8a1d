/*
 * Turns a finished page file into the record a client sees for it. initWithFilePath checks the
 * file, then fills in its size, dimensions, name and a creation date taken from the clock, not
 * from the file. The object number is left for the caller to set.
 */
#include "scanned_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

void formatCreationDate(char (&out)[20]) {
    char buf[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    size_t n = 0;
    if (::localtime_r(&now, &tm)) n = std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &tm);
    if (n == 0) std::snprintf(buf, sizeof buf, "0000:00:00 00:00:00");
    // Cut to the field: a year past 9999 would not fit.
    const size_t len = std::min(std::strlen(buf), sizeof out - 1);
    std::memcpy(out, buf, len);
    out[len] = '\0';
}

std::shared_ptr<ScannedImage> ScannedImage::initWithFilePath(const std::string& path, VirtualScanner* scanner,
                                                             uint32_t width, uint32_t height) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    auto img = std::make_shared<ScannedImage>();
    img->path_ = path;
    ScannerObjectInfo& i = img->info_;
    i.icaObjectInfo.objectType = kICAObjectTypeFile;
    i.icaObjectInfo.objectSubtype = kICAObjectSubtypeImage;
    i.privateData = scanner;
    // Keeps the low 32 bits; startScanningWithParams turns larger files away before calling this.
    i.dataSize = uint32_t(uint64_t(st.st_size) & 0xFFFFFFFFu);
    i.dataWidth = width;
    i.dataHeight = height;
    const auto slash = path.rfind('/');
    // Keeps what follows the last slash, cut to the field if too long.
    std::snprintf(i.name, sizeof i.name, "%s", path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    formatCreationDate(i.creationDate);
    return img;
}
