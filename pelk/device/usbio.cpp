/*
 * Keeps the USB sessions of different processes and threads apart and passes the transfers of an
 * open session to a UsbApi. resolveUrl turns a device URI into the serial that finds the device;
 * open then checks for printing, takes the locks and opens the device, and close gives everything
 * back. getDeviceId works beside this with a UsbApi of its own and takes no lock. A session must
 * be closed on the thread that opened it, because the mutex ignores an unlock from another thread.
 */
#include "device/usbio.h"

#include <QByteArray>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/logtofile.h"
#include "app/stopsignal.h"
#include "app/systemutils.h"
#include "device/cupshelpers.h"
#include "device/usbapi.h"

const char* const UsbIO::lock_stm_file = "/tmp/.stm_lock";
const char* const UsbIO::lock_scan_file = "/tmp/.scanner_lock";
const char* const UsbIO::lock_scan_info_file = "/tmp/.scanner_info_lock";

namespace {

QMutex gPathMutex;
QString gSessionPath;
QString gScannerPath;
QString gInfoPath;

// chosen refers to one of the globals above, so it is read only once the lock is held.
QString pathOr(const QString& chosen, const char* fallback)
{
    QMutexLocker lock(&gPathMutex);
    return chosen.isEmpty() ? QString::fromLatin1(fallback) : chosen;
}

// The host part of a URI as written (percent-decoded), without port or path.
QString rawHost(const QString& uri)
{
    // QUrl would lower-case the host, but a serial taken from it is compared with case.
    int start = uri.indexOf(QLatin1String("://"));
    if (start < 0)
        return QString();
    start += 3;
    int end = start;
    while (end < uri.size() && uri[end] != QLatin1Char('/') && uri[end] != QLatin1Char('?'))
        ++end;
    QString host = uri.mid(start, end - start);
    return QUrl::fromPercentEncoding(host.toUtf8());
}

}  // namespace

// ---- FileLocker ----

FileLocker::~FileLocker()
{
    unlock();
}

// Returns 0 with the lock held in fd, openError when the path cannot be opened as a regular file,
// or the negated errno of flock, such as -EWOULDBLOCK when another holder has the file. A lock
// held before is given up first.
int FileLocker::take(const char* p, bool block, int openError)
{
    unlock();
    if (!p)
        return openError;
    // O_NONBLOCK only keeps a planted FIFO from hanging the open; flock ignores it.
    int f = ::open(p, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (f < 0)
        return openError;
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return openError;
    }
    // The umask may have removed bits at creation: 022 turns 0666 into 0644, and other users could
    // then not open the file for writing.
    if (st.st_uid == geteuid())
        fchmod(f, 0666);
    std::snprintf(path, sizeof(path), "%s", p);
    int r;
    do {
        r = flock(f, LOCK_EX | (block ? 0 : LOCK_NB));
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved because close may overwrite errno.
        int e = errno;
        ::close(f);
        path[0] = 0;
        return e ? -e : -1;
    }
    fd = f;
    return 0;
}

int FileLocker::lock(const char* p)
{
    return take(p, true, -1);
}

int FileLocker::trylock(const char* p)
{
    return take(p, false, -2);
}

int FileLocker::unlock()
{
    if (fd < 0)
        return 0;
    int r = flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
    if (r != 0) {
        tqlog("unlock fail,remove it!");
        ::unlink(path);
    }
    path[0] = 0;
    return 0;
}

// ---- UsbMutex ----

QMutex UsbMutex::mutex;
std::atomic<void*> UsbMutex::owner{nullptr};
int UsbMutex::depth = 0;

// Recursive by owner and depth. owner equals the caller's id only if the caller stored it, so the
// test needs no lock, and depth is touched only by the owning thread.
void UsbMutex::lock()
{
    void* self = QThread::currentThreadId();
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return;
    }
    mutex.lock();
    owner.store(self, std::memory_order_release);
    depth = 1;
}

bool UsbMutex::tryLock()
{
    void* self = QThread::currentThreadId();
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return true;
    }
    if (!mutex.tryLock())
        return false;
    owner.store(self, std::memory_order_release);
    depth = 1;
    return true;
}

void UsbMutex::unlock()
{
    if (!heldByCurrentThread())
        return;
    // After two locks the first unlock leaves depth at 1 and keeps the mutex.
    if (--depth > 0)
        return;
    // Cleared before the mutex is freed; done afterwards, it could wipe out the next owner's id.
    owner.store(nullptr, std::memory_order_release);
    mutex.unlock();
}

bool UsbMutex::heldByCurrentThread()
{
    return owner.load(std::memory_order_acquire) == QThread::currentThreadId();
}

