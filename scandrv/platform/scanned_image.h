#pragma once
// One published page file, offered to the client as an image object.
#include <memory>
#include <string>

#include "icd.h"

class VirtualScanner;

// The record date text: "%Y:%m:%d %H:%M:%S" of the local time, or zeros.
void formatCreationDate(char (&out)[20]);

class ScannedImage {
public:
    // Null when no regular file exists at the path.
    static std::shared_ptr<ScannedImage> initWithFilePath(const std::string& path, VirtualScanner* scanner,
                                                          uint32_t width, uint32_t height);
    ICAObject icaObject() const { return info_.icaObject; }
    void setIcaObject(ICAObject o) { info_.icaObject = o; }
    const std::string& filePath() const { return path_; }
    ScannerObjectInfo objectInfo() const { return info_; }

private:
    std::string path_;
    ScannerObjectInfo info_;
};
