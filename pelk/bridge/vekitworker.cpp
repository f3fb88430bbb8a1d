/*
 * Runs the commands that reach cmdFromUi one at a time and answers through cmdResult, while
 * watcher threads report printer status beside them. A command goes through findPrinter to
 * runCommand, which passes network and update commands on and wraps most device commands in a
 * ZShell session. The watcher list is shared between threads under watchersLock, and a periodic
 * detection keeps it in step with CUPS. The watchers must be stopped or cut loose before the
 * worker goes, because their status signals run directly on it.
 */
#include "vekitworker.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>
#include <cstring>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "app/systemutils.h"
#include "bridge/bridgetypes.h"
#include "bridge/scanrequest.h"
#include "bridge/payload.h"
#include "device/devicemanager.h"
#include "device/zshell.h"
#include "online/otafwupdate.h"
#include "online/otapelkupdate.h"
#include "scan/inkjetprinter.h"

namespace {

// All three fields must match. A queue that comes back under the same name with another device URI
// is a new queue, so its old watcher is retired by autoWatcherDetection.
bool sameQueue(const Printer_struct& a, const Printer_struct& b)
{
    return a.name == b.name && a.queueName == b.queueName && a.deviceUri == b.deviceUri;
}

QJsonObject objectOf(const QVariant& data)
{
    // Data of another type becomes an empty object instead of being converted.
    return data.userType() == QMetaType::QJsonObject ? data.toJsonObject() : QJsonObject();
}

// The setter's buffer on a major-2 device: the data, zeros up to `codeAt`,
// the 32-byte code, `total` bytes in all.
QByteArray withCode(const void* payload, int size, int codeAt, const QByteArray& code, int total)
{
    // Nothing is checked here: the caller must keep size within total, and codeAt plus the code
    // length too. With size 1, codeAt 1 and total 33, the code fills bytes 1 to 32.
    QByteArray buf(total, '\0');
    std::memcpy(buf.data(), payload, size_t(size));
    // A longer code is cut to kAccessCodeSize, a shorter one leaves zeros behind it.
    std::memcpy(buf.data() + codeAt, code.constData(), size_t(qMin(code.size(), kAccessCodeSize)));
    return buf;
}

}  // namespace

// The engine owns the ScannerApp it makes here, but not the manager, which has to outlive it.
ScannerAppEngine::ScannerAppEngine(DeviceIOManager* manager) : scanner(new ScannerApp(manager)) {}
ScannerAppEngine::~ScannerAppEngine() { delete scanner; }
int ScannerAppEngine::scan(Printer_struct* printer, ScanSettings* settings, ScanPageEndCallback pageEnd)
{
    return scanner->scan(printer, settings, pageEnd);
}
void ScannerAppEngine::set_cancel(bool cancel) { scanner->set_cancel(cancel); }
uint64_t ScannerAppEngine::cancelCount() const { return scanner->cancelCount(); }

// The device manager comes first because the shell and the scan engine are built on it. Watchers
// for the queues already present start here, without waiting for the first timer tick.
VeKitWorker::VeKitWorker(QObject* parent, const WorkerOptions& opts)
    : QObject(parent), options(opts), printerListReader(nullptr, false)
{
    devices = new DeviceManager;
    shell = new ZShell(devices);
    shell->setCommandPort(options.commandPort);
    if (options.sessionSleeper)
        shell->setSleeper(options.sessionSleeper);
    // Whichever way the engine is made, the worker owns it and deletes it in the destructor.
    scanner = options.makeScanEngine ? options.makeScanEngine(devices) : new ScannerAppEngine(devices);
    defaultAccessCode = ZShell::adminAccessCode();

    setupWatcher();

    // The direct connection runs the lambda in the emitting thread. That works because
    // requestDetection only flips an atomic flag and posts a queued call.
    connect(this, &VeKitWorker::update_printerwatcherlist_manual, this, [this] { requestDetection(); },
            Qt::DirectConnection);
    connect(&detectionTimer, &QTimer::timeout, [this] { requestDetection(); });
    detectionTimer.start(options.detectionIntervalMs);
}

