/*
 * Watches for USB arrivals on a thread of its own, announces a printer that has a driver but no
 * queue, then polls until a queue with its serial appears or the checks run out. Arrivals are
 * taken in batches, and queues and drivers are learned by running lpstat and lpinfo through one
 * shared child runner. cleanup() may come from another thread, so atomics carry the run state and
 * the check count, one mutex guards the serial set and the timings, and another guards the running
 * child's descriptor.
 */
#include "device/usbmonitor.h"

#include <QDebug>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <csignal>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/appsettingsmanager.h"
#include "app/modelsupport.h"

namespace {

// A value below least gives the fallback, not least: with fallback 10 and least 1, a stored 0
// yields 10. Where least is 0, a stored 0 is kept.
int settingInt(QSettings& s, const char* key, int fallback, int least)
{
    int v = s.value(QLatin1String(key), fallback).toInt();
    return v >= least ? v : fallback;
}

// A pidfd names the process itself rather than its number, so a later kill cannot hit another
// process that got the same pid. With -1 cleanup() cannot kill the child, and runChild() waits
// until it ends or times out.
int openPidfd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)) : -1;
#else
    (void)pid;
    return -1;
#endif
}

void killByPidfd(int pidfd)
{
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0)
        ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
#else
    (void)pidfd;
#endif
}

bool hasBrandWord(const QString& line)
{
    // "Zelmar Image" holds "Zelmar": listed for completeness of the brand table.
    for (const char* word : {"YT", "Zelmar", "Zelmar Image", "Corvane"})
        if (line.contains(QLatin1String(word)))
            return true;
    return false;
}

}  // namespace

USBMonitor::Timings USBMonitor::timingsFromSettings()
{
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    Timings t;
    t.checkIntervalMs = settingInt(*s, "UsbMonitor/checkIntervalMs", t.checkIntervalMs, 0);
    // The least of 1 guarantees a real queue check before failure is reported: with a count of 0,
    // the first check would already be past the limit.
    t.checkCount = settingInt(*s, "UsbMonitor/checkCount", t.checkCount, 1);
    t.childTimeoutMs = settingInt(*s, "UsbMonitor/childTimeoutMs", t.childTimeoutMs, 1);
    t.childTerminateWaitMs = settingInt(*s, "UsbMonitor/childTerminateWaitMs", t.childTerminateWaitMs, 0);
    t.childKillWaitMs = settingInt(*s, "UsbMonitor/childKillWaitMs", t.childKillWaitMs, 0);
    return t;
}

int USBMonitor::quitWaitMsFromSettings()
{
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    return settingInt(*s, "UsbMonitor/quitWaitMs", 2000, 0);
}

USBMonitor::USBMonitor(QObject* parent) : QThread(parent), waits(timingsFromSettings()) {}

USBMonitor::~USBMonitor()
{
    // The thread cannot wait for itself, so the stop and the wait are skipped when the destructor
    // runs on it.
    if (isRunning() && QThread::currentThread() != this) {
        cleanup();
        wait();
    }
}

// runChild() copies the timings when it starts, so new values leave a running child alone and
// apply from the next child or check pause.
void USBMonitor::setTimings(const Timings& t)
{
    QMutexLocker lock(&stateMutex);
    waits = t;
}

USBMonitor::Timings USBMonitor::timings() const
{
    QMutexLocker lock(&stateMutex);
    return waits;
}

QSet<QString> USBMonitor::connectedSerialsCopy() const
{
    QMutexLocker lock(&stateMutex);
    return connectedSerials;
}

void USBMonitor::run()
{
    // A cleanup() that came before the thread got here has the last word.
    if (running.load() || stop.raised())
        return;
    running.store(true);
    setupUdevNotification();
    armed.store(false);
}

