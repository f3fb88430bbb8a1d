/*
 * Connects the pages with a worker that runs on its own thread. A page message becomes an action
 * in msgSlotHandler and, if it is a command, a queued signal to the worker; the result returns
 * through cmdResult_slot, which applies the effects translateResult worked out. Cancels bypass the
 * queue and call the worker directly. Saved scan files are watched so that pages learn of
 * deletions, and the same record of files limits what deleteLocalImage may remove. teardown ends
 * the worker and must finish before the worker object is deleted.
 */
#include "vekitbridge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "app/systemutils.h"
#include "bridge/bridgetypes.h"
#include "bridge/messagecatalogue.h"
#include "bridge/printerjson.h"
#include "bridge/resulttranslation.h"
#include "bridge/scanrequest.h"
#include "online/requestcrm.h"

namespace {

// Gives one spelling per path, so "/tmp/a/../b.jpg" and "/tmp/b.jpg" compare equal. Links are not
// resolved. Entries of savedScanFiles and lookups in it must both go through here.
QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// Built on the first call; the thread making that call becomes the one the bridge's slots and
// timers belong to.
VeKitBridge* VeKitBridge::shareInstance()
{
    static VeKitBridge bridge;
    return &bridge;
}

// Stands in as the current device until a message selects a printer. A non-empty value in the
// settings store overrides the built-in one.
QString VeKitBridge::placeholderDeviceId()
{
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    const QString v = s->value(QStringLiteral("Bridge/placeholderDeviceId")).toString();
    return v.isEmpty() ? QStringLiteral("10.254.254.254") : v;
}

VeKitBridge::VeKitBridge(const BridgeOptions& opts, QObject* parent)
    : QObject(parent), options(opts), workerThread(new QThread), currentDeviceId(placeholderDeviceId())
{
    registerBridgeMetaTypes();
    tqlog("VeKitBridge object was created!");
    worker = new VeKitWorker(nullptr, options.worker);
    worker->moveToThread(workerThread);

    // With the worker moved to its thread, these connections are queued: commands run on the
    // worker's thread, and results and progress run on the bridge's.
    connect(worker, &VeKitWorker::cmdResult, this, &VeKitBridge::cmdResult_slot);
    connect(this, &VeKitBridge::cmdToWorker, worker, &VeKitWorker::cmdFromUi);
    connect(worker, &VeKitWorker::signal_update_scan_progress, this, &VeKitBridge::scan_progress);
    connect(&fileWatcher, &QFileSystemWatcher::fileChanged, this, &VeKitBridge::onFileChanged);
    connect(&fileWatcher, &QFileSystemWatcher::directoryChanged, this, &VeKitBridge::onDirectoryChanged);
    connect(&dirChangeDebounceTimer, &QTimer::timeout, this, &VeKitBridge::onDirChangeDebounceTimeout);
    connect(&pollTimer, &QTimer::timeout, this, &VeKitBridge::timerOut);

    dirChangeDebounceTimer.setSingleShot(true);
    workerThread->start(QThread::InheritPriority);
    // One shot per status result: cmdResult_slot starts it again when an answer arrives, so polls
    // can't pile up behind a slow printer.
    pollTimer.setSingleShot(true);
}

VeKitBridge::~VeKitBridge()
{
    teardown();
    // Destroying a QThread that still runs aborts the process, so a thread that missed its
    // deadline is left alone.
    if (!workerLeft)
        delete workerThread;
}

// Can be called ahead of the destructor, whose own call then returns at once. The flag is raised
// first, so page messages arriving from now on are ignored.
void VeKitBridge::teardown()
{
    if (tornDown)
        return;
    tornDown = true;
    // The cancels come before quit, because quit takes effect only once the command in progress
    // has returned to the event loop.
    cancel_PelkUpdate();
    cancel_work();
    workerThread->quit();
    if (!workerThread->wait(static_cast<unsigned long>(options.workerStopWaitMs))) {
        // The worker edits the watcher list on its own thread: leave it, its
        // watchers and its thread to end with the process.
        qWarning() << "VeKitBridge: the worker thread did not end in time; it is left running";
        workerLeft = true;
        return;
    }
    // From here the worker's thread has ended, so the worker can be used and deleted from this
    // one.
    terminate_work();
    leftWatchers = worker->stragglerCount();
    delete worker;
    worker = nullptr;
}

// A direct call on the caller's thread. A queued one would wait behind the very command it is
// meant to stop.
void VeKitBridge::cancel_work()
{
    if (worker)
        worker->cancel();
}

void VeKitBridge::terminate_work()
{
    tqlog("App terminate worker!\n");
    if (worker)
        worker->terminate();
}

void VeKitBridge::cancel_PelkUpdate()
{
    if (worker)
        worker->cancelPelkUpdate();
}

// Hands out the list of the last CMD_GetPrinters result that had data. It is empty before the
// first one, and the return value is 0 in either case.
int VeKitBridge::get_printerinfo_list(QList<PrinterInfo_struct>& list)
{
    list = printerInfoList;
    return 0;
}

QString VeKitBridge::getDisplayName(Printer_struct printer)
{
    return displayNameOf(printer);
}

// catalogueAction decides what the message means. Cancels and opening a folder are handled here
// and return; only a Command goes on to the worker.
void VeKitBridge::msgSlotHandler(QString deviceID, QString msgID, QString msgJsonContent)
{
    if (tornDown)
        return;
    InboundAction a = catalogueAction(deviceID, msgID, msgJsonContent, currentDeviceId);
    switch (a.kind) {
    case InboundAction::Ignore:
    case InboundAction::Nothing:
        return;
    case InboundAction::ScanCancel:
        cancel_work();
        return;
    case InboundAction::PelkUpdateCancel:
        cancel_PelkUpdate();
        return;
    case InboundAction::FolderOpen:
        desktop_show_in_folder(a.text);
        return;
    case InboundAction::Command:
        break;
    }
    // Later results and progress are addressed to currentDeviceId, so it changes before the
    // command is sent.
    if (a.setsCurrentPrinter) {
        currentDeviceId = deviceID;
        a.printer = currentDeviceId;
    }
    // The count is read when the request is sent, not when it runs. If it is 3 now and a cancel
    // arrives while the request waits, the engine's count is 4 and differs from the stamp.
    if (a.cmd == CMD_ScanImage)
        stampScanRequest(&a.payload, worker->scanCancelCount());
    emit cmdToWorker(a.cmd, a.printer, a.payload, QString());
    // Done after the emit: the queued signal holds its own QVariant, and data() detaches before it
    // gives write access, so the worker still receives the password while this copy is zeroed.
    if (a.wipePayload && a.payload.userType() == qMetaTypeId<cmdst_passwd>()) {
        auto* p = static_cast<cmdst_passwd*>(a.payload.data());
        std::fill(std::begin(p->passwd), std::end(p->passwd), '\0');
    }
}

void VeKitBridge::timerOut()
{
    emit cmdToWorker(CMD_GetPrinterStatus, currentDeviceId, QVariant(), QString());
}

// The order matters to receivers. The printer list is stored before the messages go out, so a page
// that calls get_printerinfo_list on kMsgPrinterList sees the new one.
void VeKitBridge::cmdResult_slot(int cmd, int result, QVariant data, QString ctrlPosition)
{
    ResultContext ctx;
    ctx.currentDeviceId = currentDeviceId;
    ctx.enoughScanSpace = [](const QString& folder) { return hasSufficientDiskSpace(folder, kScanFreeSpaceBytes); };
    const ResultEffects fx = translateResult(cmd, result, data, ctx);
    if (fx.printerListReplaced)
        printerInfoList = fx.printerList.value<QList<PrinterInfo_struct>>();
    // An interval of 5 polls again 5000 ms after this answer; 0 or less turns polling off.
    if (fx.statusResult && pollIntervalSec > 0)
        pollTimer.start(pollIntervalSec * 1000);
    if (fx.cancelScan)
        cancel_work();
    for (const OutboundMessage& m : fx.messages)
        emit sendMsgSignal(m.deviceID, m.msgID, m.text());
    if (!fx.watchPath.isEmpty())
        watchScanFile(fx.watchPath);
    if (fx.forwardToNet)
        emit netCmdResult(cmd, result, data, ctrlPosition);
}

void VeKitBridge::scan_progress(int progress)
{
    const QJsonObject o{{QStringLiteral("scanProgress"), progress}};
    emit sendMsgSignal(currentDeviceId, QStringLiteral("kMsgScanProgress"),
                       QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

// The file and its folder are both watched, because a deletion may show up through either. The
// cleaned path also goes on record for deleteLocalImage, while the watcher keeps the path as
// given.
void VeKitBridge::watchScanFile(const QString& path)
{
    savedScanFiles.insert(absoluteClean(path));
    if (!fileWatcher.files().contains(path))
        fileWatcher.addPath(path);
    const QString dir = QFileInfo(path).absolutePath();
    if (!fileWatcher.directories().contains(dir))
        fileWatcher.addPath(dir);
}

void VeKitBridge::reportDeleted(const QString& path)
{
    const QJsonObject o{{QStringLiteral("fileName"), QFileInfo(path).fileName()},
                        {QStringLiteral("filePath"), path}};
    emit sendMsgSignal(QStringLiteral("All"), QStringLiteral("kMsgScanResultDeleted"),
                       QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

// A change signal also comes when a program saves by replacing the file. QFileSystemWatcher then
// drops the path, so it is added again, and a file that is back can be reported anew if it is
// deleted later.
void VeKitBridge::onFileChanged(QString file)
{
    const QFileInfo fi(file);
    if (fi.exists() && fi.isFile()) {
        if (!fileWatcher.files().contains(file))
            fileWatcher.addPath(file);
        reportedDeletedFiles.remove(file);
        return;
    }
    if (reportedDeletedFiles.contains(file))
        return;
    tqlog("File deleted: %s\n", file.toUtf8().constData());
    reportDeleted(file);
    reportedDeletedFiles.insert(file);
}

// Only collects the watched files that are gone. Each new event restarts the 100 ms wait, so
// events at 0, 40 and 80 ms are handled together at about 180 ms.
void VeKitBridge::onDirectoryChanged(QString)
{
    for (const QString& f : fileWatcher.files())
        if (!QFileInfo::exists(f) && !pendingDeletedFiles.contains(f))
            pendingDeletedFiles.append(f);
    dirChangeDebounceTimer.start(100);
}

void VeKitBridge::onDirChangeDebounceTimeout()
{
    if (pendingDeletedFiles.isEmpty())
        return;
    // Looks again after the wait. A file onFileChanged already reported is not reported twice and
    // its mark is cleared; one that has reappeared is watched again; the rest are reported.
    for (const QString& f : pendingDeletedFiles) {
        if (reportedDeletedFiles.contains(f)) {
            reportedDeletedFiles.remove(f);
        } else if (QFileInfo::exists(f)) {
            if (!fileWatcher.files().contains(f))
                fileWatcher.addPath(f);
        } else {
            tqlog("Batch delete detected: %s\n", f.toUtf8().constData());
            reportDeleted(f);
        }
    }
    pendingDeletedFiles.clear();
}

bool VeKitBridge::isSupportedDevice(QString productName)
{
    return isMatchedDevice(productName);
}

QString VeKitBridge::getDeviceNameFromSupportList(QString productName)
{
    return deviceNameFromSupportList(productName);
}

// Takes the user's first interface language, which can differ from the locale used for formats.
// QLocale brings it to one form, so "de-DE" becomes "de_DE".
QString VeKitBridge::language()
{
    const QStringList langs = QLocale::system().uiLanguages();
    return langs.isEmpty() ? QLocale::system().name() : QLocale(langs.first()).name();
}

bool VeKitBridge::loginWithVerifyCode(QString phoneNumber, QString verifyCode)
{
    return RequestCRM::verify_mobilecode(phoneNumber, verifyCode) == 0;
}

bool VeKitBridge::requestVerifyCode(QString phoneNumber)
{
    return RequestCRM::send_verifycode(phoneNumber) == 0;
}

QString VeKitBridge::printerJsonProperty(QString productName)
{
    return QString::fromUtf8(QJsonDocument(printerJsonPropertyObject(productName)).toJson(QJsonDocument::Indented));
}

int VeKitBridge::uploadDeviceSN(QString, QString)
{
    return -3;
}

bool VeKitBridge::isBelongsToR72Series(QString productName)
{
    return isR72Series(productName);
}

// Returns true only when the file was removed. It sends no message itself; for a file still under
// watch the deletion handlers above do that.
bool VeKitBridge::deleteLocalImage(QString imagePath)
{
    if (imagePath.isEmpty()) {
        qWarning() << "deleteLocalImage: empty path";
        return false;
    }
    struct stat st;
    const QByteArray native = QFile::encodeName(imagePath);
    // lstat looks at the link itself, so a link to a regular file fails the S_ISREG test below.
    if (::lstat(native.constData(), &st) != 0) {
        qWarning() << "deleteLocalImage: file does not exist:" << imagePath;
        return false;
    }
    // Only a scan file of this run, never a link or anything else the pages name.
    if (!S_ISREG(st.st_mode) || !savedScanFiles.contains(absoluteClean(imagePath))) {
        qWarning() << "deleteLocalImage: not a scan file of this run:" << imagePath;
        return false;
    }
    QFile file(imagePath);
    if (!file.remove()) {
        qWarning() << "deleteLocalImage: failed to delete file:" << imagePath << "error:" << file.errorString();
        return false;
    }
    qDebug() << "deleteLocalImage: deleted file:" << imagePath;
    return true;
}

// Makes sure the folder exists and that this process can read, write and enter it. A missing one
// is created with its parents. For a folder of our own only the missing owner bits are added: mode
// 0555 becomes 0755.
bool VeKitBridge::verifyDir(QString fileDir)
{
    const QByteArray path = QFile::encodeName(QFileInfo(fileDir).absoluteFilePath());
    if (!QFileInfo::exists(fileDir) && !QDir().mkpath(fileDir)) {
        tqlog("Couldn't create folder,The dirPath is %s!", fileDir.toUtf8().constData());
        return false;
    }
    // The path may exist as a plain file, which the check above lets through, so its kind is
    // tested here.
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        tqlog("Couldn't create folder,The dirPath is %s!", fileDir.toUtf8().constData());
        return false;
    }
    if (::access(path.constData(), R_OK | W_OK | X_OK) == 0)
        return true;
    // Our own folder may get what its owner lacks; others get nothing, and
    // someone else's folder stays as it is.
    if (st.st_uid != ::geteuid() ||
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR | S_IXUSR) != 0) {
        tqlog("Couldn't modify folder directory permission,Th dirPath is %s!", fileDir.toUtf8().constData());
        return false;
    }
    // Asked again because mode bits alone don't decide: a read-only mount still refuses writing
    // after a successful chmod.
    return ::access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

// Runs later on the worker's thread. The method is found by name at run time, so renaming it in
// the worker breaks this call without a compile error.
void VeKitBridge::updatePrinterList()
{
    if (worker && !workerLeft)
        QMetaObject::invokeMethod(worker, "update_printerlist", Qt::QueuedConnection);
}

// Emits the worker's own signal from the calling thread. The flag check keeps AddDevice's hook
// from waking a worker that teardown is ending.
void VeKitBridge::updatePrinterWatchListManual()
{
    tqlog("Send update printer watch list %lu\n", static_cast<unsigned long>(QDateTime::currentSecsSinceEpoch()));
    if (worker && !tornDown)
        emit worker->update_printerwatcherlist_manual();
    tqlog("Sent update printer watch list %lu\n", static_cast<unsigned long>(QDateTime::currentSecsSinceEpoch()));
}
