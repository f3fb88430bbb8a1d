/*
 * Lists the maker's print queues for the pages and carries out the uninstallation. Both jobs run
 * on a pool thread and report through a future watcher back on this object's thread; one watcher
 * slot serves both, so starting a new job first waits for the old one. An uninstallation obtains
 * authorization, reads the package records, runs the cleanup script and only then removes the
 * chosen queues. Removing the program's own bundle is a separate step, left to a detached shell
 * that outlives this process.
 */
#include "uninstallmanager.h"

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "authhelper.h"
#include "device/cupshelpers.h"
#include "device/printer_struct.h"
#include "processrunner.h"
#include "receipts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>

#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// The maker's queues as CUPS lists them now.
QList<Printer_struct> makerQueues() {
    QList<Printer_struct> list;
    cups_get_printers(
        [](void* context, Printer_struct* printer) -> int {
            // A queue that reports no make and model is skipped, as it cannot be matched.
            if (!printer->makeAndModel.isEmpty() && isMatchedDevice(printer->makeAndModel))
                static_cast<QList<Printer_struct>*>(context)->append(*printer);
            return 1;
        },
        &list);
    return list;
}

QSet<QString> makerQueueNames() {
    QSet<QString> names;
    for (const Printer_struct& p : makerQueues()) names.insert(p.queueName);
    return names;
}

// A regular file (not a link) whose text, without trailing line feeds, is `expected`.
bool markerHolds(const QString& path, const QString& expected) {
    // lstat looks at the marker itself, so a link to a file with the right text is refused.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray text = f.read(4096);
    while (text.endsWith('\n')) text.chop(1);
    return QString::fromUtf8(text) == expected;
}

}  // namespace

UninstallManager::UninstallManager(QObject* parent)
    : QObject(parent), layout_(UninstallLayout::installed()) {
    qRegisterMetaType<Printer_struct>("Printer_struct");
}

// The worker uses this object, so destruction waits for it; cancelling does not interrupt a
// function that is already running.
UninstallManager::~UninstallManager() {
    if (watcher_) {
        watcher_->disconnect(this);
        watcher_->cancel();
        watcher_->waitForFinished();
        if (uninstallDone_) {
            // Nobody listens any more; the reference is still released.
            blockSignals(true);
            uninstallDone_(watcher_);
        }
        delete watcher_;
        watcher_ = nullptr;
    }
}

// The slot is emptied first, so a nested call made while the outcome is reported finds nothing to
// release.
void UninstallManager::releaseWatcher() {
    if (!watcher_) return;
    QFutureWatcher<int>* w = watcher_;
    watcher_ = nullptr;
    w->disconnect(this);
    w->cancel();
    w->waitForFinished();
    // A list query released here never reports: it no longer holds the flag.
    if (watcherIsList_) busy_ = false;
    // An uninstallation always ends with its one outcome.
    if (!watcherIsList_ && uninstallDone_) {
        // Moved out and cleared before the call, so that the outcome is reported once even if a
        // receiver calls back into this object.
        auto done = std::move(uninstallDone_);
        uninstallDone_ = nullptr;
        done(w);
    }
    // We may be inside this very watcher's finished signal.
    w->deleteLater();
}

void UninstallManager::setFailureText(const QString& text) {
    if (failureText_ == text) return;
    failureText_ = text;
    emit failureTextChanged();
}

void UninstallManager::getLocalPrinters() {
    if (busy_) return;
    // Set before the release, which may emit uninstallFinished: a receiver that asks for the list
    // again then returns at once.
    busy_ = true;
    releaseWatcher();
    // Releasing a list query clears the flag, so it is set anew for the query started below.
    busy_ = true;

    // The JSON travels in this shared string; the future's int carries nothing. Shared ownership
    // keeps it alive for both the worker and the finished handler, and the handler reads it only
    // after the worker is done.
    auto result = std::make_shared<QString>();
    auto* w = new QFutureWatcher<int>(this);
    watcher_ = w;
    watcherIsList_ = true;
    connect(w, &QFutureWatcher<int>::finished, this, [this, w, result] {
        if (watcher_ == w) {
            watcher_ = nullptr;
            w->deleteLater();
        }
        // Cleared before the signal, so a receiver may start the next query directly.
        busy_ = false;
        emit printerListChanged(*result);
    });
    // The future is set after connecting, so that even a job that ends at once is noticed.
    w->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, result] {
        *result = buildPrintersJson();
        return 0;
    }));
}

