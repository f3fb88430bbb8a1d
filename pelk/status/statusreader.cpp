/*
 * Polls printers on a thread and keeps the last result for other threads to copy. The base loop
 * runs one step per interval until a stop is asked for. The derived reader's step copies the
 * current bundle, queries the device with no lock held, then stores the copy and signals, provided
 * that printer is still the current one. One lock guards the queue map and another guards the
 * current name and bundle.
 */
#include "status/statusreader.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <memory>

#include "app/appsettingsmanager.h"
#include "app/rwguard.h"
#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "device/cupshelpers.h"
#include "device/devicemanager.h"
#include "scan/inkjetprinter.h"

namespace {

// The context must be the list type that read_supported_printers passes, since the cast is
// unchecked.
int collectSupported(void* context, Printer_struct* printer)
{
    if (isDeviceSupported(printer))
        static_cast<QList<Printer_struct>*>(context)->append(*printer);
    return 0;
}

// The queue name breaks ties, so queues with equal names keep a fixed order; comparison is
// case-sensitive, which puts "Zeta" before "alpha".
bool byNameThenQueue(const Printer_struct& a, const Printer_struct& b)
{
    if (a.name != b.name)
        return a.name < b.name;
    return a.queueName < b.queueName;
}

}  // namespace

// ---- StatusReader ----

StatusReader::StatusReader(QObject* parent, bool readNow) : QThread(parent), pollMs(defaultPollIntervalMs())
{
    registerStatusMetaTypes();
    // The queued connection moves the signal from the ending thread to the thread that owns the
    // object, which needs a running event loop to deliver it.
    connect(
        this, &QThread::finished, this, [this] { emit readyDelete(); }, Qt::QueuedConnection);
    // This runs in the caller's thread, so construction lasts until the enumeration is over.
    if (readNow)
        get_system_printer_list();
}

StatusReader::~StatusReader()
{
    // By now the derived part is destroyed and a step would run on missing members, which is why
    // derived destructors must stop the thread themselves.
    stopAndWait();
}

int StatusReader::defaultPollIntervalMs()
{
    // Read once per process, so a changed setting counts only after a restart. Text that is no
    // number converts to 0 and falls back to 3000.
    static const int ms = [] {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        int v = s->value(QStringLiteral("Status/pollIntervalMs"), 3000).toInt();
        return v > 0 ? v : 3000;
    }();
    return ms;
}

void StatusReader::stopAndWait()
{
    // A thread cannot wait for its own end, so a call from inside a step returns without even
    // asking for a stop.
    if (QThread::currentThread() == this)
        return;
    if (isRunning()) {
        stopAsync();
        wait();
    }
}

void StatusReader::setAbort(bool abort)
{
    abortFlag.store(abort, std::memory_order_release);
}

bool StatusReader::shouldAbort() const
{
    // Either source is enough. Qt resets its interruption request for a new run, while the flag
    // stays set until run() ends or setAbort(false) clears it.
    return abortFlag.load(std::memory_order_acquire) || isInterruptionRequested();
}

void StatusReader::stopAsync()
{
    // The flag is set before the signal is raised, so a thread woken from its pause already sees
    // the stop. quit() affects only an event loop, and run() here has none.
    setAbort(true);
    requestInterruption();
    quit();
    stopSignal.raise();
}

void StatusReader::setPrinter(Printer_struct* printer)
{
    if (!printer)
        return;
    WriteGuard lock(&listLock);
    printers.insert(printer->queueName, *printer);
}

void StatusReader::setPrinters(const QList<Printer_struct>& list)
{
    WriteGuard lock(&listLock);
    printers.clear();
    for (const Printer_struct& p : list)
        printers.insert(p.queueName, p);
}

QList<Printer_struct> StatusReader::sorted(const QMap<QString, Printer_struct>& map)
{
    QList<Printer_struct> out = map.values();
    std::stable_sort(out.begin(), out.end(), byNameThenQueue);
    return out;
}

QList<Printer_struct> StatusReader::printerList() const
{
    ReadGuard lock(&listLock);
    return sorted(printers);
}

