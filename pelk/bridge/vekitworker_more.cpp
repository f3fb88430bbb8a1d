// The worker's update commands, the USB firmware transfer, the scan callbacks
// and the seam of the network commands.
#include "vekitworker.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/logtofile.h"
#include "app/modelsupport.h"
#include "bridge/bridgetypes.h"
#include "device/devicemanager.h"
#include "device/zshell.h"
#include "online/otafwupdate.h"
#include "online/otapelkupdate.h"
#include "scan/inkjetprinter.h"

namespace {

QJsonObject objectOf(const QVariant& data)
{
    return data.userType() == QMetaType::QJsonObject ? data.toJsonObject() : QJsonObject();
}

// The order an R72-series device gets from the last firmware reply.
Cmdst_ota2_info otaOrderFrom(const QJsonObject& reply)
{
    Cmdst_ota2_info o;
    std::memset(&o, 0, sizeof o);
    bool ok = false;
    const uint v = reply.value(QLatin1String("ver")).toString().toUShort(&ok, 10);
    o.ver = ok ? static_cast<uint8_t>(v & 0xFF) : 0;
    o.reboot = reply.value(QLatin1String("reboot")).toBool() ? 1 : 0;
    const QByteArray url = reply.value(QLatin1String("fw_fileurl")).toString().toUtf8();
    if (!url.isEmpty()) {
        const int n = qMin(url.size(), int(sizeof o.fw_fileurl));
        std::memcpy(o.fw_fileurl, url.constData(), size_t(n));
        o.fw_fileurl_len = static_cast<uint8_t>(n);
    }
    o.hashType = static_cast<uint8_t>(reply.value(QLatin1String("hashType")).toInt(0));
    const QByteArray hash = reply.value(QLatin1String("fw_hashcode")).toString().toUtf8();
    if (!hash.isEmpty()) {
        const int n = qMin(hash.size(), int(sizeof o.fw_hashcode));
        std::memcpy(o.fw_hashcode, hash.constData(), size_t(n));
        o.fw_hashcode_len = static_cast<uint8_t>(n);
    }
    const QString size = reply.value(QLatin1String("fileSize")).toString();
    if (!size.isEmpty()) {
        bool sizeOk = false;
        const uint s = size.toUInt(&sizeOk, 10);
        if (sizeOk) {
            qDebug() << "1111 otaInfo.fileSize:" << s;
            o.fileSize = s;
        } else {
            qDebug() << "Invalid value for fileSize:" << size;
        }
    }
    return o;
}

}  // namespace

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
        if (!isR72Series(model))
            return -1;
        qDebug() << "OTA modelName:" << model << ",curVersion:" << version << ",deviceSN:" << sn;
        OTAFWUpdate client;
        lastFwReply = client.checkR72FWUpdate(sn, version);
        *out = QVariant(lastFwReply);
        return lastFwReply.isEmpty() ? -1 : 0;
    }
    case CMD_OTA_UpgradeFW: {
        if (!printer)
            return -1;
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
            Cmdst_ota2_info order = otaOrderFrom(lastFwReply);
            int r = openSession(printer);
            if (r != 0)
                return r;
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
        std::memset(&state, 0, sizeof state);
        r = shell->get_ota_info(&state);
        shell->close();
        *out = QVariant(QJsonObject{{QStringLiteral("oTAErrorCode"), int(state.oTAErrorCode)},
                                    {QStringLiteral("progress"), int(state.progress)}});
        return r;
    }
    case CMD_APP_CheckVersion: {
        OTAPELKUpdate client;
        const QJsonObject reply = client.checkPELKVersion();
        announcedInstallerMd5 = reply.value(QLatin1String("mD5hashcode")).toString();
        *out = QVariant(reply);
        return reply.isEmpty() ? -1 : 0;
    }
    case CMD_APP_Update: {
        *emitResult = false;
        const QString url = payload.value(QLatin1String("pelkUpdateUrl")).toString();
        OTAPELKUpdate client;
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
            QMutexLocker lock(&updateLock);
            runningUpdate = &client;
        }
        client.updatePELK(url);
        QMutexLocker lock(&updateLock);
        runningUpdate = nullptr;
        return 0;
    }
    case CMD_APP_Install: {
        *emitResult = false;
        const QString path = payload.value(QLatin1String("pelkFilePath")).toString();
        QFile file(path);
        if (announcedInstallerMd5.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            qDebug() << "Installer not started: no announced digest or unreadable file:" << path;
            return -1;
        }
        QCryptographicHash md5(QCryptographicHash::Md5);
        md5.addData(&file);
        if (QString::fromLatin1(md5.result().toHex()).compare(announcedInstallerMd5, Qt::CaseInsensitive) != 0) {
            qDebug() << "Installer not started: its digest differs from the announced one:" << path;
            return -1;
        }
        OTAPELKUpdate client;
        client.executeAndExit(path);
        return 0;
    }
    default:
        return -1;
    }
}

int VeKitWorker::runNetworkCommand(int cmd, Printer_struct* printer, const QVariant&, const QString&,
                                   QVariant*)
{
    // The network and Wi-Fi commands come with the network-settings front.
    tqlog("network command %d for %s: not available\n", cmd,
          printer ? printer->queueName.toUtf8().constData() : "(no printer)");
    return -1;
}

void VeKitWorker::updateFW(Printer_struct* printer)
{
    if (!printer)
        return;
    std::fprintf(stderr, "Going to update for device %s\n", printer->deviceUri.toUtf8().constData());
    FILE* f = std::fopen("/opt/Vespra/zelmar/rom/update.brn", "rb");
    if (!f) {
        std::fprintf(stderr, "Can't read brn file %s\n", std::strerror(errno));
        return;
    }
    DeviceIO* channel = DeviceManager::new_device(printer);
    if (!channel) {
        std::fclose(f);
        return;
    }
    int iface = 0;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("interface=(\\d+)")).match(printer->deviceUri);
    if (m.hasMatch())
        iface = m.captured(1).toInt();
    qDebug() << "open usb ret:" << channel->open(printer, iface);
    char block[512];
    size_t total = 0;
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        const int w = channel->write_bulk(block, int(n));
        if (w < int(n))
            tqlog("writtenSize erro");
        if (w > 0)
            total += size_t(w);
        std::printf("sent %zu FW\n", total);
    }
    std::fprintf(stderr, "Updated FW for device %s\n", printer->deviceUri.toUtf8().constData());
    channel->close();
    delete channel;
    std::fclose(f);
}

void VeKitWorker::scanProgressCallback(ScanSettings* settings)
{
    if (settings && settings->owner)
        static_cast<VeKitWorker*>(settings->owner)->update_scan_progress(settings->progress);
}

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
    if (lastScanProgress.exchange(progress) != progress)
        emit signal_update_scan_progress(progress);
}

void VeKitWorker::scanPageEndCallback(ScanSettings* settings, int result)
{
    if (!settings || !settings->owner)
        return;
    auto* worker = static_cast<VeKitWorker*>(settings->owner);
    emit worker->cmdResult(CMD_ScanPageEnd, result, QVariant::fromValue(*settings), QString());
    settings->bytesReceived = 0;
}
