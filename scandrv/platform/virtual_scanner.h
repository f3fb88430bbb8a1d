#pragma once
// The scanner object: one per open device. It keeps the device record and the session,
// the functional units and their capabilities from the bundle's property list, the
// client's parameters, the buttons, and it delivers scanned pages (image_delivery.cpp).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cfvalue.h"
#include "icd.h"
#include "imaging.h"

class ScannedImage;

// Button codes.
constexpr uint32_t kButtonScan = ICDFourCC("scan");
constexpr uint32_t kButtonCopy = ICDFourCC("copy");
constexpr uint32_t kButtonMail = ICDFourCC("mail");
constexpr uint32_t kButtonWeb = ICDFourCC("web ");

// The suite's notification names: prefix + ".scanner." + what.
std::string scannerNotificationName(const char* what);

// The 112-byte header of a raw page file.
constexpr size_t kRawHeaderSize = 112;
struct RawHeaderFields {
    uint32_t width = 0, height = 0, bytesPerRow = 0, samplesPerPixel = 0, bitsPerComponent = 0, bitsPerPixel = 0;
    uint32_t colorModel = 0, orientation = 1, resolution = 0;
    std::string colorSyncMode;
};
std::vector<uint8_t> buildRawHeader(const RawHeaderFields& f);

// The delivered layout of a page for a pixel type and bit depth (see newColorspace...).
struct PageLayout {
    bool valid = false;
    PixelFormat drawFormat = PixelFormat::Gray8;
    uint32_t bitsPerComponent = 0;  // as delivered (1 for packed black and white)
    uint32_t bitsPerPixel = 0;      // as delivered
    uint32_t samplesPerPixel = 0;   // as delivered
    uint32_t colorModel = 0;
    uint32_t pixelDataType = 0;
    bool packBits = false;
    uint64_t bytesPerRow = 0;        // delivered
    uint64_t bytesPerBitmapRow = 0;  // drawn
};
PageLayout pageLayoutFor(uint32_t pixelType, uint32_t bitDepth, uint64_t width);

// Bands of a page: 256 lines, the last one the rest.
constexpr uint32_t kBandLines = 256;

class VirtualScanner : public std::enable_shared_from_this<VirtualScanner> {
public:
    VirtualScanner();
    virtual ~VirtualScanner();
    VirtualScanner(const VirtualScanner&) = delete;
    VirtualScanner& operator=(const VirtualScanner&) = delete;

    // The root initialisation (fields empty), then the location or the parameters.
    virtual bool initWithLocationID(uint32_t locationID);
    virtual bool initWithParameters(const CFValue& params);
    void init();  // brand "Zelmar", empty type, orientations 0, no page data

