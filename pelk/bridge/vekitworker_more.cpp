// The worker's update commands, the USB firmware transfer, the scan callbacks
// and the seam of the network commands.
#include "vekitworker.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "bridge/bridgetypes.h"
#include "bridge/netcommands.h"
#include "device/devicemanager.h"
#include "device/zshell.h"
#include "online/otafwupdate.h"
#include "online/otapelkupdate.h"
#include "scan/inkjetprinter.h"

namespace {

// A payload of another type, an unset QVariant included, becomes an empty object, so later
// look-ups give empty strings instead of failing.
QJsonObject objectOf(const QVariant& data)
{
    return data.userType() == QMetaType::QJsonObject ? data.toJsonObject() : QJsonObject();
}

// The order an R72-series device gets from the last firmware reply; false (and
// nothing to send) unless the reply offered a firmware that fits the order.
bool otaOrderFrom(const QJsonObject& reply, Cmdst_ota2_info* o)
{
    // Cleared before any check: a refused reply leaves the order all zero, and in a filled one the
    // unused tail of both text fields goes out as zeros.
    std::memset(o, 0, sizeof *o);
    const QString verText = reply.value(QLatin1String("ver")).toString();
    bool ok = true;
    // An absent or empty version counts as 0. "255" passes, while "256", "-1" and "1.2" are
    // refused, because the value has to fit the one-byte ver field.
    const uint v = verText.isEmpty() ? 0 : verText.toUInt(&ok, 10);
    if (!ok || v > 255) {
        qDebug() << "OTA order refused: version" << verText << "is not 0-255";
        return false;
    }
    const QJsonValue hashType = reply.value(QLatin1String("hashType"));
    // The type test has to come first: toInt() gives 0 for a missing value, which would pass as
    // the known hash type 0.
    if (!hashType.isDouble() || (hashType.toInt() != 0 && hashType.toInt() != 1)) {
        qDebug() << "OTA order refused: no known hash type";
        return false;
    }
    const QByteArray url = reply.value(QLatin1String("fw_fileurl")).toString().toUtf8();
    const QByteArray hash = reply.value(QLatin1String("fw_hashcode")).toString().toUtf8();
    // Sizes are counted in UTF-8 bytes, not characters. A text that fills its field exactly is
    // accepted, so the field may lack a terminating zero and its length is carried in the _len
    // member.
    if (url.isEmpty() || url.size() > int(sizeof o->fw_fileurl) || hash.isEmpty() ||
        hash.size() > int(sizeof o->fw_hashcode)) {
        qDebug() << "OTA order refused: the address or the hash is empty or too long" << url.size() << hash.size();
        return false;
    }
    o->ver = static_cast<uint8_t>(v);
    o->reboot = reply.value(QLatin1String("reboot")).toBool() ? 1 : 0;
    std::memcpy(o->fw_fileurl, url.constData(), size_t(url.size()));
    o->fw_fileurl_len = static_cast<uint8_t>(url.size());
    o->hashType = static_cast<uint8_t>(hashType.toInt());
    std::memcpy(o->fw_hashcode, hash.constData(), size_t(hash.size()));
    o->fw_hashcode_len = static_cast<uint8_t>(hash.size());
    // The size is optional and arrives as text. An unreadable one is logged and leaves fileSize at
    // 0, but the order still counts as valid.
    const QString size = reply.value(QLatin1String("fileSize")).toString();
    if (!size.isEmpty()) {
        bool sizeOk = false;
        const uint s = size.toUInt(&sizeOk, 10);
        if (sizeOk) {
            qDebug() << "1111 otaInfo.fileSize:" << s;
            o->fileSize = s;
        } else {
            qDebug() << "Invalid value for fileSize:" << size;
        }
    }
    return true;
}

}  // namespace