VeKitWorker::~VeKitWorker()
{
    detectionTimer.stop();
    destroyWatcher();
    // The engine and the session work on the channel factory: they go first.
    delete scanner;
    delete shell;
    delete devices;
}

void VeKitWorker::requestDetection()
{
    // Collapses bursts: the first request sets the flag and posts a detection, later ones find it
    // set and do nothing. Five requests before the detection runs give one run, in this object's
    // thread.
    if (!detectionQueued.exchange(true))
        QMetaObject::invokeMethod(this, "autoWatcherDetection", Qt::QueuedConnection);
}

int VeKitWorker::watcherCount()
{
    QMutexLocker lock(&watchersLock);
    return watchers.size();
}

// The caller holds watchersLock, since the new watcher is appended to the shared list. The watcher
// is a child of this worker, which lets destroyWatcher find it even after it has left the list.
VeKitWatcher* VeKitWorker::startWatcher(const Printer_struct& printer, const QList<Printer_struct>& all)
{
    auto* w = new VeKitWatcher(this, false);
    // Everything is set and connected before start(), because from then on the new thread may read
    // it.
    w->watched = printer;
    w->setPrinters(all);
    w->set_current_printer(printer.queueName);
    // Direct, so updatePrinterStatus runs in the watcher's thread and a status gets out even while
    // a command blocks the worker's thread.
    connect(w, &VeKitWatcher::update_status, this, &VeKitWorker::updatePrinterStatus, Qt::DirectConnection);
    w->start(QThread::InheritPriority);
    watchers.append(w);
    return w;
}

// Asks the thread to stop and does not wait for it. The watcher must already be out of the list,
// as it may delete itself once it has ended.
void VeKitWorker::retireWatcher(VeKitWatcher* w)
{
    // Earlier connections go first, so a watcher retired twice still has a single deleteLater
    // connected.
    disconnect(w, &StatusReader::readyDelete, nullptr, nullptr);
    connect(w, &StatusReader::readyDelete, w, &QObject::deleteLater, Qt::QueuedConnection);
    if (w->isRunning())
        w->stopAsync();
}

void VeKitWorker::setupWatcher()
{
    watchers.clear();
    QList<Printer_struct> list;
    // A failed read counts as no printers here: there are no watchers to keep yet, and a later
    // detection can fill the list.
    if (printerListReader.get_printer_list(list) != 0)
        list.clear();
    knownPrinters = list;
    QMutexLocker lock(&watchersLock);
    for (const Printer_struct& p : list) {
        // Queues beyond the limit get no watcher, but they stay in knownPrinters, so commands can
        // still find them.
        if (watchers.size() >= options.maxWatchers)
            break;
        startWatcher(p, list);
    }
}

void VeKitWorker::autoWatcherDetection()
{
    // Cleared before CUPS is read, so a request that arrives during the read queues another run
    // instead of being lost.
    detectionQueued.store(false);
    QList<Printer_struct> fresh;
    // A failed read must not look like an empty list, which would retire every watcher.
    if (printerListReader.get_printer_list(fresh) != 0) {
        tqlog("printer detection: CUPS could not be read, watchers kept\n");
        return;
    }
    knownPrinters = fresh;
    bool changed = false;
    {
        QMutexLocker lock(&watchersLock);
        for (const Printer_struct& p : fresh) {
            bool known = false;
            for (VeKitWatcher* w : watchers)
                known = known || sameQueue(w->watched, p);
            if (!known && watchers.size() < options.maxWatchers) {
                startWatcher(p, fresh);
                changed = true;
            }
        }
        // The index moves on only when a watcher stays, because removeAt shifts the next one into
        // its place. With A, B, C and B gone, i stays 1 and C is checked next.
        for (int i = 0; i < watchers.size();) {
            VeKitWatcher* w = watchers[i];
            bool stale = true;
            for (const Printer_struct& p : fresh)
                stale = stale && !sameQueue(w->watched, p);
            if (stale) {
                watchers.removeAt(i);
                retireWatcher(w);
                changed = true;
            } else {
                // Watchers that stay still need the new list, since the other queues may have
                // changed.
                w->setPrinters(fresh);
                ++i;
            }
        }
    }
    // update_printerlist takes watchersLock itself, so it is called after the block above has
    // released it.
    if (changed)
        update_printerlist();
}