    // Properties.
    uint32_t usbLocationID() const { return usbLocationID_; }
    const CFValue& networkParams() const { return networkParams_; }
    ScannerObjectInfo* deviceObjectInfo() const { return deviceObjectInfo_; }
    void setDeviceObjectInfo(ScannerObjectInfo* info) { deviceObjectInfo_ = info; }
    const std::string& propertyListPath() const { return propertyListPath_; }
    void setPropertyListPath(const std::string& p) { propertyListPath_ = p; }
    const std::string& deviceInfoPath() const { return deviceInfoPath_; }
    void setDeviceInfoPath(const std::string& p) { deviceInfoPath_ = p; }
    bool scannerSessionOpened() const { return scannerSessionOpened_; }
    void setScannerSessionOpened(bool v) { scannerSessionOpened_ = v; }
    const std::string& selectedFunctionalUnitTypeString() const { return selectedUnit_; }
    void setSelectedFunctionalUnitTypeString(const std::string& s) { selectedUnit_ = s; }
    bool devicePollsForButtonPresses() const { return devicePollsForButtonPresses_; }
    void setDevicePollsForButtonPresses(bool v) { devicePollsForButtonPresses_ = v; }
    uint32_t lastButtonPressed() const { return lastButtonPressed_; }
    void setLastButtonPressed(uint32_t code);  // stores it and notifies the client
    bool sendProgressNotificationsWithOverviewData() const { return progressOverview_; }
    bool sendProgressNotificationsWithScanData() const { return progressScanData_; }
    bool sendProgressNotificationsWithoutData() const { return progressNoData_; }
    void setSendProgressNotificationsWithOverviewData(bool v) { progressOverview_ = v; }
    void setSendProgressNotificationsWithScanData(bool v) { progressScanData_ = v; }
    void setSendProgressNotificationsWithoutData(bool v) { progressNoData_ = v; }
    const std::string& colorSyncMode() const { return colorSyncMode_; }
    const CFValue& scannedImageMetadata() const { return metadata_; }
    const std::string& documentFolderPath() const { return documentFolderPath_; }
    const std::string& documentName() const { return documentName_; }
    const std::string& documentUTI() const { return documentUTI_; }
    const std::string& documentExtension() const { return documentExtension_; }
    const std::string& documentFilePath() const { return documentFilePath_; }
    void setDocumentFolderPath(const std::string& s) { documentFolderPath_ = s; }
    void setDocumentName(const std::string& s) { documentName_ = s; }
    void setDocumentUTI(const std::string& s) { documentUTI_ = s; }
    void setDocumentExtension(const std::string& s) { documentExtension_ = s; }
    int32_t evenPageOrientation() const { return evenPageOrientation_; }
    int32_t oddPageOrientation() const { return oddPageOrientation_; }
    uint32_t maxProgressBandSize() const { return maxProgressBandSize_; }
    const std::string& productName() const { return productName_; }
    void setProductName(const std::string& s) { productName_ = s; }
    const std::string& brandName() const { return brandName_; }
    void setBrandName(const std::string& s) { brandName_ = s; }
    bool isADFMachine() const { return isADFMachine_; }
    void setIsADFMachine(bool v) { isADFMachine_ = v; }
    bool isDADFMachine() const { return isDADFMachine_; }
    void setIsDADFMachine(bool v) { isDADFMachine_ = v; }
    bool userJobCancel() const { return userJobCancel_; }
    void setUserJobCancel(bool v) { userJobCancel_ = v; }
    CFValue& scanImageSettings() { return scanImageSettings_; }
    const CFValue& functionalUnitSettings() const { return functionalUnitSettings_; }

    // The current page's compressed data; the object keeps it until the next page or its end.
    void setPageData(std::vector<uint8_t> data) { pageData_ = std::move(data); }
    void clearPageData() { pageData_.clear(); pageData_.shrink_to_fit(); }
    const std::vector<uint8_t>& pageData() const { return pageData_; }

    std::string name() const;
    uint32_t numberOfScannedImages() const { return uint32_t(scannedImages_.size()); }
    bool isDocumentUTI_ICA_RAW() const;

    void readProperties();
    ICAError addPropertiesToDictionary(CFValue* dict);
    ICAError openSessionWithParams(ICD_ScannerOpenSessionPB* pb);
    ICAError closeSessionWithParams(ICD_ScannerCloseSessionPB* pb);
    ICAError getSelectedFunctionalUnitParams(ICD_ScannerGetParametersPB* pb);
    ICAError setSelectedFunctionalUnitParams(ICD_ScannerSetParametersPB* pb);

    // Capabilities of the selected unit; null when missing or unreadable.
    const CFValue* getValueForKey(const std::string& key) const;
    const CFValue* getValueForVendorFeature(const std::string& name) const;
    void setValueForKey(const std::string& key, const CFValue& dict);
    void setValuesForVendorFeaturesFromDictionary(const CFValue& dict);
    void updateScanParamsUsingValuesInDictionary(const CFValue& dict);

    uint32_t bitDepth() const;
    uint32_t pixelType() const;
    uint32_t duplex() const;
    double xResolution() const;
    double yResolution() const;
    double xNativeResolution() const;
    double yNativeResolution() const;
    double physicalWidth() const;
    double physicalHeight() const;