int StatusReader::read_supported_printers(QList<Printer_struct>& out)
{
    out.clear();
    int r = cups_get_printers(collectSupported, &out);
    std::stable_sort(out.begin(), out.end(), byNameThenQueue);
    return r;
}

int StatusReader::get_printer_list(QList<Printer_struct>& list)
{
    // The enumeration fills a local list without the lock, so other threads can use the old list
    // meanwhile.
    QList<Printer_struct> fresh;
    if (read_supported_printers(fresh) != 0) {
        // CUPS did not answer: an empty list would read as "every queue is gone".
        tqlog("printer list kept: CUPS could not be asked");
        list = printerList();
        return -1;
    }
    {
        // The guard's scope must end before printerList(), which takes the same non-recursive lock
        // and would otherwise block forever.
        WriteGuard lock(&listLock);
        printers.clear();
        for (const Printer_struct& p : fresh)
            printers.insert(p.queueName, p);
    }
    list = printerList();
    return 0;
}

int StatusReader::get_system_printer_list()
{
    QList<Printer_struct> fresh;
    // Unlike get_printer_list, this only adds or overwrites: queues gone from CUPS stay, and
    // whatever was collected before a failure is merged too.
    int r = read_supported_printers(fresh);
    for (Printer_struct& p : fresh)
        setPrinter(&p);
    return r;
}

int StatusReader::get_printer_from_current_list(const QString& queueName, Printer_struct& out)
{
    ReadGuard lock(&listLock);
    auto it = printers.constFind(queueName);
    if (it == printers.constEnd())
        return -1;
    out = it.value();
    return 0;
}

void StatusReader::run()
{
    setCurrentStopSignal(&stopSignal);
    QElapsedTimer clock;
    while (!shouldAbort()) {
        clock.start();
        watcher_job();
        if (shouldAbort())
            break;
        // A monotonic wait that a stop ends at once; a step that took the
        // whole interval is followed at once by the next.
        qint64 left = pollIntervalMs() - clock.elapsed();
        // With an interval of 3000 ms, a step of 1200 ms leaves 1800 to wait; one of 3500 ms
        // leaves -500 and no wait.
        if (left > 0)
            stopSignal.wait(static_cast<int>(left));
    }
    setCurrentStopSignal(nullptr);
    // The same object can be started again.
    setAbort(false);
    stopSignal.clear();
}

void StatusReader::watcher_job() {}

// ---- CurrentStatusReader ----

CurrentStatusReader::CurrentStatusReader(QObject* parent, bool readNow) : StatusReader(parent, readNow)
{
    WriteGuard lock(&infoLock);
    currentInfo = initialInfo();
}

CurrentStatusReader::~CurrentStatusReader()
{
    // The thread reads currentInfo: it ends before the members go.
    stopAndWait();
}