// Runs on the pool thread and changes no member. With no matching queue the result is "[]".
QString UninstallManager::buildPrintersJson() {
    tqlog("Get local printers...");
    QJsonArray array;
    for (const Printer_struct& p : makerQueues()) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), p.name);
        o.insert(QStringLiteral("deviceUri"), p.deviceUri);
        o.insert(QStringLiteral("queueName"), p.queueName);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Each call ends in one uninstallFinished. Without authorization it is emitted before this method
// returns, with the failure text already set.
void UninstallManager::uninstallDriver(const QStringList& printerNames) {
    releaseWatcher();
    setFailureText(QString());
    AuthHelper* auth = AuthHelper::instance();
    void* ref = auth->requestAuthorization(QString());
    if (!ref) {
        setFailureText(QString::fromLatin1(AuthHelper::kNoRightsText));
        emit uninstallFinished(false);
        return;
    }
    auto* w = new QFutureWatcher<int>(this);
    watcher_ = w;
    watcherIsList_ = false;
    // Holds the duty to release the authorization, whether the job ends normally or is released
    // early. A cancelled job may have no result; that counts as -1 and is reported as false,
    // without waiting for a value.
    uninstallDone_ = [this, ref, auth](QFutureWatcher<int>* done) {
        auth->freeAuthorization(ref);
        const int ret = done->future().resultCount() > 0 ? done->future().result() : -1;
        emit uninstallFinished(ret == 0);
    };
    connect(w, &QFutureWatcher<int>::finished, this, [this, w] {
        if (watcher_ == w) {
            watcher_ = nullptr;
            w->deleteLater();
        }
        if (uninstallDone_) {
            auto done = std::move(uninstallDone_);
            uninstallDone_ = nullptr;
            done(w);
        }
    });
    w->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                   [this, printerNames, ref] { return runUninstall(printerNames, ref); }));
}

// Runs on the pool thread. Returns 0 on success, -1 for an unreadable record, the script's own
// nonzero code, or 2 when the script succeeded but a chosen queue remained.
int UninstallManager::runUninstall(const QStringList& printerNames, void* authRef) {
    tqlog("Starting uninstall, printers count: %d", int(printerNames.size()));
    tqlog("Building cleanup script");
    QList<PackageFiles> packages;
    // All records are read before the script runs, so one unreadable record stops the work while
    // everything is still in place. A package that is not installed goes in with an empty list.
    for (const SuitePackage& pkg : suitePackages(layout_)) {
        const ReceiptFiles r = readReceipt(layout_.receiptPath(pkg.identifier));
        if (r.status == ReceiptFiles::Unreadable) {
            tqlog("Package record of %s cannot be read (%s); nothing is removed", qUtf8Printable(pkg.identifier),
                  qUtf8Printable(r.error));
            tqlog("Uninstall completed, ret=%d", -1);
            return -1;
        }
        packages.append({pkg.identifier, r.entries});
    }
    const CleanupScript script = buildCleanupScript(layout_, packages, scriptOptions_);
    for (const QString& why : script.refused) tqlog("Not removed: %s", qUtf8Printable(why));
    tqlog("Cleanup script size: %zu chars", size_t(script.bodySize()));

    tqlog("Executing elevated script");
    int ret = AuthHelper::instance()->executeWithAuthorization(authRef, script.text());
    if (ret != 0) {
        tqlog("Cleanup script failed with exit code: %d", ret);
    } else {
        tqlog("Cleanup script executed successfully");
        // Queues are touched only after the script succeeded; a failed script leaves them as they
        // were.
        if (!printerNames.isEmpty() && !removeLocalPrinters(printerNames)) ret = 2;
    }
    tqlog("Uninstall completed, ret=%d", ret);
    return ret;
}

