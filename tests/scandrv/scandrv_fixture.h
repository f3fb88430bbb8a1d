/*
 * Gives each driver test a fresh environment and the means to look at what the driver did.
 * DriverTest::SetUp redirects the environment to a new folder, starts the driver and installs
 * FakeHost, which records the driver's calls and answers as the test has configured it; TearDown
 * undoes this. openNetwork goes through the driver's entry table, and objectOf then finds the
 * scanner object in the record. makeJpeg runs cjpeg and djpeg, so both must be installed.
 * Environment, entry table and host are process-wide, so two of these tests can't run at once in
 * one process.
 */
#pragma once
// Shared pieces of the driver tests: a recording host, a private temporary folder with
// TMPDIR and an unreachable session bus, fixture JPEGs made with cjpeg, PNM reading.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bundle.h"
#include "driver_entries.h"
#include "icd.h"
#include "notify.h"
#include "run_command.h"
#include "virtual_scanner.h"
#include "zelmar_scanner.h"

namespace scandrvtest {

// The public fields are both the record and the controls: a test sets connectResult, refuseObjects
// or cancelAtWait before it acts, and reads notes and connects afterwards.
class FakeHost : public ICDHost {
public:
    struct Note {
        CFValue dict;
        // True if the sender passed a reply pointer and so expects an answer.
        bool waited;
    };
    std::vector<Note> notes;
    std::vector<uint32_t> connects;
    ICAError connectResult = 0;
    bool refuseObjects = false;
    ICAObject nextObject = 500;
    int cancelAtWait = 0;  // the n-th waiting notification gets -128
    int waits = 0;

    ICAError connectUSBDevice(uint32_t loc) override {
        connects.push_back(loc);
        return connectResult;
    }
    ICAError sendNotification(const CFValue& dict, int32_t* reply) override {
        notes.push_back({dict, reply != nullptr});
        // Only notifications with a reply pointer are counted. With cancelAtWait 2 the first gets
        // 0, the second the cancel code, the third 0 again; the default 0 never matches, since the
        // count starts at 1.
        if (reply) *reply = ++waits == cancelAtWait ? kICAUserCanceledErr : 0;
        return 0;
    }
    ICAError newObjectInfoCreated(const ScannerObjectInfo&, uint32_t, ICAObject* obj) override {
        // A refusal leaves *obj untouched and uses up no object number.
        if (refuseObjects) return kICAParamErr;
        *obj = nextObject++;
        return 0;
    }
    std::vector<CFValue> ofType(const char* type) const {
        std::vector<CFValue> out;
        for (const auto& n : notes)
            if (n.dict[kICANotificationTypeKey].toString() == type) out.push_back(n.dict);
        return out;
    }
};

// Returns an empty string on failure. An empty TMPDIR counts as unset. mkdtemp replaces the X's in
// place, so it needs a writable, zero-terminated copy.
inline std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/scandrv-test-XXXXXX";
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    if (!::mkdtemp(b.data())) return "";
    return b.data();
}

inline void removeTree(const std::string& dir) {
    // The length test keeps rm -rf away from an empty name, which a failed makeTempDir returns,
    // and from short paths such as "/tmp".
    if (dir.size() > 8) testsupport::run_command({"rm", "-rf", dir});
}

// A file that can't be opened gives an empty vector, just like an empty file.
inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const void* data, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(n));
}

inline bool exists(const std::string& p) {
    struct stat st;
    // lstat doesn't follow links, so a dangling symbolic link counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
};

// Reads P5/P6 (8-bit) files.
inline Pnm readPnm(const std::string& path) {
    Pnm p;
    const auto bytes = readFile(path);
    // Only the first 64 bytes are parsed as text, which is ample for the short headers expected
    // here; a header with comment lines isn't understood.
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream ss(head);
    std::string magic;
    int maxval = 0;
    ss >> magic >> p.width >> p.height >> maxval;
    // Anything else gives an empty Pnm, with width, height and channels 0.
    if ((magic != "P5" && magic != "P6") || maxval != 255) return {};
    p.channels = magic == "P5" ? 1 : 3;
    // One whitespace byte separates maxval from the pixels. For "P5\n4 2\n255\n" the stream stops
    // at 10, on the newline, and the pixels start at 11.
    const size_t at = size_t(ss.tellg()) + 1;
    p.pixels.assign(bytes.begin() + long(at), bytes.end());
    return p;
}

