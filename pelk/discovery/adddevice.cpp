#include "adddevice.h"

#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "app/modelsupport.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

std::function<QStringList()>& namesProvider() {
    static std::function<QStringList()> provider;
    return provider;
}

std::function<void()>& queuesChangedHook() {
    static std::function<void()> hook;
    return hook;
}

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

void notifyQueuesChanged() {
    if (queuesChangedHook()) queuesChangedHook()();
}

// The outcome of a finished lpadmin: on failure *why holds the text the user
// is shown; on success the queues are announced as changed.
bool lpadminSucceeded(QProcess* p, int code, QProcess::ExitStatus status, QString* why) {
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
    notifyQueuesChanged();
    return true;
}

}  // namespace

AddDevice::AddDevice(QObject* parent) : QObject(parent) {}

AddDevice::~AddDevice() { stopTrackedProcess(); }

void AddDevice::setKnownPrinterNamesProvider(std::function<QStringList()> provider) {
    namesProvider() = std::move(provider);
}

void AddDevice::setQueuesChangedHook(std::function<void()> hook) { queuesChangedHook() = std::move(hook); }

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

QString AddDevice::displayNameFor(const QString& name, int type) {
    QString d = name;
    if (type != 0) d += QStringLiteral("-Network");
    d.replace(QLatin1Char(' '), QLatin1Char('_'));
    return d;
}

QString AddDevice::queueNameFor(const QString& displayName) {
    static const QRegularExpression outside(QStringLiteral("[^a-zA-Z0-9_.-]"));
    QString q = displayName;
    q.replace(outside, QStringLiteral("_"));
    return q;
}

QString AddDevice::deviceUriFor(const QString& url, int type) {
    if (type == 0) {
        QString u = url;
        return u.replace(QLatin1Char(' '), QStringLiteral("%20"));
    }
    if (type == 1) return QStringLiteral("socket://") + url;
    QString host = url;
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
        const QString candidate = printerName + QStringLiteral("-00%1").arg(n);
        if (!taken(candidate)) return candidate;
    }
}

QString AddDevice::checkPrinterName(QString printerName) {
    const QStringList known = namesProvider() ? namesProvider()() : cupsQueueNames();
    return uniqueName(printerName, known);
}

void AddDevice::addPrinter(QString name, QString modelName, QString url, int type) {
    stopTrackedProcess();
    if (!isMatchedDevice(modelName)) {
        tqlog("%s is not supported\n", qUtf8Printable(modelName));
        emit printerAdded(false, tr("%1 is not supported").arg(modelName), -1);
        return;
    }
    if (type == 1 || type == 2) {
        AppSettingsManager::instance()->removeSnmpConfigForPrinter(url);
        qDebug().noquote() << "[SNMP] 新添加网络打印机，已清空旧配置:" << url;
    }
    auto* lpinfo = new QProcess(this);
    connect(lpinfo, &QProcess::errorOccurred, this, [this, lpinfo, modelName](QProcess::ProcessError e) {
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
    const int sp = first.indexOf(QLatin1Char(' '));
    const QString ppd = sp < 0 ? first : first.left(sp);
    if (ppd.isEmpty()) {
        tqlog("Failed to extract PPD from lpinfo output\n");
        emit printerAdded(false, tr("Failed to extract PPD for %1.").arg(modelName), -1);
        return;
    }
    const QString display = checkPrinterName(displayNameFor(name, type));
    const QString queue = queueNameFor(display);
    const QString uri = deviceUriFor(url, type);
    qDebug().noquote() << "Add new printer name: " + display;

    stopTrackedProcess();
    auto* p = new QProcess;
    m_process = p;
    connect(p, &QProcess::errorOccurred, this, [this, p, type](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || m_process != p) return;
        m_process = nullptr;
        p->deleteLater();
        emit printerAdded(false, tr("Failed to start process"), type);
    });
    connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, p, display, type](int code, QProcess::ExitStatus status) {
                QString msg;
                const bool ok = lpadminSucceeded(p, code, status, &msg);
                if (ok) msg = display;
                if (m_process == p) m_process = nullptr;
                p->deleteLater();
                emit printerAdded(ok, msg, type);
            });
    p->start(QStringLiteral("lpadmin"), QStringList{QStringLiteral("-p"), queue, QStringLiteral("-m"), ppd,
                                                    QStringLiteral("-E"), QStringLiteral("-D"), display,
                                                    QStringLiteral("-v"), uri});
}

void AddDevice::addPrinter2(QString, QString, QString, int, QString) {
    // The helper programs of this set-up exist on another platform only.
    tqlog("File don't exists.\n");
    emit printerAdded(false, tr("Package is broken"), -1);
}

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
    if (!p->waitForStarted(processTimeoutMs)) {
        p->disconnect(this);
        p->kill();
        if (m_process == p) m_process = nullptr;
        p->deleteLater();
        emit printerDeleted(false, tr("Failed to start process"));
    }
}