// Success is judged by the queue list afterwards, not by lpadmin's exit code. Asked for A, B and C
// with A and B present, C is skipped; if B is still listed at the end, the result is false.
bool UninstallManager::removeLocalPrinters(const QStringList& printerNames) {
    const QSet<QString> before = makerQueueNames();
    for (const QString& name : printerNames) {
        if (!before.contains(name)) {
            tqlog("Printer '%s' is not one of the maker's queues now; left alone", qUtf8Printable(name));
            continue;
        }
        tqlog("Removing printer: '%s'", qUtf8Printable(name));
        ProcessRun run;
        // The name is an argument of its own, so spaces or shell characters in it have no effect.
        run.argv << QStringLiteral("/usr/sbin/lpadmin") << QStringLiteral("-x") << name;
        run.timeoutMs = lpadminTimeoutMs_;
        run.onLine = [](const QByteArray& line) { tqlog("lpadmin: %s", line.constData()); };
        const ProcessResult r = runProcess(run);
        if (!r.started) tqlog("lpadmin could not be started");
        else if (r.timedOut) tqlog("lpadmin -x '%s' did not end in time and was stopped", qUtf8Printable(name));
        else if (r.exitCode != 0) tqlog("lpadmin -x '%s' failed: %d", qUtf8Printable(name), r.exitCode);
    }
    const QSet<QString> after = makerQueueNames();
    bool allGone = true;
    for (const QString& name : printerNames) {
        if (before.contains(name) && after.contains(name)) {
            tqlog("Printer '%s' is still there", qUtf8Printable(name));
            allGone = false;
        }
    }
    return allGone;
}

// Gives the bundle folder only if the running program is the installed one and the marker agrees;
// otherwise an empty string. If the program file was already deleted, Linux adds " (deleted)" to
// the link's text, so the comparison fails and nothing gets scheduled.
QString UninstallManager::selfRemoveTarget() const {
    const QString exe = exePath_.isEmpty() ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))
                                           : QFileInfo(exePath_).canonicalFilePath();
    const QString bundle = layout_.appFolder + QLatin1Char('/') + layout_.uninstallBundleName;
    const QString expected = bundle + QStringLiteral("/bin/uninstall");
    // The canonical path equals the literal one only when no link lies on the way.
    if (exe.isEmpty() || exe != expected) {
        tqlog("Not the installed uninstaller (%s); nothing to remove", qUtf8Printable(exe));
        return QString();
    }
    if (!markerHolds(bundle + QLatin1Char('/') + QLatin1String(UninstallLayout::kMarkerName),
                     layout_.prefix + QStringLiteral(".uninstall"))) {
        tqlog("%s carries no uninstaller marker; nothing to remove", qUtf8Printable(bundle));
        return QString();
    }
    return bundle;
}

void UninstallManager::scheduleSelfRemove() {
    // In the script $1 is the delay, $2 the bundle and $3 the expected marker text. The marker is
    // tested again after the sleep, since the folder may have changed meanwhile, and
    // --one-file-system keeps rm off other mounts.
    const QString bundle = selfRemoveTarget();
    if (bundle.isEmpty()) return;
    // Paths and the delay reach the shell as arguments, never as its text.
    const QStringList args{
        QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("trap '' HUP; cd / || exit 1; sleep \"$1\"; "
                       "m=\"$2/.zelmar-suite\"; [ -f \"$m\" ] && [ ! -L \"$m\" ] && [ \"$(cat -- \"$m\")\" = \"$3\" ] "
                       "&& rm -rf --one-file-system -- \"$2\""),
        QStringLiteral("sh"), selfRemoveDelay_, bundle, layout_.prefix + QStringLiteral(".uninstall")};
    std::vector<QByteArray> store;
    std::vector<char*> argv;
    for (const QString& a : args) store.push_back(a.toLocal8Bit());
    // A second pass, because the pointers must lead into the finished store.
    for (QByteArray& b : store) argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A session of its own detaches the shell from this program's terminal, so it can go on after
    // the program ends.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Success here means only that the shell was started; the removal itself is not waited for.
    if (rc != 0) {
        tqlog("Self-remove could not be started");
        return;
    }
    tqlog("Scheduled self-remove for: %s", qUtf8Printable(bundle));
}
