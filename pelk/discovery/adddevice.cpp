/*
 * Runs slow printer work away from the GUI thread and reports each outcome by signal. Searches and
 * model queries run as pool tasks behind future watchers, while queue changes run as child
 * processes. A member pointer marks the current watcher or lpadmin run, and the handlers compare
 * against it, so a replaced operation cannot pass for the current one. Adding a printer takes two
 * steps: lpinfo finds the driver, then lpadmin creates the queue under a name that is still free.
 * The hooks, the pool and the stop flag are shared by all instances.
 */
#include "adddevice.h"

#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "app/deviceinfo.h"
#include "app/modelsupport.h"
#include "device/cupshelpers.h"
#include "discovery/mdns.h"
#include "discovery/snmp.h"
#include "scan/inkjetprinter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A function-local static is built on first use, so a setter may run before this file's globals
// would be ready. It returns a reference so that the setter can assign through it.
std::function<QStringList()>& namesProvider() {
    static std::function<QStringList()> provider;
    return provider;
}

std::function<void()>& queuesChangedHook() {
    static std::function<void()> hook;
    return hook;
}

// Blocks the caller for up to 30 seconds. A failed start or a timeout gives an empty list, which
// looks the same as having no queues.
QStringList cupsQueueNames() {
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("lpstat"), QStringList{QStringLiteral("-e")}, QIODevice::ReadOnly);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QThreadPool*& taskPool() {
    static QThreadPool* pool = nullptr;
    return pool;
}

QThreadPool* pool() { return taskPool() ? taskPool() : QThreadPool::globalInstance(); }

std::function<QString(const QString&)>& inkjetQuery() {
    static std::function<QString(const QString&)> query;
    return query;
}

// Relies on the callback running before the call returns, since it writes to a local by reference.
// The model stays empty when the callback is not called.
QString defaultInkjetModel(const QString& ip) {
    QString model;
    inkjet_getPrintModelName(ip, [&model](QString m) { model = m; });
    return model;
}

void notifyQueuesChanged() {
    if (queuesChangedHook()) queuesChangedHook()();
}

// The outcome of a finished lpadmin: on failure *why holds the text the user
// is shown; on success the queues are announced as changed.
bool lpadminSucceeded(QProcess* p, int code, QProcess::ExitStatus status, QString* why) {
    // Tested before the code, because the exit code of a crashed process has no dependable
    // meaning.
    if (status == QProcess::CrashExit) {
        qDebug() << "Process crashed!";
        *why = AddDevice::tr("Failed: Process crashed with exit code %1").arg(code);
        return false;
    }
    if (code != 0) {
        qDebug() << "Process exited with error:" << code;
        // lpadmin says why on its error output; its standard output is mostly empty.
        QString output = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        if (output.isEmpty()) output = QString::fromUtf8(p->readAllStandardError()).trimmed();
        *why = AddDevice::tr("Failed: %1").arg(output);
        return false;
    }
    // *why is left alone on success; both callers then put the printer's or queue's name there.
    notifyQueuesChanged();
    return true;
}

}  // namespace

// One search's own result list: the task appends from its pool thread, the
// completion reads it on the GUI thread. Shared so a search outlives a page
// closed while it runs.
struct AddDevice::SearchList {
    QMutex lock;
    QJsonArray list;

    // Drops an entry only when the whole object is equal, so one printer found under two addresses
    // is listed twice. Check and append share one lock, or two callbacks could both add the same
    // entry.
    void add(const QJsonObject& entry) {
        QMutexLocker l(&lock);
        if (!list.contains(entry)) list.append(entry);
    }
    // Returns a copy and leaves the list filled. The lock covers the copying only.
    QJsonArray take() {
        QMutexLocker l(&lock);
        return list;
    }
    int count() {
        QMutexLocker l(&lock);
        return list.size();
    }
};

AddDevice::AddDevice(QObject* parent) : QObject(parent) {}

AddDevice::~AddDevice() {
    // Running tasks own everything they touch; their results are dropped.
    stopTrackedProcess();
}

void AddDevice::setThreadPool(QThreadPool* p) { taskPool() = p; }

void AddDevice::setInkjetModelQuery(std::function<QString(const QString&)> query) { inkjetQuery() = std::move(query); }