void USBMonitor::setupUdevNotification()
{
    UdevArrivals arrivals;
    QString failed;
    if (!arrivals.open(&failed)) {
        qDebug().noquote() << "Failed to create the USB arrival monitor: " + failed;
        return;
    }
    armed.store(true);
    qDebug().noquote() << "USB monitor started";
    // Devices attached before this point are never reported.
    while (running.load()) {
        int r = stop.waitReadable(arrivals.fd(), -1);
        if (r < 0 || !running.load())
            break;
        if (r == 0)
            continue;
        // A batch is what waits at this wake-up; what arrives during the
        // queue checks is the next batch.
        const QList<UsbArrival> batch = arrivals.takeWaiting();
        isAttached(batch);
        // Counted only after isAttached() returns, queue checks included, so the number lags while
        // a detection is being followed. Ignored events count too.
        handled.fetch_add(batch.size());
    }
    qDebug().noquote() << "USB monitor stopped";
}

void USBMonitor::isAttached(const QList<UsbArrival>& batch)
{
    for (const UsbArrival& a : batch) {
        if (!running.load())
            return;
        if (a.action != QLatin1String("add"))
            continue;
        const QString modelName = a.manufacturer + QLatin1Char(' ') + a.product;
        if (!isMatchedDevice(modelName))
            continue;
        // Refreshed for each matching arrival, before the lookup below, so that a printer whose
        // queue was set up since the last look is not announced as new.
        getConnectedPrinters();
        const bool hasDriver = hasPrinterDriver(modelName.toUtf8().constData());
        bool deviceExists;
        {
            QMutexLocker lock(&stateMutex);
            deviceExists = connectedSerials.contains(a.serial);
        }
        qDebug().noquote().nospace() << "New USB printer, modelName:" << modelName << " serialNumber: " << a.serial
                                     << " deviceExists:" << deviceExists << " hasDriver:" << hasDriver;
        // The two children may have run for a long time; a stop that came meanwhile suppresses the
        // detection.
        if (!running.load())
            return;
        if (hasDriver && !deviceExists) {
            onPrinterDetected(a.serial);
            pendingSerial = a.serial;
            pendingChecks.store(1);
        }
    }
    // The first check comes right after the detection.
    while (running.load() && pendingChecks.load() != 0) {
        monitorSysCfgPrinterRet();
        if (pendingChecks.load() == 0)
            break;
        if (stop.wait(timings().checkIntervalMs))
            break;
    }
}

// The set is emptied before lpstat runs, so after a failure it stays empty instead of keeping old
// serials, and every printer then counts as having no queue.
void USBMonitor::getConnectedPrinters()
{
    {
        QMutexLocker lock(&stateMutex);
        connectedSerials.clear();
    }
    QByteArray out;
    QString error;
    if (!runChild(QStringLiteral("lpstat"), {QStringLiteral("-v")}, &out, &error)) {
        qDebug().noquote() << "Failed to execute lpstat command, errorString: " + error;
        return;
    }
    // CUPS writes "?serial=X&interface=1": the serial ends at "&" as well as at ",".
    static const QRegularExpression serialRe(QStringLiteral("serial=([^,&]+)"));
    QSet<QString> found;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("usb://")) || !hasBrandWord(line))
            continue;
        const QRegularExpressionMatch m = serialRe.match(line);
        if (m.hasMatch())
            found.insert(m.captured(1));
    }
    // Parsing filled a local set, so the lock is held only for the assignment and a reader sees an
    // empty or a complete set, never a partial one.
    QMutexLocker lock(&stateMutex);
    connectedSerials = found;
}

bool USBMonitor::hasPrinterDriver(const char* modelName)
{
    if (!modelName)
        return false;
    QByteArray out;
    QString error;
    if (!runChild(QStringLiteral("lpinfo"), {QStringLiteral("-m")}, &out, &error)) {
        qDebug().noquote() << "lpinfo cmd execution failed, errorString: " + error;
        return false;
    }
    // A case-sensitive search for "manufacturer product" exactly as the device reports them,
    // joined by one space.
    return QString::fromUtf8(out).contains(QString::fromUtf8(modelName));
}