// A missing file or key reads as 0, so true needs both numbers present and not zero.
bool get_locked_sane_scanner(int& address, int& bus)
{
    address = 0;
    bus = 0;
    QSettings info(UsbIO::scannerInfoPath(), QSettings::NativeFormat);
    bus = info.value(QStringLiteral("Bus_Number"), 0).toInt();
    address = info.value(QStringLiteral("Device_Address"), 0).toInt();
    return address != 0 && bus != 0;
}

// ---- UsbIO ----

void UsbIO::setLockFiles(const QString& session, const QString& scanner, const QString& scannerInfo)
{
    QMutexLocker lock(&gPathMutex);
    gSessionPath = session;
    gScannerPath = scanner;
    gInfoPath = scannerInfo;
}

QString UsbIO::sessionLockPath()
{
    return pathOr(gSessionPath, lock_stm_file);
}

QString UsbIO::scannerLockPath()
{
    return pathOr(gScannerPath, lock_scan_file);
}

QString UsbIO::scannerInfoPath()
{
    return pathOr(gInfoPath, lock_scan_info_file);
}

// The answer steers open: 0 lets it claim the interface, 1 makes it refuse, and 2 lets it open
// without a claim.
int UsbIO::defaultPrintingCheck(const QString& uri, const QString& queue)
{
    if (cups_get_printer_status(uri.toUtf8().constData()) == 0)
        return 0;
    return printer_is_printing(queue) ? 1 : 2;
}

UsbIO::UsbIO() : api(new UsbApi), printingCheck(&UsbIO::defaultPrintingCheck) {}

UsbIO::~UsbIO()
{
    // A session left open would keep the process-wide mutex taken for good.
    close();
    delete api;
}

void UsbIO::setPrintingCheck(PrintingCheck check)
{
    printingCheck = check ? std::move(check) : PrintingCheck(&UsbIO::defaultPrintingCheck);
}

void UsbIO::current_printer(Printer_struct* p)
{
    if (!p)
        return;
    printer = *p;
    hasPrinter = true;
    queueName = p->queueName;
}

int UsbIO::resolve(Printer_struct* p)
{
    // The record is needed already while the URI is resolved (model fallback).
    current_printer(p);
    return DeviceIO::resolve(p);
}

// Takes the serial from the query or, for a service URI, from the third part of the first host
// label: Maker_Model_AB12._ipp._tcp.local gives AB12, a short form usb_serial_matches accepts.
// Without a serial, the first device with the same model name is used and its serial stored.
int UsbIO::resolveUrl(QString uri)
{
    if (uri.isEmpty())
        return -1;
    QString wanted = QUrlQuery(QUrl(uri).query()).queryItemValue(QStringLiteral("serial"), QUrl::FullyDecoded);
    if (is_service_uri(uri)) {
        QString label = rawHost(uri).section(QLatin1Char('.'), 0, 0);
        QStringList pieces = label.split(QLatin1Char('_'));
        if (pieces.size() >= 3) {
            tqlog("host: %s", label.toUtf8().constData());
            tqlog("sn4Char: %s", pieces[2].toUtf8().constData());
            wanted = pieces[2];
        }
    }
    QByteArray wantedBytes = wanted.toUtf8();
    if (uri == url && wantedBytes == QByteArray(serial))
        return 0;

    if (wanted.isEmpty()) {
        serial[0] = 0;
        tqlog("can not get serial of url:%s", uri.toUtf8().constData());
        // A model name is what the device's strings can be compared with.
        QString model = hasPrinter && !printer.makeAndModel.isEmpty() ? printer.makeAndModel : queueName;
        char found[32] = {};
        if (model.isEmpty() || !UsbApi::findDeviceName(model.toUtf8().constData(), found)) {
            url.clear();  // no longer resolved for the previous device either
            return -1;
        }
        std::snprintf(serial, sizeof(serial), "%s", found);
        tqlog("Attached to a same model machine. SN=%s", serial);
    } else {
        std::snprintf(serial, sizeof(serial), "%s", wantedBytes.constData());
    }
    return DeviceIO::resolveUrl(uri);
}