// Takes all watchers out, asks each to stop, then waits for them up to a common deadline. Calling
// it again is harmless to the list, which is then empty.
void VeKitWorker::destroyWatcher()
{
    QList<VeKitWatcher*> taken;
    {
        QMutexLocker lock(&watchersLock);
        // Swapped out under the lock so that the long wait below runs without it, and watcherCount
        // or update_printerlist are not held up.
        taken.swap(watchers);
    }
    for (VeKitWatcher* w : taken) {
        retireWatcher(w);
        w->requestInterruption();
    }
    // Watchers retired by a detection may still be ending: they share the deadline.
    if (QThread::currentThread() != thread() || !thread()->isRunning()) {
        // Retired watchers are no longer in the list but are still direct children of this worker.
        // Those already taken, or no longer running, are passed over.
        for (VeKitWatcher* w : findChildren<VeKitWatcher*>(QString(), Qt::FindDirectChildrenOnly))
            if (!taken.contains(w) && w->isRunning())
                taken.append(w);
    }
    // One deadline for all: they were all asked at once.
    QDeadlineTimer deadline(options.watcherStopWaitMs);
    // If the limit were 5000 ms and the first watcher took 3000 ms to end, the rest would have
    // 2000 ms left together.
    for (VeKitWatcher* w : taken) {
        if (w->isRunning() && !w->wait(deadline)) {
            qWarning() << "VeKitWorker: watcher thread did not stop in time, left to end with the process:"
                       << w->watched.queueName;
            // Destroying a running thread aborts the process, and killing it
            // may leave the USB mutex or a lock file held: leave it be.
            disconnect(w, nullptr, this, nullptr);
            // Without a parent, the watcher is not destroyed along with this worker while its
            // thread still runs.
            w->setParent(nullptr);
            ++stragglers;
        } else if (!w->isRunning()) {
            // The worker thread no longer delivers readyDelete: delete here.
            disconnect(w, &StatusReader::readyDelete, nullptr, nullptr);
            // In the worker's own thread the deletion is left to the event loop. From another
            // thread it happens at once, as the watcher's thread has ended.
            if (QThread::currentThread() == thread())
                w->deleteLater();
            else
                delete w;
        }
    }
}

// Goes straight to the engine and not through cmdFromUi, because a running scan keeps the worker's
// thread inside scan().
void VeKitWorker::cancel()
{
    scanner->set_cancel(true);
}

uint64_t VeKitWorker::scanCancelCount() const
{
    return scanner->cancelCount();
}

void VeKitWorker::terminate()
{
    // Stopped before the watchers, so that no further tick asks for a detection, which would start
    // new ones.
    detectionTimer.stop();
    destroyWatcher();
}

void VeKitWorker::cancelPelkUpdate()
{
    // The lock is held over the test and the call, so the pointer cannot be changed under this
    // lock between them. With no update running, nothing happens.
    QMutexLocker lock(&updateLock);
    if (runningUpdate)
        runningUpdate->cancel();
}

// Answers from what the watchers last read, without asking CUPS or a device. A queue that has no
// watcher is therefore absent from the list.
void VeKitWorker::update_printerlist()
{
    QList<PrinterInfo_struct> list;
    {
        QMutexLocker lock(&watchersLock);
        for (VeKitWatcher* w : watchers) {
            PrinterInfo_struct info;
            w->get_currentprinter_info(info);
            list.append(info);
        }
    }
    // Emitted after the lock is released, so a directly connected receiver can call back into the
    // worker. The control position is empty because this is also sent unasked after a detection.
    emit cmdResult(CMD_GetPrinters, 0, QVariant::fromValue(list), QString());
}

// Runs in the watcher's thread, so it must not touch worker state without a lock; it only passes
// the info on.
void VeKitWorker::updatePrinterStatus(VeKitWatcher*, PrinterInfo_struct info)
{
    emit cmdResult(CMD_GetPrinterStatus, 0, QVariant::fromValue(info), QString());
}