// A JPEG made by cjpeg from pixels given per position; the decoded pixels by djpeg.
struct Fixture {
    std::vector<uint8_t> jpeg;
    Pnm decoded;
};

// Pixels are asked for row by row, channels innermost. JPEG is lossy, so tests should compare with
// decoded rather than with the pixel function. The files stay in dir, and a second call with the
// same name overwrites them.
inline Fixture makeJpeg(const std::string& dir, const std::string& name, int w, int h, int channels,
                        const std::function<uint8_t(int x, int y, int c)>& pixel, int quality = 95) {
    const std::string pnm = dir + "/" + name + (channels == 1 ? ".pgm" : ".ppm");
    const std::string jpg = dir + "/" + name + ".jpg";
    const std::string dec = dir + "/" + name + ".dec";
    std::ofstream out(pnm, std::ios::binary);
    out << (channels == 1 ? "P5\n" : "P6\n") << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) out.put(char(pixel(x, y, c)));
    // Flushes the picture to disk before cjpeg opens it.
    out.close();
    Fixture f;
    auto r = testsupport::run_command({"cjpeg", "-quality", std::to_string(quality), "-outfile", jpg, pnm});
    // Both fields are filled only after both tools succeed, so a failure of either returns an
    // empty jpeg.
    if (r.exitCode != 0) return f;
    r = testsupport::run_command({"djpeg", "-pnm", "-outfile", dec, jpg});
    if (r.exitCode != 0) return f;
    f.jpeg = readFile(jpg);
    f.decoded = readPnm(dec);
    return f;
}

// Wraps a value with the type tag of a single-value setting; valueDict does the same without the
// tag.
inline CFValue one(CFValue v) {
    CFValue d = CFValue::dictionary();
    d.set("type", "TWON_ONEVALUE");
    d.set("value", v);
    return d;
}
inline CFValue valueDict(CFValue v) {
    CFValue d = CFValue::dictionary();
    d.set("value", v);
    return d;
}

// Driver state for one test: a private TMPDIR, no reachable bus, the built bundle,
// the entry table and a recording host.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        ::mkdir((dir + "/tmp").c_str(), 0700);
        // Unset and empty are stored alike, and TearDown unsets the variable in both cases.
        savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);
        DarwinNotifyReset();
        BundleSetResourceDir(SCANDRV_TEST_BUNDLE_DIR);
        scandrvStartup(nullptr);
        ICDSetHost(&host);
    }
    void TearDown() override {
        // The driver shuts down while the host is still installed. The host is a member of this
        // fixture, so its pointer must be withdrawn before the fixture is destroyed.
        scandrvShutdown();
        ICDSetHost(nullptr);
        // These are replaceable static functions; restoring the real ones keeps one test's
        // substitutes out of the next.
        ZelmarScanner::enumerateUsbDevices = ZelmarScanner::enumerateUsbDevicesWithLibusb;
        ZelmarScanner::knownUsbModel = ZelmarScanner::knownUsbModelInTable;
        ZelmarScanner::knownModelName = ZelmarScanner::knownModelNameInTable;
        BundleSetResourceDir("");
        DarwinNotifyReset();
        if (savedTmp.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", savedTmp.c_str(), 1);
        removeTree(dir);
    }

    static CFValue networkParams(const std::string& service, const std::string& name = "Zelmar ZX100") {
        CFValue p = CFValue::dictionary();
        p.set(kICABonjourServiceNameKey, service);
        p.set("ipAddress", "127.0.0.1");
        p.set("name", name);
        return p;
    }

    // The record gets its handle before the open call. The parameters live only until this
    // function returns.
    ICAError openNetwork(ScannerObjectInfo* rec, const std::string& service, ICAObject handle = 7) {
        rec->icaObject = handle;
        CFValue p = networkParams(service);
        return gICDScannerCallbackFunctions.scannerOpenTCPIPDevice(&p, rec);
    }

    VirtualScanner* objectOf(const ScannerObjectInfo& rec) { return static_cast<VirtualScanner*>(rec.privateData); }

    std::string dir, savedTmp;
    FakeHost host;
};

}  // namespace scandrvtest