// Sets out only on success and error only on failure. The exit code is not looked at: a child that
// exits normally with code 1 still counts as a success, with whatever it printed. With the default
// timings a call can last about 63 s: 30 to start, 30 to finish, 2 after terminate and 1 after
// kill.
bool USBMonitor::runChild(const QString& program, const QStringList& args, QByteArray* out, QString* error)
{
    if (!running.load()) {
        *error = QStringLiteral("the monitor is stopping");
        return false;
    }
    const Timings t = timings();
    QProcess proc;
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start(program, args, QIODevice::ReadOnly);
    if (!proc.waitForStarted(t.childTimeoutMs)) {
        *error = proc.errorString();
        return false;
    }
    children.fetch_add(1);
    {
        QMutexLocker lock(&childMutex);
        // Published under childMutex, with running tested after it. As cleanup() clears running
        // before it takes the same mutex, either it finds the descriptor or the test here sees the
        // stop; the child is not missed between the two.
        childPidfd = openPidfd(proc.processId());
        if (!running.load())
            killByPidfd(childPidfd);  // cleanup() came between the start and here
    }
    bool finished = proc.waitForFinished(t.childTimeoutMs);
    {
        // Closed and reset under the mutex, so that cleanup() cannot signal through a descriptor
        // number that is already closed or reused.
        QMutexLocker lock(&childMutex);
        if (childPidfd >= 0)
            ::close(childPidfd);
        childPidfd = -1;
    }
    if (finished && proc.exitStatus() == QProcess::NormalExit && running.load()) {
        *out = proc.readAllStandardOutput();
        return true;
    }
    *error = finished ? QStringLiteral("%1 ended abnormally").arg(program) : proc.errorString();
    // Reached with a live child after a timeout; one killed through its pidfd has normally ended
    // by now.
    if (proc.state() != QProcess::NotRunning) {
        proc.terminate();
        if (!proc.waitForFinished(t.childTerminateWaitMs)) {
            proc.kill();
            proc.waitForFinished(t.childKillWaitMs);
        }
    }
    return false;
}

// Emitted on the monitor thread when called from isAttached(), so a receiver living in another
// thread gets it queued under an automatic connection.
void USBMonitor::onPrinterDetected(QString serial)
{
    emit printerDetected(serial);
}

// The count runs from 1 to checkCount, and one more call reports failure. With 10 checks 2000 ms
// apart, checks fall at about 0, 2, ... 18 s and the false result at about 20 s, plus the time
// lpstat takes. A count of 0 means nothing is pending.
void USBMonitor::monitorSysCfgPrinterRet()
{
    const int check = pendingChecks.load();
    const int count = timings().checkCount;
    if (check >= 1 && check <= count) {
        getConnectedPrinters();
        bool found;
        {
            QMutexLocker lock(&stateMutex);
            // An arrival without a serial can never be found here, so it ends with the false
            // result.
            found = !pendingSerial.isEmpty() && !connectedSerials.isEmpty() && connectedSerials.contains(pendingSerial);
        }
        qDebug().noquote().nospace() << "Comparison of serial numbers: " << pendingSerial << " found: " << found;
        // cleanup() may have cleared the count meanwhile: only a live check moves it on.
        int expected = check;
        if (!pendingChecks.compare_exchange_strong(expected, check + 1))
            return;
        if (found && running.load()) {
            onPrinterConfigFinished(true, pendingSerial);
            pendingChecks.store(0);
        }
        return;
    }
    if (check > count && running.load())
        onPrinterConfigFinished(false, pendingSerial);
    pendingChecks.store(0);
}

void USBMonitor::onPrinterConfigFinished(bool result, QString serial)
{
    emit printerConfigFinished(result, serial);
}

void USBMonitor::cleanup()
{
    // Clearing the count first makes the compare-exchange of a check in progress fail, so that
    // check returns without reporting. running must be false before childMutex is taken, as
    // runChild() relies on that order.
    pendingChecks.store(0);
    running.store(false);
    stop.raise();
    QMutexLocker lock(&childMutex);
    killByPidfd(childPidfd);
}