// Tries the reader's current list first, then the list from the last successful detection. A name
// in neither gives false, and the command goes on with a null printer.
bool VeKitWorker::findPrinter(const QString& name, Printer_struct* out)
{
    if (printerListReader.get_printer_from_current_list(name, *out) == 0)
        return true;
    for (const Printer_struct& p : knownPrinters) {
        if (p.name == name) {
            *out = p;
            return true;
        }
    }
    return false;
}

void VeKitWorker::cmdFromUi(int cmd, QString printer_name, QVariant data, QString ctrlPosition)
{
    if (busy) {
        // Another command waits in a nested loop: answer at once, so no page waits.
        tqlog("command %d refused: another command is running\n", cmd);
        emit cmdResult(cmd, cmd == CMD_ScanImage ? kResultScannerBusy : kResultPrinterBusy, QVariant(),
                       ctrlPosition);
        return;
    }
    busy = true;
    Printer_struct printer;
    const bool found = findPrinter(printer_name, &printer);
    QVariant out;
    bool emitResult = true;
    const int result = runCommand(cmd, found ? &printer : nullptr, data, ctrlPosition, &out, &emitResult);
    // Cleared before the result is emitted, so that a receiver which answers at once with the next
    // command is not refused as busy.
    busy = false;
    if (emitResult)
        emit cmdResult(cmd, result, out, ctrlPosition);
}

// Opens go through here so that lastSessionUri keeps up. ZS_CMD_PRN_ConfirmPassword uses it to see
// whether isMajorV2 speaks for the right printer.
int VeKitWorker::openSession(Printer_struct* printer)
{
    const int r = shell->open(printer);
    lastSessionUri = printer->deviceUri;
    return r;
}

// The code confirmed for this queue, or the default admin code when none has been confirmed.
QByteArray VeKitWorker::codeFor(const Printer_struct& printer) const
{
    return accessCodes.value(printer.queueName, defaultAccessCode);
}

