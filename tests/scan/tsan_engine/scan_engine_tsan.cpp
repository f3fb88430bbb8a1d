// Scans with the decoder thread running, progress read from it, and cancels
// from another thread, over an in-process channel to the simulated scanner.
// ThreadSanitizer reports any race; the program exits 0 when every scan gave
// the result it should.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "device/deviceio.h"
#include "device/netio.h"
#include "devsim_scanner.h"
#include "scannerapp.h"

// The inkjet interface's network look-ups are not on any path here.
std::atomic<bool> gStopFlag{false};
// These definitions let the program link without the network code; each one reports failure or
// "no".
int snmp_get_SN(const char*, char*, unsigned long) { return -1; }
int snmp_get_deviceid(char*, char*, int) { return -1; }
int cups_resolve_uri(const char*, char*, int) { return -1; }
int cups_resolve_uri(const char*, char*, int, int) { return -1; }
bool is_service_uri(const QString&) { return false; }

namespace {

// Joins the engine directly to the simulator core in the same process, with no socket between
// them. The core is borrowed and has to outlive the channel.
class CoreChannel : public DeviceIO {
public:
    explicit CoreChannel(devsim::ScannerCore* core) : core_(core) {}
    int type() override { return kDeviceTypeNet; }
    int close() override
    {
        opened = false;
        return 0;
    }
    int write(char*, int) override { return -1; }
    int read(char*, int) override { return -1; }
    int getDeviceId_without_open(char*, int) override { return -1; }
    int write_bulk(char* data, int size) override
    {
        core_->hostWrite(reinterpret_cast<uint8_t*>(data), size_t(size));
        return size;
    }
    int read_bulk(char* data, int size) override
    {
        // The core returns 0 while it has nothing to send, so this asks again after a millisecond,
        // up to 2000 times, which is at least two seconds. After that the read fails, so a stuck
        // scan ends instead of hanging.
        for (int i = 0; i < 2000; ++i) {
            size_t n = core_->takeOutput(reinterpret_cast<uint8_t*>(data), size_t(size));
            if (n > 0) return int(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
    int resolve(Printer_struct*) override { return 0; }
    int getDeviceId(char*, int) override { return -1; }
    int getScanPort() override { return 53010; }
    void current_printer(Printer_struct*) override {}
    int open(int) override
    {
        opened = true;
        return 0;
    }
    bool isConnected() override { return true; }
    QString getDeviceAddress() override { return QString(); }

private:
    devsim::ScannerCore* core_;
};

// Uses the real network channel, so the TCP part of the run covers its code too.
class NetManager : public DeviceIOManager {
public:
    NetIO channel;
    DeviceIO* getDevice(Printer_struct*) override { return &channel; }
};

class Manager : public DeviceIOManager {
public:
    explicit Manager(devsim::ScannerCore* core) : channel(core) {}
    CoreChannel channel;
    DeviceIO* getDevice(Printer_struct*) override { return &channel; }
};

// Guards both counters, since the callbacks may come from different threads. The main function
// reads them only after the scans have returned.
std::mutex gLock;
int gProgress = 0;
int gPages = 0;

void progress(ScanSettings* r)
{
    std::lock_guard<std::mutex> lk(gLock);
    // Negative progress values are not counted.
    gProgress += r->progress >= 0 ? 1 : 0;
}

// Counts each call whatever its result, so a page that ended in an error or a cancel adds to the
// number too.
void pageEnd(ScanSettings*, int)
{
    std::lock_guard<std::mutex> lk(gLock);
    ++gPages;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("cache");
    devsim::ScannerCore core;
    Manager manager(&core);
    ScannerApp engine(&manager);
    engine.setCacheFolder(dir.path() + "/cache");
    ScanTimings t;
    t.minFreeMiB = 1;
    engine.setTimings(t);
    // The engine's own waits are skipped, which leaves the timing to the threads under test.
    engine.setSleeper([](int) {});
    Printer_struct printer;
    printer.makeAndModel = QStringLiteral("Zelmar M100");
    int failures = 0;

    auto request = [&](int source) {
        ScanSettings r;
        r.source = source;
        r.paperSizeIndex = 5;
        r.resolutionIndex = 1;
        r.colorMode = 0;
        r.duplexMode = 2;
        r.saveToFolder = dir.path();
        r.progressCallback = progress;
        // Taken before the cancelling thread starts, so a cancel that comes later is newer than
        // the request. The stamp belongs to this engine and has to be replaced for another one.
        r.cancelStamp = engine.cancelCount();
        return r;
    };

    // Two-sided sheets, all the way.
    devsim::ScanBehaviour b;
    // Two sheets scanned on both sides give the four pages that the exit check asks for.
    b.sheets = 2;
    b.blockSize = 3000;
    b.backOrder = devsim::BackOrder::Among;
    core.setBehaviour(b);
    ScanSettings r = request(3);
    if (engine.scan(&printer, &r, pageEnd) != 0) ++failures;

    // A cancel from another thread while pages stream in.
    for (int round = 0; round < 3; ++round) {
        core.setBehaviour(b);
        ScanSettings c = request(round == 0 ? 0 : 1);
        // Holds the cancelling thread back until the scan is about to start, so that creating the
        // thread does not use up the delay.
        std::atomic<bool> go{false};
        std::thread canceller([&] {
            while (!go.load()) std::this_thread::yield();
            // Delays of 0, 5 and 10 ms spread the cancels over different points of the job.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
            engine.set_cancel(true);
        });
        go.store(true);
        const int result = engine.scan(&printer, &c, pageEnd);
        // The thread uses variables of this round by reference, so it must end before they go
        // away.
        canceller.join();
        // The cancel may land before the job starts, during it, or after it.
        if (result != 101 && result != 0) ++failures;
    }
    // The same over TCP: the simulator's serving thread, the channel, the
    // decoder and a cancel from another thread.
    {
        devsim::SimulatedScanner sim;
        bool started = false;
        // Tries up to 40 loopback addresses in case some cannot be used, and stops at the first
        // that starts. Port 0 lets the system choose a free one, which is read back below for the
        // scan settings.
        for (int n = 100; n < 140 && !started; ++n) started = sim.start("127.0.30." + std::to_string(n), 0);
        // A code of its own, so a simulator that could not start is not mistaken for a failed
        // scan.
        if (!started) return 3;
        sim.core().setBehaviour(b);
        NetManager net;
        ScannerApp tcp(&net);
        tcp.setCacheFolder(dir.path() + "/cache");
        ScanTimings tt = t;
        tt.scanPort = sim.port();
        tcp.setTimings(tt);
        tcp.setSleeper([](int) {});
        Printer_struct p = printer;
        p.deviceUri = QStringLiteral("socket://%1:9100").arg(QString::fromStdString(sim.address()));
        ScanSettings two = request(3);
        // Replaces the stamp from the first engine, which has counted three cancels by now while
        // this one starts at zero.
        two.cancelStamp = tcp.cancelCount();
        if (tcp.scan(&p, &two, pageEnd) != 0) ++failures;
        sim.core().setBehaviour(b);
        ScanSettings c = request(1);
        c.cancelStamp = tcp.cancelCount();
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            tcp.set_cancel(true);
        });
        const int result = tcp.scan(&p, &c, pageEnd);
        canceller.join();
        if (result != 101 && result != 0) ++failures;
        sim.stop();
    }
    std::printf("pages %d, progress reports %d, failures %d\n", gPages, gProgress, failures);
    // The page count is checked as well, so scans that return success without delivering pages do
    // not pass.
    return failures == 0 && gPages >= 4 ? 0 : 1;
}