QString AddDevice::renderDeviceList(const QJsonArray& list) {
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

// Starts a search that replaces this instance's earlier one. The result list is held by both the
// task and the completion handler, so it lives until the later of them is done with it.
void AddDevice::searchDevice(int netType) {
    if (m_searchWatcher) {
        // The earlier search keeps its own list; it just reports nowhere now.
        m_searchWatcher->disconnect(this);
        m_searchWatcher->deleteLater();
        m_searchWatcher = nullptr;
    }
    auto results = std::make_shared<SearchList>();
    auto* watcher = new QFutureWatcher<int>(this);
    m_searchWatcher = watcher;
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher, results, netType] {
        // Guards against a finish that belongs to a search already replaced or quit.
        if (watcher != m_searchWatcher) return;
        m_searchWatcher = nullptr;
        watcher->deleteLater();
        if (watcher->isCanceled()) return;
        qDebug() << "Search device finished, matched :" << watcher->result();
        const QString text = renderDeviceList(results->take());
        if (netType == 1)
            emit usbDeviceListChanged(text);
        else
            emit printerListChanged(text);
    });
    // Must come before the task is started: while the flag is set, the USB callback discards every
    // printer it is given.
    gStopFlag.store(false, std::memory_order_release);
    QFuture<int> future;
    if (netType == 1) {
        future = QtConcurrent::run(pool(), [results] {
            cups_get_all_printers([&results](QString name, QString uri, QString serial, int vid, int pid) {
                // After a stop request the remaining printers are passed over one by one, so the
                // listing still runs to its end.
                if (gStopFlag.load(std::memory_order_acquire) || !isMatchedDevice(name)) return;
                DeviceInfo d(name, uri, 0, serial, QString(), vid, pid, QString());
                results->add(d.toJsonObject());
            });
            // The task takes back the stop request it has served, so the flag does not stay set
            // for the next user.
            if (gStopFlag.load(std::memory_order_acquire)) gStopFlag.store(false, std::memory_order_release);
            return results->count();
        });
    } else {
        future = QtConcurrent::run(pool(), [results] {
            mdnsSearchDevice([&results](const DevInfo& info) {
                if (!isMatchedDevice(info.modelName)) return;
                // The same type numbers as deviceUriFor uses, so the entry's type later picks the
                // right form of address.
                const int type = info.ip.protocol() == QAbstractSocket::IPv6Protocol ? 2 : 1;
                DeviceInfo d(info.modelName, info.ip.toString(), type, QString(), info.serviceName, 0, 0, QString());
                results->add(d.toJsonObject());
            });
            if (gStopFlag.load(std::memory_order_acquire)) gStopFlag.store(false, std::memory_order_release);
            return results->count();
        });
    }
    // Comes last, when the handler is already connected, so even a very short search is reported.
    watcher->setFuture(future);
}

// Ends the search without a list signal. With no search running the flag is not touched, as no
// task would be there to clear it.
void AddDevice::quitDeviceSearch() {
    if (!m_searchWatcher) return;
    gStopFlag.store(true, std::memory_order_release);
    QFutureWatcher<int>* w = m_searchWatcher;
    m_searchWatcher = nullptr;
    // Not cancelled: a task that has not started yet must still run to see
    // the flag and clear it.
    w->disconnect(this);
    w->deleteLater();
}