    // Notifications to the client.
    ICAError feederNoPaperMsg();
    ICAError feederPaperJamMsg();
    ICAError feederCoverOpenMsg();
    ICAError showErrorMessage(const std::string& text);
    ICAError requestOverviewScanMsg();
    ICAError showWarmUpMsg();
    ICAError doneWarmUpMsg();

    // Buttons.
    void startReceivingButtonPressesFromDevice();
    void stopReceivingButtonPressesFromDevice();
    void buttonPressed(uint32_t code);
    void acquireButtonPress();
    static void scannerButtonNotificationCallback(void* observer, const std::string& name);

    // Image delivery.
    virtual ICAError startScanningWithParams(ICD_ScannerStartPB* pb);
    ICAError setOutputFilePath();
    bool openRawFileForWriting();
    bool writeRawFileWithBuffer(const void* buffer, size_t size);
    bool openRawFileForReading();
    size_t readRawFileWithBuffer(void* buffer, size_t size);
    bool rewindRawFile();
    void closeRawFile();
    ICAError saveImageWithWidth(uint32_t width, uint32_t height);
    ICAError updateObjectInfo(ScannerObjectInfo* record, uint32_t index);
    ICAError readFileDataWithObjectInfo(const ScannerObjectInfo* record, char* buffer, uint32_t offset,
                                        uint32_t* length);
    ICAError removeObject(const ScannerObjectInfo* record);
    // The sequential data provider over the raw file.
    size_t getBytes(void* buffer, size_t size) { return readRawFileWithBuffer(buffer, size); }
    size_t skipBytes(size_t count);
    void rewind() { rewindRawFile(); }
    void releaseProvider();
    // The 'area' overlay: w x h x 3 inverted RGB bytes, or nothing (empty).
    std::vector<uint8_t> newInvertedRect(const CFValue& dict);
    const std::vector<std::shared_ptr<ScannedImage>>& scannedImages() const { return scannedImages_; }
    void createScannedImagesList() { scannedImages_.clear(); }

    // Seams for tests: the unit switch delay, and the name under which the band-info
    // call is looked up at run time.
    static std::function<void(double seconds)> sleepFunction;
    static std::string bandInfoSymbolName;

protected:
    ICAError sendNotification(CFValue dict, bool wait, int32_t* replyCode = nullptr);
    std::string localizedString(const std::string& key) const;

    // Page state of image_delivery.cpp.
    void discardPageFiles();

    uint32_t usbLocationID_ = 0;
    CFValue networkParams_;
    ScannerObjectInfo* deviceObjectInfo_ = nullptr;
    std::string propertyListPath_, deviceInfoPath_;
    bool scannerSessionOpened_ = false;
    CFValue propertyList_;
    CFValue functionalUnitSettings_;
    std::string selectedUnit_;
    CFValue scanImageSettings_;
    bool devicePollsForButtonPresses_ = false;
    uint32_t lastButtonPressed_ = 0;
    bool progressOverview_ = false, progressScanData_ = false, progressNoData_ = false;
    std::string colorSyncMode_;
    CFValue metadata_;
    std::string documentFolderPath_, documentName_, documentUTI_, documentExtension_, documentFilePath_;
    std::vector<std::shared_ptr<ScannedImage>> scannedImages_;
    std::string rawFileCachePath_;  // the cache (or, for the raw type, the unpublished page)
    FILE* rawFile_ = nullptr;
    std::vector<uint8_t> pageData_;
    bool userJobCancel_ = false;
    bool isADFMachine_ = false, isDADFMachine_ = false;
    int32_t evenPageOrientation_ = 0, oddPageOrientation_ = 0;
    uint32_t maxProgressBandSize_ = 0;
    std::string productName_, brandName_;
    bool receivingButtons_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Where the page goes: a partial file beside the target, linked to the first free name.
    std::string partialPath_;
    std::string outputDir_, outputStem_, outputExt_;
    ICAError publishPartial();
    std::string candidatePath(unsigned n) const;
};