QString CurrentStatusReader::defaultExtraJson()
{
    // QJsonObject keeps its keys sorted, so "calibration" comes first in the text although it is
    // inserted last.
    QJsonObject o;
    o.insert(QStringLiteral("toner_c"), 0);
    o.insert(QStringLiteral("toner_m"), 0);
    o.insert(QStringLiteral("toner_y"), 0);
    o.insert(QStringLiteral("toner_k"), 0);
    o.insert(QStringLiteral("calibration"), true);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

PrinterInfo_struct CurrentStatusReader::initialInfo(const Printer_struct& printer)
{
    PrinterInfo_struct info;
    PrinterStatus_struct& s = info.status;
    s.status = s.tray = s.tonerC = s.tonerM = s.tonerY = s.tonerK = -1;
    s.errorGroup = s.errorId = s.paperSize = s.paperType = s.tonerMode = -1;
    s.lowTonerAlert = s.jobType = s.drum = -1;
    // These are unsigned bytes and cannot hold -1, so 0xFF takes its place.
    for (uint8_t& b : s.tonerInfo)
        b = 0xFF;
    // The copy comes first, because it would overwrite the offline values set below.
    info.printer = printer;
    info.printer.status = kStatusOffline;
    info.printer.isConnected = false;
    info.printer.toner = -1;
    info.printer.drum = -1;
    info.printer.tonerSize = -1;
    info.extraJson = defaultExtraJson();
    return info;
}

QString CurrentStatusReader::get_current_printer() const
{
    ReadGuard lock(&infoLock);
    return currentName;
}

// Changes the name alone, with no check against the list. The bundle keeps its former printer, so
// readings of that one are dropped until a bundle with the new name is stored.
void CurrentStatusReader::set_current_printer_internal(const QString& queueName)
{
    WriteGuard lock(&infoLock);
    currentName = queueName;
}

PrinterInfo_struct CurrentStatusReader::get_current_printer_info() const
{
    ReadGuard lock(&infoLock);
    return currentInfo;
}

int CurrentStatusReader::get_currentprinter_info(PrinterInfo_struct& out)
{
    out = get_current_printer_info();
    return 0;
}

void CurrentStatusReader::set_current_printer(QString printer)
{
    if (shouldAbort())
        return;
    // Choosing the same printer again keeps its last reading instead of resetting it to offline.
    if (printer == get_current_printer())
        return;
    Printer_struct found;
    // The entry is copied out and the list lock released before infoLock is taken, so this method
    // never holds both.
    if (get_printer_from_current_list(printer, found) != 0) {
        tqlog("not valid printer: %s", qUtf8Printable(printer));
        return;
    }
    tqlog("set current printer:%s ", qUtf8Printable(printer));
    // Name and bundle change together, so no reader of them sees one without the other.
    WriteGuard lock(&infoLock);
    currentName = printer;
    currentInfo = initialInfo(found);
}

void CurrentStatusReader::set_current_printer_info(const PrinterInfo_struct& info)
{
    if (shouldAbort())
        return;
    {
        WriteGuard lock(&infoLock);
        if (info.printer.queueName != currentName)
            return;  // a reading of a printer that is no longer current
        currentInfo = info;
    }
    // Emitted after the lock is released: a directly connected slot that fetches the bundle would
    // otherwise block on it.
    emit update_current_printer_status();
}

void CurrentStatusReader::get_printer_info_else(PrinterInfo_struct*) {}

void CurrentStatusReader::watcher_job()
{
    if (shouldAbort())
        return;
    // The step works on a copy. If queue A is being read while B is chosen, the result still
    // carries A's name and is discarded on storing.
    PrinterInfo_struct info = get_current_printer_info();
    // The inkjet branch renews only the JSON text; the status fields keep the values they were
    // copied with.
    if (isInkjetPrinter(&info.printer)) {
        InkjetPrinter inkjet(info.printer.name);
        info.extraJson = QString::fromUtf8(QJsonDocument(inkjet.getState()).toJson(QJsonDocument::Indented));
    } else {
        // Runs before the channel is created, so changes a subclass makes to the printer also
        // affect which channel is opened.
        get_printer_info_else(&info);
        std::unique_ptr<DeviceIO> channel(DeviceManager::new_device(&info.printer));
        // No channel for the URI is a failed reading like any other.
        int r = StatusMonitor::getDeviceStatus(channel.get(), &info);
        Printer_struct& p = info.printer;
        // Cleared first, so a failed reading does not show the levels of the previous one.
        p.toner = -1;
        p.drum = -1;
        p.tonerSize = -1;
        if (r != 0) {
            p.status = kStatusOffline;
            p.isConnected = false;
        } else {
            p.isConnected = true;
            p.status = info.status.status;
            // Group 5 with id 91 sets the printer's status to 247, while info.status.status keeps
            // the device's own code. Other ids leave both equal.
            if (info.status.errorGroup == 5) {
                switch (info.status.errorId) {
                case 90: p.status = kStatusHighTemperatureMisreport; break;
                case 91: p.status = kStatusHighTemperatureStandardError; break;
                case 92: p.status = kStatusHighTemperature45Error; break;
                default: break;
                }
            }
            p.toner = info.status.tonerK;
            p.drum = info.status.drum;
            p.tonerSize = info.status.tonerInfo[0];
        }
    }
    set_current_printer_info(info);
}