// Asks the inkjet interface and SNMP at the same time. A non-empty inkjet answer wins at once; the
// SNMP answer counts only when the inkjet one is empty. If inkjet gives nothing and SNMP gives
// "Laser 200", then "Laser 200" is checked and reported.
void AddDevice::getNetDeviceModelName(QString ip) {
    if (ip.isEmpty()) {
        emit modelNameGotten(false, QString());
        return;
    }
    // A newer query replaces an older one; the older tasks finish on their own.
    for (QFutureWatcher<QString>** slot : {&m_snmpWatcher, &m_inkjetWatcher}) {
        if (*slot) {
            (*slot)->disconnect(this);
            (*slot)->deleteLater();
            *slot = nullptr;
        }
    }
    // The SNMP client takes at most 63 bytes of address text.
    QByteArray address = ip.toUtf8().left(63);
    auto* snmp = new QFutureWatcher<QString>(this);
    m_snmpWatcher = snmp;
    snmp->setFuture(QtConcurrent::run(pool(), [address]() {
        // The task owns its buffers, so a page closed mid-query frees nothing it still writes.
        char model[64] = {0};
        const int rc = snmp_get_modelname(address.constData(), model, sizeof model);
        qDebug() << "getNetDeviceModelName Result:" << rc;
        // Any code but -1 lets the buffer through. It starts zeroed, so an untouched buffer also
        // reads as an empty name.
        return rc == -1 ? QString() : QString::fromUtf8(model);
    }));
    // Copied here on the calling thread, so a later change of the query does not reach a running
    // task.
    const std::function<QString(const QString&)> query = inkjetQuery() ? inkjetQuery() : defaultInkjetModel;
    auto* inkjet = new QFutureWatcher<QString>(this);
    m_inkjetWatcher = inkjet;
    inkjet->setFuture(QtConcurrent::run(pool(), [query, ip]() { return query(ip); }));

    // When neither query gave a name, this reports true with an empty model: a silent printer is
    // not called unsupported. Only an empty address gives false with an empty model.
    auto finish = [this](const QString& model) {
        bool isSupport = true;
        if (!model.isEmpty() && !isMatchedDevice(model)) {
            tqlog("%s is not supported\n", qUtf8Printable(model));
            isSupport = false;
        }
        emit modelNameGotten(isSupport, model);
    };
    connect(inkjet, &QFutureWatcher<QString>::finished, this, [this, inkjet, snmp, finish] {
        if (m_inkjetWatcher != inkjet) return;
        m_inkjetWatcher = nullptr;
        inkjet->deleteLater();
        const QString text = inkjet->result();
        qDebug() << "Received Kaso printer model: " << text;
        // The inkjet answer settles it, so the SNMP watcher is dropped and its result ignored,
        // whether or not that task has finished.
        if (!text.isEmpty() || m_snmpWatcher != snmp) {
            if (m_snmpWatcher == snmp) {
                m_snmpWatcher = nullptr;
                snmp->disconnect(this);
                snmp->deleteLater();
            }
            finish(text);
            return;
        }
        // Wait for the SNMP half through its watcher, never by blocking the GUI thread.
        auto done = [this, snmp, finish] {
            if (m_snmpWatcher != snmp) return;
            m_snmpWatcher = nullptr;
            snmp->deleteLater();
            finish(snmp->result());
        };
        // The SNMP result may already be in, with its finished signal gone by. Connecting only
        // then would wait for a signal that does not come again.
        if (snmp->isFinished())
            done();
        else
            connect(snmp, &QFutureWatcher<QString>::finished, this, done);
    });
}

void AddDevice::getPCWiFiInfo() {
    stopTrackedProcess();
    // The helper of this call exists on another platform only; nothing is run
    // from the working folder here.
    tqlog("File don't exists.\n");
    emit wifiInfoGotten(QString(), QString(), -1);
}

void AddDevice::setKnownPrinterNamesProvider(std::function<QStringList()> provider) {
    namesProvider() = std::move(provider);
}

void AddDevice::setQueuesChangedHook(std::function<void()> hook) { queuesChangedHook() = std::move(hook); }

// The pointer is cleared first, because waitForFinished can run the finished handler from inside
// this call, and its receivers may start new work. Killing counts as a crash, so the interrupted
// add or removal is still reported as failed.
void AddDevice::stopTrackedProcess() {
    if (!m_process) return;
    QProcess* p = m_process;
    m_process = nullptr;
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(processTimeoutMs);
    }
    p->deleteLater();
}

// Example: "Laser 200" gives "Laser_200" for USB and "Laser_200-Network" for types 1 and 2.
// Characters other than spaces stay, so the result may still differ from the queue name.
QString AddDevice::displayNameFor(const QString& name, int type) {
    QString d = name;
    if (type != 0) d += QStringLiteral("-Network");
    d.replace(QLatin1Char(' '), QLatin1Char('_'));
    return d;
}

// Each character outside letters, digits, "_", "." and "-" becomes "_". Different display names
// can therefore meet in one queue name: "A#1" and "A_1" both give "A_1", which is why uniqueName
// compares queue names too.
QString AddDevice::queueNameFor(const QString& displayName) {
    static const QRegularExpression outside(QStringLiteral("[^a-zA-Z0-9_.-]"));
    QString q = displayName;
    q.replace(outside, QStringLiteral("_"));
    return q;
}