// Each case returns the command's result code and puts reply data, if it has any, into *out. A
// case that needs no result sent by the caller clears *emitResult. The two firmware steps depend
// on each other: for the R72 series, CMD_OTA_UpgradeFW sends what an earlier
// CMD_OTA_CheckFWVersion stored in lastFwReply. The CMD_APP cases ignore the printer, so it may be
// null there.
int VeKitWorker::runUpdateCommand(int cmd, Printer_struct* printer, const QVariant& data, QVariant* out,
                                  bool* emitResult)
{
    const QJsonObject payload = objectOf(data);
    switch (cmd) {
    case CMD_OTA_CheckFWVersion: {
        if (!printer)
            return -1;
        const QString model = payload.value(QLatin1String("modelName")).toString();
        const QString version = payload.value(QLatin1String("curVersion")).toString();
        const QString sn = payload.value(QLatin1String("deviceSN")).toString();
        // The check goes by the model named in the payload, whereas the upgrade and state commands
        // go by the queue's own makeAndModel.
        if (!isR72Series(model))
            return -1;
        qDebug() << "OTA modelName:" << model << ",curVersion:" << version << ",deviceSN:" << sn;
        OTAFWUpdate client;
        // Reply and queue name are replaced together, even when the reply is empty. A failed check
        // thus withdraws an earlier offer, since otaOrderFrom refuses an object without a hash
        // type.
        lastFwReply = client.checkR72FWUpdate(sn, version);
        lastFwQueue = printer->queueName;
        *out = QVariant(lastFwReply);
        return lastFwReply.isEmpty() ? -1 : 0;
    }
    case CMD_OTA_UpgradeFW: {
        if (!printer)
            return -1;
        // This path opens no session here: the image is downloaded first, and InkjetPrinter then
        // gets the file under the printer's shown name.
        if (isInkjetPrinter(printer)) {
            OTAFWUpdate client;
            const QString path = client.downloadLatestFW(payload.value(QLatin1String("downloadURL")).toString());
            qDebug() << "OTAUpgradePath:" << path;
            if (path.isEmpty())
                return -1;
            InkjetPrinter ink(printer->name);
            return ink.startOTAUpgrade(path);
        }
        if (isR72Series(printer->makeAndModel)) {
            // Only the firmware that the last check offered for this very printer.
            Cmdst_ota2_info order;
            // After a check on queue A and then one on queue B, only B can be upgraded; A needs a
            // new check. The order is built before the session is opened, so a refusal never
            // reaches the device.
            if (lastFwQueue != printer->queueName || !otaOrderFrom(lastFwReply, &order)) {
                qDebug() << "OTA order refused for" << printer->name << ": no firmware offered by its last check";
                return -1;
            }
            int r = openSession(printer);
            if (r != 0)
                return r;
            // The result is kept in r across close(), which has to follow each successful
            // openSession(). When openSession() fails, its code is returned without a close.
            r = shell->set_ota2_info(&order);
            shell->close();
            return r;
        }
        if (printer->makeAndModel == QLatin1String("Zelmar R5")) {
            qDebug() << "OTA printer:" << printer->name;
            int r = openSession(printer);
            if (r != 0)
                return r;
            r = shell->zelmarNetOTA();
            shell->close();
            return r;
        }
        return -1;
    }
    case CMD_OTA_GetState: {
        if (!printer || !isR72Series(printer->makeAndModel))
            return -1;
        int r = openSession(printer);
        if (r != 0)
            return r;
        cmdst_ota_get state;
        // Both fields are copied into *out even when get_ota_info fails, so they must hold defined
        // values beforehand.
        std::memset(&state, 0, sizeof state);
        r = shell->get_ota_info(&state);
        shell->close();
        *out = QVariant(QJsonObject{{QStringLiteral("oTAErrorCode"), int(state.oTAErrorCode)},
                                    {QStringLiteral("progress"), int(state.progress)}});
        return r;
    }
    case CMD_APP_CheckVersion: {
        OTAPELKUpdate client;
        // The client keeps what the check announced, for the download and the install.
        const QJsonObject reply = client.checkPELKVersion();
        *out = QVariant(reply);
        return reply.isEmpty() ? -1 : 0;
    }
    // The connected handlers report progress and outcome themselves, all under this one command
    // number. Receivers tell the messages apart by their key: progress, pelkFilePath or downCanel;
    // a failed download has result -1 and an empty object. The 0 returned at the end therefore
    // says nothing about the download.
    case CMD_APP_Update: {
        *emitResult = false;
        const QString url = payload.value(QLatin1String("pelkUpdateUrl")).toString();
        OTAPELKUpdate client;
        // Direct connections run the handler at once in the emitting thread. A queued one would
        // wait for this object's event loop, which cannot run its events while this method still
        // occupies the thread.
        connect(&client, &OTAPELKUpdate::downloadProgressChanged, this, [this](int p) {
            emit cmdResult(CMD_APP_Update, 0, QVariant(QJsonObject{{QStringLiteral("progress"), p}}), QString());
        }, Qt::DirectConnection);
        connect(&client, &OTAPELKUpdate::downloadFinished, this, [this](const QString& path, bool ok) {
            emit cmdResult(CMD_APP_Update, ok ? 0 : -1,
                           ok ? QVariant(QJsonObject{{QStringLiteral("pelkFilePath"), path}}) : QVariant(QJsonObject()),
                           QString());
        }, Qt::DirectConnection);
        connect(&client, &OTAPELKUpdate::downloadCanel, this, [this] {
            emit cmdResult(CMD_APP_Update, 0, QVariant(QJsonObject{{QStringLiteral("downCanel"), true}}), QString());
        }, Qt::DirectConnection);
        {
            // The pointer refers to a client on this stack, so other code may use it only while
            // holding updateLock. The lock is released before the download starts; held
            // throughout, it would block a cancelling thread until the end.
            QMutexLocker lock(&updateLock);
            runningUpdate = &client;
        }
        client.updatePELK(url);
        // Waits for a thread still using the client under the lock, then withdraws the pointer.
        // This has to happen before the return destroys the client.
        QMutexLocker lock(&updateLock);
        runningUpdate = nullptr;
        return 0;
    }
    case CMD_APP_Install: {
        // The client starts only its own last download while its digest matches;
        // a refusal is reported, a start ends the program.
        const QString path = payload.value(QLatin1String("pelkFilePath")).toString();
        OTAPELKUpdate client;
        if (client.executeAndExit(path)) {
            *emitResult = false;
            return 0;
        }
        return -1;
    }
    default:
        return -1;
    }
}