// A negative interface, or a check result of 2, opens without a claim: commands work, but
// read_bulk has no cache and returns -1. For example, open(1) runs config(1) after a result of 0,
// but only sets the command interface to 1 after a result of 2.
int UsbIO::open(int interface)
{
    if (opened) {
        tqlog("device is opened\n");
        return -1;
    }
    bool claim = interface >= 0;
    int printing = printingCheck(url, queueName);
    if (printing == 1)
        return usb_error_printing;
    if (printing != 0)
        claim = false;

    // A thread inside a session of its own already holds the session lock
    // file and the mutex; taking the file again would wait for itself.
    bool nested = UsbMutex::heldByCurrentThread();
    if (!nested && sessionLock.lock(sessionLockPath().toLocal8Bit().constData()) != 0)
        return usb_error_usb_locked;

    UsbMutex::lock();
    int r = api->init();
    if (r == 0)
        r = api->open(-1, -1, serial);
    if (r == 0) {
        api->getDeviceAddress(&address, &bus);
        // A held scanner lock does not refuse the session by itself; that takes a recorded bus and
        // address equal to this device's. Otherwise the session goes on without the scanner lock.
        if (!nested && scannerLock.trylock(scannerLockPath().toLocal8Bit().constData()) != 0) {
            int saneAddress = 0, saneBus = 0;
            if (get_locked_sane_scanner(saneAddress, saneBus) && saneAddress == address && saneBus == bus) {
                tqlog("usb locked by sane bus:%d ,address:%d", bus, address);
                r = usb_error_scanning;
            }
        }
    }
    if (r == 0) {
        if (claim)
            r = api->config(interface);
        else
            api->setCommandInterface(interface < 0 ? 0 : interface);
    }
    if (r != 0) {
        api->close();
        api->exit();
        UsbMutex::unlock();
        opened = false;
        // FileLocker::unlock does nothing without a held file, so this may run even if trylock
        // failed or was not reached.
        scannerLock.unlock();
        if (!nested)
            sessionLock.unlock();
        return r;
    }
    opened = true;
    return 0;
}

// The device is closed before the mutex and the lock files are released, so no waiting session
// starts while this handle is still open.
int UsbIO::close()
{
    if (!opened)
        return 0;
    opened = false;
    api->close();
    api->exit();
    UsbMutex::unlock();
    scannerLock.unlock();
    sessionLock.unlock();
    return 0;
}

int UsbIO::write(char* data, int size)
{
    return opened ? api->write(data, size) : -1;
}

int UsbIO::read(char* data, int size)
{
    return opened ? api->read(data, size) : -1;
}

int UsbIO::write_bulk(char* data, int size)
{
    if (!opened)
        return -1;
    if (size == 8) {
        const unsigned char* b = reinterpret_cast<unsigned char*>(data);
        tqlog("debug usb write: 0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X\n", b[0], b[1], b[2], b[3],
              b[4], b[5], b[6], b[7]);
    }
    return api->write_bulk(data, size);
}

int UsbIO::read_bulk(char* data, int size)
{
    if (!opened)
        return -1;
    int r = api->read_bulk(data, size);
    if (size == 8 && r == 8) {
        const unsigned char* b = reinterpret_cast<unsigned char*>(data);
        tqlog("debug usb read: 0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X\n", b[0], b[1], b[2], b[3],
              b[4], b[5], b[6], b[7]);
    }
    return r;
}

// Works inside or outside a session, as the device is looked up again by serial in a separate
// libusb context. The vid and pid found go into the kept printer record.
int UsbIO::getDeviceId(char* data, int size)
{
    UsbApi probe;
    if (probe.init() != 0) {
        if (data && size > 0)
            data[0] = 0;
        return -1;
    }
    int r = probe.open(-1, -1, serial);
    if (r == 0) {
        // The bus address comes with the look-up, so a status reading needs no session for it.
        if (!opened)
            probe.getDeviceAddress(&address, &bus);
        // The search may have taken long, so a stopping thread skips the transfer, which could
        // wait another second.
        r = currentThreadStopRequested() ? -1 : probe.getDeviceId(data, size);
        struct_deviceInfo found = probe.getDeviceInfo();
        if (hasPrinter) {
            printer.vid = found.vid;
            printer.pid = found.pid;
        }
        probe.close();
    } else if (data && size > 0) {
        data[0] = 0;
    }
    probe.exit();
    return r;
}

int UsbIO::getDeviceId_without_open(char* data, int size)
{
    return getDeviceId(data, size);
}

bool UsbIO::isConnected()
{
    // Connected means that a session can be opened now; one refused because of printing also gives
    // false.
    if (open(-1) != 0)
        return false;
    close();
    return true;
}

QString UsbIO::getDeviceAddress()
{
    if (open(-1) != 0) {
        address = -1;
        return QString();
    }
    // Padded to three digits, so address 7 becomes 007.
    QString text = QString::asprintf("%03d", address);
    close();
    return text;
}

// The mutex keeps sessions of other threads from overlapping the search; a thread inside its own
// session just enters it again. Returns -1 when no scan interface is found.
int UsbIO::getScanPort()
{
    UsbMutex::lock();
    // Inside an open session the context is the session's and stays.
    bool own = !opened;
    int port = -1;
    if (api->init() == 0)
        port = api->getScanInterface(-1, -1, serial);
    if (own)
        api->exit();
    UsbMutex::unlock();
    return port;
}