// Type 0 already has a full URI and only gets its spaces escaped; type 1 is a bare host; any other
// type is treated as IPv6 and put in brackets.
QString AddDevice::deviceUriFor(const QString& url, int type) {
    if (type == 0) {
        QString u = url;
        return u.replace(QLatin1Char(' '), QStringLiteral("%20"));
    }
    if (type == 1) return QStringLiteral("socket://") + url;
    QString host = url;
    // Undoes an existing escape before escaping, so both spellings of a scope end alike: "%eth0"
    // and "%25eth0" become "%25eth0", not "%2525eth0".
    host.replace(QStringLiteral("%25"), QStringLiteral("%"));
    host.replace(QStringLiteral("%"), QStringLiteral("%25"));
    return QStringLiteral("socket://[") + host + QLatin1Char(']');
}

QString AddDevice::uniqueName(const QString& printerName, const QStringList& known) {
    // A name whose queue name is taken counts as taken too: lpadmin -p on an
    // existing queue would silently rewrite that printer's driver and address.
    auto taken = [&known](const QString& name) { return known.contains(name) || known.contains(queueNameFor(name)); };
    if (!taken(printerName)) return printerName;
    for (int n = 1;; ++n) {
        // The zeros are fixed text, not padding: the first candidates end in -001 and -002, the
        // tenth in -0010.
        const QString candidate = printerName + QStringLiteral("-00%1").arg(n);
        if (!taken(candidate)) return candidate;
    }
}

// Example: with a queue "laser_200" in CUPS, "Laser_200" is taken despite the capital and becomes
// "Laser_200-001". Against the shown names alone, the two spellings would count as different.
QString AddDevice::uniqueName(const QString& printerName, const QStringList& shownNames,
                              const QStringList& queueNames) {
    auto taken = [&](const QString& name) {
        return shownNames.contains(name) || queueNames.contains(queueNameFor(name), Qt::CaseInsensitive);
    };
    if (!taken(printerName)) return printerName;
    for (int n = 1;; ++n) {
        // The number is filled into the suffix before joining, so a percent sign in the printer's
        // name is not mistaken for a placeholder.
        const QString candidate = printerName + QStringLiteral("-00%1").arg(n);
        if (!taken(candidate)) return candidate;
    }
}

// Asks CUPS afresh on each call, so it can block for as long as lpstat takes. Without a provider
// only the queue names count.
QString AddDevice::checkPrinterName(QString printerName) {
    const QStringList shown = namesProvider() ? namesProvider()() : QStringList();
    return uniqueName(printerName, shown, cupsQueueNames());
}

void AddDevice::addPrinter(QString name, QString modelName, QString url, int type) {
    stopTrackedProcess();
    if (!isMatchedDevice(modelName)) {
        tqlog("%s is not supported\n", qUtf8Printable(modelName));
        emit printerAdded(false, tr("%1 is not supported").arg(modelName), -1);
        return;
    }
    // Not stored in m_process, so stopTrackedProcess does not end it. As a child of this object it
    // goes away with it.
    auto* lpinfo = new QProcess(this);
    connect(lpinfo, &QProcess::errorOccurred, this, [this, lpinfo, modelName](QProcess::ProcessError e) {
        // Other errors, such as a crash, are followed by finished and reported there; handling
        // them here as well would emit the result twice.
        if (e != QProcess::FailedToStart) return;
        // Without lpinfo there is no driver to look up; the page must not wait for ever.
        emit printerAdded(false, tr("Failed to find PPD for %1.").arg(modelName), -1);
        lpinfo->deleteLater();
    });
    connect(lpinfo, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [=](int, QProcess::ExitStatus) { onLpinfoFinished(lpinfo, name, modelName, url, type); });
    lpinfo->start(QStringLiteral("lpinfo"),
                  QStringList{QStringLiteral("--make-and-model"), modelName, QStringLiteral("-m")});
}