int VeKitWorker::runNetworkCommand(int cmd, Printer_struct* printer, const QVariant& data, const QString&,
                                   QVariant* out)
{
    // Needed before codeFor, which takes the printer by reference.
    if (!printer)
        return -1;
    netcommands::Context ctx;
    ctx.shell = shell;
    // Lets the command code open the worker's own session, although openSession is private. The
    // context captures this and lives for the one call.
    ctx.openSession = [this](Printer_struct* p) { return openSession(p); };
    ctx.accessCode = codeFor(*printer);
    return netcommands::run(ctx, cmd, printer, data, out);
}

// Sends the firmware file named in the settings to the printer unchanged, in blocks. The slot
// returns nothing, so the outcome shows only in the printed messages. The file is opened and
// checked before the channel is made, so an unreadable file leaves the device untouched.
void VeKitWorker::updateFW(Printer_struct* printer)
{
    if (!printer)
        return;
    // A raw transfer goes to a USB printer only; a network printer gets nothing.
    if (!printer->deviceUri.startsWith(QLatin1String("usb:"))) {
        std::fprintf(stderr, "Firmware transfer failed: %s is not a USB printer\n",
                     printer->deviceUri.toUtf8().constData());
        return;
    }
    std::fprintf(stderr, "Going to update for device %s\n", printer->deviceUri.toUtf8().constData());
    QString path;
    {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        path = s->value(QStringLiteral("Device/firmwareFilePath"),
                        QStringLiteral("/opt/Vespra/zelmar/rom/update.brn")).toString();
    }
    // A regular file, reached without following a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // fstat looks at the descriptor already open, so the file checked is the very one read later,
    // even if the path is replaced in between.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "Can't read brn file %s\n", fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // On success the stream takes over the descriptor and fclose closes it; only a failed fdopen
    // leaves it to be closed by hand.
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return;
    }
    DeviceIO* channel = DeviceManager::new_device(printer);
    if (!channel) {
        std::fclose(f);
        std::fprintf(stderr, "Firmware transfer failed for device %s\n", printer->deviceUri.toUtf8().constData());
        return;
    }
    // A URI containing "interface=1" selects interface 1; without that part interface 0 is used.
    int iface = 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("interface=(\\d+)")).match(printer->deviceUri);
    if (m.hasMatch())
        iface = m.captured(1).toInt();
    const int opened = channel->open(printer, iface);
    qDebug() << "open usb ret:" << opened;
    // A failed open skips the loop but still runs the shared clean-up below, and is reported as
    // failed after 0 bytes.
    bool failed = opened != 0;
    char block[512];
    size_t total = 0;
    size_t n;
    // A file of 1300 bytes goes out as 512, 512 and 276. The failed flag is tested first, so
    // nothing more is read after a bad write.
    while (!failed && (n = std::fread(block, 1, sizeof block, f)) > 0) {
        const int w = channel->write_bulk(block, int(n));
        // A negative result must not be added, as it would wrap in size_t. If the second block of
        // 512 takes only 100 bytes, the total is 612 and the transfer stops.
        if (w > 0)
            total += size_t(w);
        std::printf("sent %zu FW\n", total);
        if (w < int(n)) {
            // A partial image must not be taken for a whole one: stop here.
            tqlog("writtenSize erro");
            failed = true;
        }
    }
    // fread returns 0 at the end of the file and on a read error alike. Without this test an image
    // cut short by a read error would be reported as updated.
    if (!failed && std::ferror(f))
        failed = true;
    std::fflush(stdout);
    if (failed)
        std::fprintf(stderr, "Firmware transfer failed for device %s after %zu bytes\n",
                     printer->deviceUri.toUtf8().constData(), total);
    else
        std::fprintf(stderr, "Updated FW for device %s\n", printer->deviceUri.toUtf8().constData());
    // Success and failure both end here: new_device handed over ownership of the channel, so it is
    // closed and deleted before the file is closed.
    channel->close();
    delete channel;
    std::fclose(f);
}

