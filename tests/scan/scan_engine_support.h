#pragma once
// A scan engine wired to a simulated scanner over TCP, with a private save
// folder and cache folder, and a record of every callback in order.
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/devicemanager.h"
#include "devsim_scanner.h"
#include "scan/scannerapp.h"

namespace scantest {

struct Event {
    enum Kind { Progress, PageEnd } kind;
    int value;
    QString path;
    bool back;
    int64_t bytes = 0;  // page ends: the request's bytes received
};

// Stands in for the worker: the callbacks find it through the request's owner.
struct Recorder {
    std::mutex lock;
    std::vector<Event> events;
    std::function<void(ScanSettings*, int)> onProgress;  // optional, on the calling thread
    std::vector<QString> pageFiles() ;
    std::vector<int> pageResults();
    std::vector<Event> snapshot();
};

void progressCallback(ScanSettings* request);
void pageEndCallback(ScanSettings* request, int result);

// A decoded image: width, height, components (1 or 3), samples.
struct Image {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> samples;
};
// The page file through djpeg; empty on failure.
Image djpeg(const QString& path);
// The JFIF density of a JPEG file (unit 1 dots per inch); false without a JFIF header.
bool jfifDensity(const QString& path, int* unit, int* x, int* y);
// Mean absolute difference between two images of the same size; -1 when they differ in size.
double meanDifference(const Image& a, const Image& b);
// What the page should look like: the simulator's raster cut, scaled to
// width x height by area (or row repetition), turned when asked, in the
// page's components.
Image expectedPage(const devsim::ScanPageRecord& page, int width, int height, int components, bool turned);

class EngineRig {
public:
    EngineRig();
    ~EngineRig();
    devsim::SimulatedScanner sim;
    DeviceManager manager;
    std::unique_ptr<ScannerApp> app;
    Recorder recorder;
    std::vector<int> waits;
    std::string dir;
    QString saveFolder, cacheFolder;
    Printer_struct printer;
    bool started = false;

    // A request stamped with the engine's cancel count, owned by the recorder.
    ScanSettings request(int source, int paper, int resolution, int colour, int duplex = 0);
    int scan(ScanSettings* request);
    // Waits (bounded) until the device has taken `command` `times` times: after an
    // abort the unlock reads the abort's status, so the scan may end before the
    // device has read the unlock.
    bool deviceTook(char command, int times = 1);
    std::vector<std::string> folderEntries() const;
    std::vector<std::string> cacheEntries() const;
};

}  // namespace scantest
