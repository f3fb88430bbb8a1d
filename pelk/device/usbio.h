#pragma once
// The USB device channel. Every session is guarded by three locks, taken in
// this order: the session lock file (between processes), the process-wide
// USB mutex (between threads), and the scanner lock file shared with another
// scanning program. close() releases the mutex, the scanner lock, then the
// session lock.
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

#include "device/deviceio.h"

class UsbApi;

// An exclusive flock() on a file, created when missing. The file is opened
// without following links; only a file of our own has its mode set (0666, so
// that other users' sessions can lock it too).
class FileLocker {
public:
    FileLocker() = default;
    ~FileLocker();
    FileLocker(const FileLocker&) = delete;
    FileLocker& operator=(const FileLocker&) = delete;

    // 0; -1 when the file cannot be opened; else the failed flock's -errno.
    int lock(const char* path);
    // 0; -2 when the file cannot be opened; else the failed flock's -errno.
    int trylock(const char* path);
    // Always 0; a file whose unlock fails is deleted.
    int unlock();
    bool isLocked() const { return fd >= 0; }

private:
    int take(const char* path, bool block, int openError);

    int fd = -1;
    char path[256] = {};
};

// The one USB mutex of the process. A thread that already holds it takes it
// again without blocking (and must release it as often).
class UsbMutex {
public:
    static void lock();
    static bool tryLock();
    static void unlock();
    static bool heldByCurrentThread();

private:
    static QMutex mutex;
    static std::atomic<void*> owner;
    static int depth;  // touched only by the owner
};

// Bus and device address of the device that the other scanning program holds,
// from its information file; true when both are non-zero.
bool get_locked_sane_scanner(int& address, int& bus);

class UsbIO : public DeviceIO {
public:
    // Fixed lock file names shared with other processes.
    static const char* const lock_stm_file;        // "/tmp/.stm_lock"
    static const char* const lock_scan_file;       // "/tmp/.scanner_lock"
    static const char* const lock_scan_info_file;  // "/tmp/.scanner_info_lock"

    // Tests move the three files into a folder of their own; empty texts restore the defaults.
    static void setLockFiles(const QString& session, const QString& scanner, const QString& scannerInfo);
    static QString sessionLockPath();
    static QString scannerLockPath();
    static QString scannerInfoPath();

    // Whether the device's queue is printing now: (device URI, queue name) ->
    // 1 printing (open refused), 0 idle, 2 CUPS says processing but the queue
    // has no job (open goes on without claiming an interface).
    using PrintingCheck = std::function<int(const QString& uri, const QString& queue)>;
    static int defaultPrintingCheck(const QString& uri, const QString& queue);

    UsbIO();
    ~UsbIO() override;
    UsbIO(const UsbIO&) = delete;
    UsbIO& operator=(const UsbIO&) = delete;

    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;

    int type() override { return kDeviceTypeUsb; }
    int resolve(Printer_struct* printer) override;
    int resolveUrl(QString uri) override;
    int open(int interface) override;
    int close() override;
    int write(char* data, int size) override;
    int read(char* data, int size) override;
    int write_bulk(char* data, int size) override;
    int read_bulk(char* data, int size) override;
    int getDeviceId(char* data, int size) override;
    int getDeviceId_without_open(char* data, int size) override;
    bool isConnected() override;
    QString getDeviceAddress() override;
    void current_printer(Printer_struct* printer) override;
    int getScanPort() override;

    void setPrintingCheck(PrintingCheck check);
    const char* wantedSerial() const { return serial; }
    // The channel's own copy of the printer it serves (vid and pid of the
    // device written in by device-ID reads).
    const Printer_struct& servedPrinter() const { return printer; }
    int deviceBus() const { return bus; }
    int deviceAddress() const { return address; }

private:
    UsbApi* api;
    int bus = 0;
    int address = 0;
    char serial[256] = {};
    QString queueName;
    FileLocker scannerLock;
    FileLocker sessionLock;
    Printer_struct printer;
    bool hasPrinter = false;
    PrintingCheck printingCheck;
};