// Static so that it can serve as a plain function pointer; the worker comes back through
// settings->owner, which must point to a VeKitWorker because the cast checks nothing. A null owner
// drops the report.
void VeKitWorker::scanProgressCallback(ScanSettings* settings)
{
    if (settings && settings->owner)
        static_cast<VeKitWorker*>(settings->owner)->update_scan_progress(settings->progress);
}

// Negative values are markers, not percentages: -1 shows 0, -2 shows 100 and -3 shows nothing.
// They bypass lastScanProgress and are not filtered for repeats.
void VeKitWorker::update_scan_progress(int progress)
{
    if (progress == -1) {
        emit signal_update_scan_progress(0);
        return;
    }
    if (progress == -2) {
        emit signal_update_scan_progress(100);
        return;
    }
    if (progress == -3)
        return;
    // exchange stores the new value and yields the old one in a single atomic step, so the reports
    // 10, 10, 20 emit 10 and 20.
    if (lastScanProgress.exchange(progress) != progress)
        emit signal_update_scan_progress(progress);
}

void VeKitWorker::scanPageEndCallback(ScanSettings* settings, int result)
{
    if (!settings || !settings->owner)
        return;
    auto* worker = static_cast<VeKitWorker*>(settings->owner);
    // The settings are copied into the variant, so a receiver that runs later sees this page's
    // values while the scan goes on changing the original.
    emit worker->cmdResult(CMD_ScanPageEnd, result, QVariant::fromValue(*settings), QString());
    // Reset after the copy was made: the signal carries this page's byte count and the next page
    // starts from 0.
    settings->bytesReceived = 0;
}