// Second step of addPrinter. Failures up to the driver lookup are reported with type -1; once
// lpadmin is involved, the printer's own type is passed.
void AddDevice::onLpinfoFinished(QProcess* lpinfo, const QString& name, const QString& modelName,
                                 const QString& url, int type) {
    lpinfo->deleteLater();
    if (lpinfo->exitStatus() == QProcess::CrashExit || lpinfo->exitCode() != 0) {
        emit printerAdded(false, tr("Failed to find PPD for %1.").arg(modelName), -1);
        return;
    }
    const QStringList lines =
        QString::fromUtf8(lpinfo->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        emit printerAdded(false, tr("%1's driver isn't installed.").arg(modelName), -1);
        return;
    }
    const QString first = lines.first();
    // Each line holds the driver name, a space and the model text, and the first line is used:
    // "laser200.ppd Laser 200" gives "laser200.ppd".
    const int sp = first.indexOf(QLatin1Char(' '));
    const QString ppd = sp < 0 ? first : first.left(sp);
    if (ppd.isEmpty()) {
        tqlog("Failed to extract PPD from lpinfo output\n");
        emit printerAdded(false, tr("Failed to extract PPD for %1.").arg(modelName), -1);
        return;
    }
    // Chosen only now, right before lpadmin, to keep short the time in which another queue could
    // take the name.
    const QString display = checkPrinterName(displayNameFor(name, type));
    const QString queue = queueNameFor(display);
    const QString uri = deviceUriFor(url, type);
    qDebug().noquote() << "Add new printer name: " + display;

    // Repeated because another add or removal may have started while lpinfo ran.
    stopTrackedProcess();
    // Has no parent, so it must be released by its handlers or by stopTrackedProcess, which the
    // destructor also calls.
    auto* p = new QProcess;
    m_process = p;
    connect(p, &QProcess::errorOccurred, this, [this, p, type](QProcess::ProcessError e) {
        // A process that fails to start sends no finished signal, so this is the only report of
        // that case.
        if (e != QProcess::FailedToStart || m_process != p) return;
        m_process = nullptr;
        p->deleteLater();
        emit printerAdded(false, tr("Failed to start process"), type);
    });
    connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, p, display, type, url](int code, QProcess::ExitStatus status) {
                QString msg;
                const bool ok = lpadminSucceeded(p, code, status, &msg);
                if (ok) msg = display;
                // Only a queue that exists starts with the default SNMP settings;
                // a failed add keeps the address's credentials.
                if (ok && (type == 1 || type == 2)) {
                    AppSettingsManager::instance()->removeSnmpConfigForPrinter(url);
                    qDebug().noquote() << "[SNMP] 新添加网络打印机，已清空旧配置:" << url;
                }
                // After stopTrackedProcess the member is null or may name a newer run, which must
                // not be cleared here.
                if (m_process == p) m_process = nullptr;
                p->deleteLater();
                emit printerAdded(ok, msg, type);
            });
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin would take it as a request for encryption. The readable name goes into -D, the
    // restricted one into -p.
    p->start(QStringLiteral("lpadmin"), QStringList{QStringLiteral("-p"), queue, QStringLiteral("-m"), ppd,
                                                    QStringLiteral("-E"), QStringLiteral("-D"), display,
                                                    QStringLiteral("-v"), uri});
}

void AddDevice::addPrinter2(QString, QString, QString, int, QString) {
    // The helper programs of this set-up exist on another platform only.
    tqlog("File don't exists.\n");
    emit printerAdded(false, tr("Package is broken"), -1);
}

// Only the name is used. It passes through queueNameFor, so a display name finds the queue that
// was created from it. On success the signal carries the queue name in place of an error text.
void AddDevice::removePrinter(QString name, QString, int, int) {
    stopTrackedProcess();
    const QString queue = queueNameFor(name);
    auto* p = new QProcess;
    m_process = p;
    connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, p, queue](int code, QProcess::ExitStatus status) {
                QString msg;
                const bool ok = lpadminSucceeded(p, code, status, &msg);
                if (ok) msg = queue;
                if (m_process == p) m_process = nullptr;
                p->deleteLater();
                emit printerDeleted(ok, msg);
            });
    p->start(QStringLiteral("lpadmin"), QStringList{QStringLiteral("-x"), queue});
    // Blocks until lpadmin has started. On failure the handler is disconnected before the kill, so
    // that the page gets one result, not two.
    if (!p->waitForStarted(processTimeoutMs)) {
        p->disconnect(this);
        p->kill();
        if (m_process == p) m_process = nullptr;
        p->deleteLater();
        emit printerDeleted(false, tr("Failed to start process"));
    }
}