// Returns the result code and fills *out with the reply data. *emitResult arrives as true and is
// set to false where cmdFromUi must not send an answer. The order of the checks counts: groups
// that accept a null printer come before the test that rejects it.
int VeKitWorker::runCommand(int cmd, Printer_struct* printer, const QVariant& data, const QString& ctrlPosition,
                            QVariant* out, bool* emitResult)
{
    if (cmd < kFirstWorkerCommand || cmd > kLastWorkerCommand || cmd == CMD_ScanPageEnd || cmd == 49 ||
        cmd == CMD_SearchDevices) {
        *emitResult = false;
        return -1;
    }
    // update_printerlist emits the answer itself; leaving emitResult true would send a second one
    // without the list.
    if (cmd == CMD_GetPrinters) {
        *emitResult = false;
        update_printerlist();
        return 0;
    }
    if (isNetworkCommand(cmd))
        return runNetworkCommand(cmd, printer, data, ctrlPosition, out);
    if (cmd >= CMD_OTA_CheckFWVersion && cmd <= CMD_APP_Install)
        return runUpdateCommand(cmd, printer, data, out, emitResult);
    if (cmd == CMD_UpdateFirmwareUSB) {
        *emitResult = false;
        if (printer)
            updateFW(printer);
        return -1;
    }
    // Everything below dereferences the printer.
    if (!printer)
        return -1;

    // A device session around `body`; the session's code when it does not open.
    bool opened = false;
    // `opened` separates a device that could not be opened from a command that failed on an open
    // one. Many cases below fill *out on `opened` alone, so the page gets data along with an error
    // code. The session is closed whatever the body returns.
    auto session = [&](auto&& body) -> int {
        int r = openSession(printer);
        if (r != 0)
            return r;
        opened = true;
        r = body();
        shell->close();
        return r;
    };
    const bool inkjet = isInkjetPrinter(printer);

    switch (cmd) {
    // Asks the device without a shell session. The reply is filled on failure too, so the page can
    // tell which printer it concerns.
    case CMD_GetPrinterStatus: {
        PrinterInfo_struct info;
        info.printer = *printer;
        const int r = StatusMonitor::getDeviceStatus(devices, &info.printer, &info.status);
        tqlog("get current status:0x%02x\n", info.status.status);
        *out = QVariant::fromValue(info);
        return r;
    }
    case CMD_ScanImage: {
        ScanSettings settings = data.value<ScanSettings>();
        // Checked before the engine starts, so a full disk ends the command with no page scanned
        // and no reply data.
        if (!hasSufficientDiskSpace(scanTargetFolder(scanReplyView(data).saveToFolder), kScanFreeSpaceBytes))
            return kResultOutOfDiskSpace;
        settings.progressCallback = &VeKitWorker::scanProgressCallback;
        settings.owner = this;
        // The engine works on the local copy, and that copy, with whatever the scan changed in it,
        // is the reply even when the scan fails.
        const int r = scanner->scan(printer, &settings, &VeKitWorker::scanPageEndCallback);
        *out = QVariant::fromValue(settings);
        return r;
    }
    case CMD_SetCurrentPrinter:
        printerListReader.set_current_printer(printer->queueName);
        *out = QVariant(printer->queueName);
        return 0;
    case ZS_CMD_GetCopy: {
        _copycmdset c = zeroed<_copycmdset>();
        const int r = session([&] { return shell->copy_get_para(&c); });
        tqlog("ZS_CMD_GetCopy (%d): ADFPaperIn=%d\n", r, c.ADFPaperIn);
        if (opened)
            *out = QVariant::fromValue(c);
        return r;
    }
    case ZS_CMD_Copy: {
        _copycmdset c = payloadOr0<_copycmdset>(data);
        const int r = session([&] { return shell->copy(&c); });
        // The request is decoded again for the reply, because the shell was given a pointer to c
        // and may have changed it.
        if (opened)
            *out = QVariant::fromValue(payloadOr0<_copycmdset>(data));
        return r;
    }
    case ZS_CMD_PRN_SetPassword: {
        cmdst_passwd p = payloadOr0<cmdst_passwd>(data);
        const int r = session([&] {
            if (!shell->isMajorV2())
                return shell->password_set(&p);
            // The code follows the struct directly. With a 32-byte code, the 64 bytes suffice as
            // long as the struct takes no more than 32.
            QByteArray buf = withCode(&p, sizeof p, sizeof p, codeFor(*printer), 64);
            const int x = shell->password_set_with_accessCode(buf.data(), buf.size());
            // The buffer holds both the new password and the access code, so it is overwritten
            // before it is released.
            buf.fill('\0');
            return x;
        });
        std::memset(&p, 0, sizeof p);
        if (opened)
            *out = data;
        return r;
    }
    case ZS_CMD_PRN_GetPassword: {
        cmdst_passwd p = zeroed<cmdst_passwd>();
        const int r = session([&] { return shell->password_get(&p); });
        if (opened)
            *out = QVariant::fromValue(p);
        return r;
    }
    // An older device checks the password itself. On a major-2 device nothing is sent for
    // checking: the code is stored for the queue and goes out with later setters, so 0 means
    // stored, not accepted.
    case ZS_CMD_PRN_ConfirmPassword: {
        cmdst_passwd p = payloadOr0<cmdst_passwd>(data);
        *out = data;
        // The protocol version is the named printer's: ask it when the last session was another's.
        if (lastSessionUri != printer->deviceUri) {
            const int r = openSession(printer);
            if (r != 0) {
                std::memset(&p, 0, sizeof p);
                return r;
            }
            // This session served only to learn the protocol version, which is read from the shell
            // after closing.
            shell->close();
        }
        int r;
        if (shell->isMajorV2()) {
            // Copies exactly kAccessCodeSize bytes, zeros included, so the stored code does not
            // depend on p, which is wiped below.
            accessCodes.insert(printer->queueName, QByteArray(p.passwd, kAccessCodeSize));
            r = 0;
        } else {
            r = session([&] { return shell->password_confirm(&p); });
        }
        std::memset(&p, 0, sizeof p);
        return r;
    }
    case ZS_CMD_WIFI_GetStatus: {
        // A reply of 255 means that the session opened but the call left the byte as it was.
        uint8_t b = 255;
        const int r = session([&] { return shell->wifi_get_status(&b); });
        if (opened)
            *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_PRN_GetTonerEnd:
    case ZS_CMD_PRN_GetPowerOffTime: {
        uint8_t b = 0;
        const int r = session([&] {
            return cmd == ZS_CMD_PRN_GetTonerEnd ? shell->tonerend_get(&b) : shell->poweroff_get(&b);
        });
        if (opened)
            *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_PRN_SetTonerEnd:
    case ZS_CMD_PRN_SetPowerOffTime: {
        // Data that does not convert to a byte becomes 0, and that 0 is sent to the device.
        const uint8_t b = data.value<unsigned char>();
        const int r = session([&] {
            return cmd == ZS_CMD_PRN_SetTonerEnd ? shell->tonerend_set(b) : shell->poweroff_set(b);
        });
        // Echoes the value that was asked for, even if the device refused it; the result code
        // tells which.
        if (opened)
            *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_PRN_GetPowerSaveTime: {
        if (inkjet) {
            InkjetPrinter ink(printer->name);
            // Inkjets are asked by printer name, without a shell session. An empty object counts
            // as failure, while a missing key in a filled one gives 0 with success.
            const QJsonObject o = ink.getSleep();
            *out = QVariant::fromValue(static_cast<unsigned char>(o.value(QLatin1String("powerSaveTime")).toInt(0)));
            return o.isEmpty() ? -1 : 0;
        }
        uint8_t b = 0;
        const int r = session([&] { return shell->savetime_get(&b); });
        if (opened)
            *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_PRN_SetPowerSaveTime: {
        const uint8_t b = data.value<unsigned char>();
        if (inkjet) {
            InkjetPrinter ink(printer->name);
            return ink.setSleep(QJsonObject{{QStringLiteral("powerSaveTime"), int(b)}});
        }
        const int open = openSession(printer);
        if (open != 0)
            return open;
        int r;
        if (shell->isMajorV2()) {
            // One value byte and the 32-byte code make 33 bytes.
            QByteArray buf = withCode(&b, 1, 1, codeFor(*printer), 33);
            r = shell->savetime_set_with_accessCode(buf.data(), buf.size());
        } else {
            r = shell->savetime_set(b);
        }
        shell->close();
        *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_PRN_SetUserConfig: {
        cmdst_userconfig u = payloadOr0<cmdst_userconfig>(data);
        const int r = session([&] {
            if (!shell->isMajorV2())
                return shell->userconfig_set(&u);
            // Same layout as the password buffer: with 48 bytes in all, the struct may take up to
            // 16 before the code.
            QByteArray buf = withCode(&u, sizeof u, sizeof u, codeFor(*printer), 48);
            return shell->userconfig_set_with_accessCode(buf.data(), buf.size());
        });
        if (opened)
            *out = QVariant::fromValue(u);
        return r;
    }
    case ZS_CMD_PRN_GetUserConfig: {
        cmdst_userconfig u = zeroed<cmdst_userconfig>();
        const int r = session([&] { return shell->userconfig_get(&u); });
        // Filled only on success, unlike most getters above, so a failed read never reaches the
        // page as an all-zero configuration.
        if (r == 0)
            *out = QVariant::fromValue(u);
        return r;
    }
    case ZS_CMD_PRN_FusingScReset:
    case ZS_CMD_PRN_TonerReset:
    case ZS_CMD_PRN_DrumReset:
        // The three resets differ only in the shell call. A major-2 device needs a zero byte and
        // the access code, 33 bytes in all; an older one takes no data.
        return session([&] {
            if (shell->isMajorV2()) {
                const uint8_t zero = 0;
                QByteArray buf = withCode(&zero, 1, 1, codeFor(*printer), 33);
                if (cmd == ZS_CMD_PRN_FusingScReset)
                    return shell->fusingsc_reset_with_accessCode(buf.data(), buf.size());
                if (cmd == ZS_CMD_PRN_TonerReset)
                    return shell->toner_reset_with_accessCode(buf.data(), buf.size());
                return shell->drum_reset_with_accessCode(buf.data(), buf.size());
            }
            if (cmd == ZS_CMD_PRN_FusingScReset)
                return shell->fusingsc_reset();
            if (cmd == ZS_CMD_PRN_TonerReset)
                return shell->toner_reset();
            return shell->drum_reset();
        });
    case ZS_CMD_PRN_GetUserCenterInfo: {
        _cmdst_user_center uc = zeroed<_cmdst_user_center>();
        Counter_printer_scan counters = zeroed<Counter_printer_scan>();
        const int r = session([&] {
            const int a = shell->usercenterinfo_get(&uc);
            // Both reads share one session. The counters are read only if the first read gave 0,
            // and the first non-zero code is the result.
            return a != 0 ? a : shell->get_counter_print_scan(&counters);
        });
        if (r == 0) {
            struct_user_center s;
            s.makeAndModel = printer->makeAndModel;
            s.userCenter = uc;
            s.counters = counters;
            printerListReader.get_currentprinter_info(s.info);
            *out = QVariant::fromValue(s);
        }
        return r;
    }
    case ZS_CMD_PRN_PowerOff: return session([&] { return shell->poweroff(); });
    case ZS_CMD_PRN_GetCounters: {
        Counter_printer_scan c = zeroed<Counter_printer_scan>();
        const int r = session([&] { return shell->get_counter_print_scan(&c); });
        if (opened)
            *out = QVariant::fromValue(c);
        return r;
    }
    case ZS_CMD_PRN_GetU16ID: {
        // Sixteen characters and a terminator. The last byte is zeroed again after the call, and
        // the text ends at the first zero byte, so "ABC" and a zero give three characters.
        char id[17] = {};
        const int r = session([&] { return shell->get_u16ID(id); });
        id[16] = 0;
        if (opened)
            *out = QVariant(QString::fromLatin1(id, int(qstrnlen(id, 16))));
        return r;
    }
    case CMD_IsUSBConnection: return printer->deviceUri.startsWith(QLatin1String("usb://")) ? 0 : -1;
    case ZS_CMD_PRN_GetFWInfo: {
        // The reply type depends on the printer: a JSON object for inkjets, an fw_info_st for the
        // others. Receivers have to tell them apart.
        if (inkjet) {
            InkjetPrinter ink(printer->name);
            const QJsonObject o = ink.getInfo();
            *out = QVariant(o);
            return o.isEmpty() ? -1 : 0;
        }
        fw_info_st f = zeroed<fw_info_st>();
        const int r = session([&] { return shell->printerinfo_get(&f); });
        if (r == 0)
            *out = QVariant::fromValue(f);
        return r;
    }
    case ZS_CMD_SCANNER_Calibration_Set: return session([&] { return shell->scanner_calibration_set(); });
    case ZS_CMD_PRN_RestoreFactoryDefault: return session([&] { return shell->restore_factorty_default(); });
    case ZS_CMD_PRN_Wakeup: return session([&] { return shell->wakeup(); });
    default: break;
    }

    // Inkjet commands on another kind of printer end with -1. The two getters treat an empty
    // answer as failure but still send it as the reply.
    if (cmd >= CMD_INK_GetNetwork && cmd <= CMD_INK_AddPrintCompleted) {
        if (!inkjet)
            return -1;
        InkjetPrinter ink(printer->name);
        const QJsonObject o = objectOf(data);
        switch (cmd) {
        case CMD_INK_GetNetwork: {
            const QJsonObject n = ink.getNetwork();
            *out = QVariant(n);
            return n.isEmpty() ? -1 : 0;
        }
        case CMD_INK_GetWifiList: {
            const QJsonArray a = ink.getWifiList();
            *out = QVariant(a);
            return a.isEmpty() ? -1 : 0;
        }
        case CMD_INK_SetNetwork: return ink.setNetwork(o);
        case CMD_INK_SetWifiList: return ink.setCfgWifi(o);
        case CMD_INK_PrintAlignPage: return ink.printAlignment(o);
        case CMD_INK_SetAlignList: return ink.setAlignment(o);
        case CMD_INK_CleanPrinthead: return ink.clearPrinthead(o);
        case CMD_INK_Copy: return ink.copy(o);
        case CMD_INK_IDCardCopy: return ink.copyIdCard(o);
        case CMD_INK_AddPrintCompleted: return ink.addPrintCompleted(o);
        default: break;
        }
    }
    // Commands that no case handled end here with -1. emitResult is still true, so the page gets
    // an answer and does not wait.
    return -1;
}
