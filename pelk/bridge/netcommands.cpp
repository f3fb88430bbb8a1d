/*
 * Carries out the worker's network commands on a printer and hands the resulting record back
 * through a QVariant. run picks the case, and Runner::session wraps the device calls of that case:
 * it opens the session, runs the given body and closes again. Printers for which isMajorV2 holds
 * get their wired and Wi-Fi settings together with the access code from the context; others get
 * the bare record. Certificates take a different path, in which the file goes over a USB channel
 * first and a session then sends the names. Cases differ in when they fill *out: after success,
 * once a session was opened, or regardless of the result.
 */
#include "bridge/netcommands.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantMap>

#include <cstring>
#include <memory>

#include "app/modelsupport.h"
#include "bridge/bridgetypes.h"
#include "bridge/payload.h"
#include "device/devicemanager.h"
#include "device/zshell.h"

namespace netcommands {

namespace {

// The record, zeros up to `codeAt`, then the access code: one buffer of `total` bytes.
QByteArray withCode(const void* payload, int size, int codeAt, const QByteArray& code, int total)
{
    // The caller must keep size within codeAt, and codeAt plus kAccessCodeSize within total. A
    // longer code is cut, a shorter one is followed by zeros. The result contains the code, so
    // callers overwrite it after sending.
    QByteArray buf(total, '\0');
    std::memcpy(buf.data(), payload, size_t(size));
    std::memcpy(buf.data() + codeAt, code.constData(), size_t(qMin(code.size(), kAccessCodeSize)));
    return buf;
}

// Text of a zero-ended field in the system's 8-bit encoding, never beyond it.
QString localField(const char* field, int size)
{
    // A field filled to its last byte has no ending zero, so the length is capped at size.
    return QString::fromLocal8Bit(field, int(qstrnlen(field, uint(size))));
}

// Puts a file name's UTF-8 bytes into a 64-byte field: at most 63 bytes and a zero.
void putName(char* field, const QString& text)
{
    // Clears all 64 bytes first, so the last one stays zero and no remains of an earlier name
    // follow the new one. The field passed in must be 64 bytes long.
    std::memset(field, 0, 64);
    const QByteArray u = text.toUtf8();
    std::memcpy(field, u.constData(), size_t(qMin(u.size(), 63)));
}

class Runner {
public:
    Runner(const Context& c, Printer_struct* p) : ctx(c), printer(p) {}

    // Opens a session, runs `body`, closes; the session's code when it does not open.
    template <typename F>
    int session(F&& body)
    {
        // When the session does not open, body is not run and close is not called.
        const int r = ctx.openSession(printer);
        if (r != 0)
            return r;
        // Lets callers tell a failed command from a session that never opened; several cases hand
        // back a record after the first but not after the second.
        opened = true;
        // The body returns its result instead of leaving early from the case, so close also
        // follows a failed command.
        const int x = body();
        ctx.shell->close();
        return x;
    }

    bool major2() const { return ctx.shell->isMajorV2(); }

    int setIPv4(bool wired, net_info_st* rec)
    {
        if (!major2())
            return wired ? ctx.shell->ipv4_set(rec) : ctx.shell->ipv4_set_wifi(rec);
        // The code goes to its field's offset and not simply behind the record, because the
        // combined struct may have padding between the two.
        QByteArray buf = withCode(rec, sizeof *rec, offsetof(net_info_st_accesscode, accessCode), ctx.accessCode,
                                  sizeof(net_info_st_accesscode));
        auto* p = reinterpret_cast<net_info_st_accesscode*>(buf.data());
        const int r = wired ? ctx.shell->ipv4_set_with_accessCode(p) : ctx.shell->ipv4_set_wifi_passwd(p);
        // The buffer holds the access code, so it is overwritten as soon as the call returns.
        buf.fill('\0');
        return r;
    }

    int setIPv6(bool wired, net_ipv6_st* rec)
    {
        if (!major2())
            return wired ? ctx.shell->ipv6_set(rec) : ctx.shell->ipv6_set_wifi(rec);
        // Here the code starts directly behind the record, so both size arguments are the same.
        QByteArray buf = withCode(rec, sizeof *rec, sizeof *rec, ctx.accessCode, sizeof(net_ipv6_st_accesscode));
        auto* p = reinterpret_cast<net_ipv6_st_accesscode*>(buf.data());
        const int r = wired ? ctx.shell->ipv6_set_with_accessCode(p) : ctx.shell->ipv6_set_wifi_passwd(p);
        buf.fill('\0');
        return r;
    }

    // Borrowed, not owned: the context and the printer must outlive the Runner, which exists for
    // one call of run.
    const Context& ctx;
    Printer_struct* printer;
    bool opened = false;
};

int wifiRefresh(Runner& run, QVariant* out)
{
    // Without the Wi-Fi capability no session is opened and *out stays as it was.
    if (!(getModelSerial(run.printer) & kCapWifi))
        return -1;
    auto rec = std::make_unique<struct_wifi_refresh_info>(zeroed<struct_wifi_refresh_info>());
    ZShell* shell = run.ctx.shell;
    const int r = run.session([&] {
        // 0 only when every read made succeeded, else the first failure.
        int result = 0;
        // Remembers the first failure but returns each call's own code. If the first read gives 3
        // and a later one 5, the result is 3.
        auto combine = [&](int x) {
            if (result == 0 && x != 0)
                result = x;
            return x;
        };
        const int first = combine(shell->wifi_get_para(&rec->wifi));
        // On a major-2 printer a failed first read skips the rest; on others the remaining reads
        // are still tried and the failure is reported at the end.
        if (!run.major2() || first == 0) {
            // Starts as non-zero, so if the status read fails without storing a value, the access
            // point list is still requested.
            uint8_t status = 255;
            rec->apListValid = 0;
            combine(shell->wifi_get_status(&status));
            combine(shell->wifi_softap_get(&rec->softap));
            combine(shell->ipv4_get_wifi(&rec->ipv4));
            combine(shell->ipv6_get_wifi(&rec->ipv6));
            // With status 0 the list is not read and apListValid stays 0, which tells the receiver
            // to disregard aplist.
            if (status != 0) {
                rec->apListValid = 1;
                std::memset(&rec->aplist, 0, sizeof rec->aplist);
                combine(shell->wifi_get_aplist(&rec->aplist));
            }
        }
        return result;
    });
    *out = QVariant::fromValue(*rec);
    // *out has its own copy by now, and gets one even when reads failed, so the receiver has to
    // look at the result code first.
    std::memset(rec.get(), 0, sizeof *rec);
    return r;
}

int certTransfer(Runner& run, const QVariant& data)
{
    // Any other payload type becomes an empty object, which leaves no path and ends in -1.
    const QJsonObject o = data.userType() == QMetaType::QJsonObject ? data.toJsonObject() : QJsonObject();
    const QString ca = o.value(QLatin1String("caCerFilePath")).toString();
    const QString cert = o.value(QLatin1String("userCerFilePath")).toString();
    const QString key = o.value(QLatin1String("userKeyFilePath")).toString();
    // One file is sent per call: the CA certificate if given, else the user certificate, else the
    // key.
    QString chosen = !ca.isEmpty() ? ca : !cert.isEmpty() ? cert : key;
    if (chosen.isEmpty())
        return -1;

    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open certificate:" << file.errorString();
        return -1;
    }
    // The transfer goes over the USB bulk path only.
    if (DeviceManager::getDeviceType(run.printer->deviceUri) != 1) {
        qDebug() << "Certificate transfer needs a USB connection:" << run.printer->deviceUri;
        return -1;
    }
    // The context can supply its own channel; otherwise the device manager creates one. Either way
    // it is owned here.
    std::unique_ptr<DeviceIO> channel(run.ctx.newChannel ? run.ctx.newChannel(run.printer)
                                                         : DeviceManager::new_device(run.printer));
    if (!channel)
        return -1;
    // Taken from the device address: "interface=1" gives 1. Without that part interface 0 is used.
    int iface = 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("interface=(\\d+)")).match(run.printer->deviceUri);
    if (m.hasMatch())
        iface = m.captured(1).toInt();
    else
        qDebug() << "Could not extract interface number from URI:" << run.printer->deviceUri;
    const int openResult = channel->open(run.printer, iface);
    qDebug() << "get to open device  ret:" << openResult << ",interfaceNo:" << iface;

    // A failed open skips the loop but still passes through the closing steps below.
    bool completed = openResult == 0;
    qint64 sent = 0;
    char block[512];
    while (completed) {
        // Reads up to 512 bytes at a time: a 1300-byte file goes out as 512, 512 and 276, and the
        // next read returns 0 and ends the loop.
        const qint64 n = file.read(block, sizeof block);
        if (n < 0) {
            completed = false;
            break;
        }
        if (n == 0)
            break;
        const int w = channel->write_bulk(block, int(n));
        if (w > 0)
            sent += w;
        // A short or failed write ends the transfer, as the missing rest is not sent again. Bytes
        // that did go out are still counted for the log.
        if (w < n) {
            qDebug() << "Write failed: expected" << n << "got" << w;
            completed = false;
        }
    }
    qDebug() << "Certificate transfer" << (completed ? "completed" : "failed") << "- sent:" << sent << "bytes to"
             << run.printer->deviceUri;
    file.close();
    // The bulk channel is closed and destroyed before the session below opens on the same printer.
    channel->close();
    channel.reset();
    if (!completed)
        return -1;

    // Names are sent after a complete transfer only. They are the bare file names, so
    // "/tmp/ca.pem" is sent as "ca.pem"; fields without a path stay zero.
    cmdst_wifi_cert_info info = zeroed<cmdst_wifi_cert_info>();
    if (!ca.isEmpty())
        putName(info.caCertName, QFileInfo(ca).fileName());
    if (!cert.isEmpty())
        putName(info.clientCertName, QFileInfo(cert).fileName());
    if (!key.isEmpty())
        putName(info.clientKeyName, QFileInfo(key).fileName());
    putName(info.clientKeyPwd, o.value(QLatin1String("userKeyPassword")).toString());
    const int r = run.session([&] { return run.ctx.shell->set_wifi_cert_flie(&info); });
    // The record holds the key's password.
    std::memset(&info, 0, sizeof info);
    qDebug() << "11111111caCerFilePath:" << chosen << ",result" << r;
    return r;
}

}  // namespace

bool handles(int cmd)
{
    return isNetworkCommand(cmd);
}

int run(const Context& ctx, int cmd, Printer_struct* printer, const QVariant& data, QVariant* out)
{
    // Checked before anything else, since the cases below use the printer without testing it.
    if (!printer)
        return -1;
    Runner run(ctx, printer);
    ZShell* shell = ctx.shell;

    switch (cmd) {
    case ZS_CMD_WIFI_GetAllConfigs:
        return wifiRefresh(run, out);
    case ZS_CMD_WIFI_Apply: {
        cmdst_wifi_get w = payloadOr0<cmdst_wifi_get>(data);
        const int r = run.session([&] {
            // After a successful apply the settings are read back into the same record, so *out
            // shows what the printer reports and not just what was asked for. A failed read-back
            // makes the whole command fail.
            const int x = shell->wifi_apply(&w);
            return x == 0 ? shell->wifi_get_para(&w) : x;
        });
        *out = QVariant::fromValue(w);
        return r;
    }
    case ZS_CMD_WIFI_Set: {
        cmdst_wifi_get w = payloadOr0<cmdst_wifi_get>(data);
        const int r = run.session([&] {
            if (!run.major2())
                return shell->wifi_apply(&w);
            // Major-2 printers take the settings and access code in one record. It starts zeroed,
            // so a short code is followed by zeros.
            cmdst_wifi_set s = zeroed<cmdst_wifi_set>();
            s.wifi = w;
            std::memcpy(s.accessCode, ctx.accessCode.constData(), size_t(qMin(ctx.accessCode.size(), kAccessCodeSize)));
            const int x = shell->wifi_apply_passwd(&s);
            std::memset(&s, 0, sizeof s);
            return x;
        });
        *out = QVariant::fromValue(w);
        // Must come after the assignment to *out, which copies the record; the copy keeps its
        // contents.
        std::memset(&w, 0, sizeof w);
        return r;
    }
    case ZS_CMD_WIFI_GetPara: {
        cmdst_wifi_get w = zeroed<cmdst_wifi_get>();
        const int r = run.session([&] { return shell->wifi_get_para(&w); });
        if (r == 0)
            *out = QVariant::fromValue(w);
        return r;
    }
    case ZS_CMD_WIFI_GetAPList:
    case ZS_CMD_WIFI_GetMoreAPList: {
        cmdst_aplist_get list = zeroed<cmdst_aplist_get>();
        if (cmd == ZS_CMD_WIFI_GetMoreAPList)
            list.aplist[0].encryption = 255;  // the next page, without the scan's wait
        const int r = run.session([&] {
            const int x = shell->wifi_get_aplist(&list);
            // On failure the list is emptied, so neither a partial list nor the 255 marker set
            // above reaches the receiver.
            if (x != 0)
                list = zeroed<cmdst_aplist_get>();
            return x;
        });
        if (run.opened)
            *out = QVariant::fromValue(list);
        return r;
    }
    case ZS_CMD_WIFI_GetIPv4:
    case ZS_CMD_NET_GetIPv4: {
        net_info_st n = zeroed<net_info_st>();
        const int r = run.session([&] { return cmd == ZS_CMD_NET_GetIPv4 ? shell->ipv4_get(&n) : shell->ipv4_get_wifi(&n); });
        // Filled after a failed read too, as long as the session opened; the result code tells
        // whether the values count.
        if (run.opened)
            *out = QVariant::fromValue(n);
        return r;
    }
    case ZS_CMD_WIFI_GetIPv6:
    case ZS_CMD_WIFI_QueryIPv6:
    case ZS_CMD_NET_GetIPv6: {
        net_ipv6_st n = zeroed<net_ipv6_st>();
        const int r = run.session([&] { return cmd == ZS_CMD_NET_GetIPv6 ? shell->ipv6_get(&n) : shell->ipv6_get_wifi(&n); });
        if (run.opened)
            *out = QVariant::fromValue(n);
        return r;
    }
    case ZS_CMD_NET_SetIPv4:
    case ZS_CMD_WIFI_SetIPv4: {
        net_info_st n = payloadOr0<net_info_st>(data);
        const int r = run.session([&] { return run.setIPv4(cmd == ZS_CMD_NET_SetIPv4, &n); });
        // Built from the request again and not from n, which the shell received through a
        // non-const pointer and may have changed.
        if (run.opened)
            *out = QVariant::fromValue(payloadOr0<net_info_st>(data));
        return r;
    }
    case ZS_CMD_NET_SetIPv6:
    case ZS_CMD_WIFI_SetIPv6: {
        net_ipv6_st n = payloadOr0<net_ipv6_st>(data);
        const int r = run.session([&] { return run.setIPv6(cmd == ZS_CMD_NET_SetIPv6, &n); });
        if (run.opened)
            *out = QVariant::fromValue(payloadOr0<net_ipv6_st>(data));
        return r;
    }
    case ZS_CMD_NET_GetLAN: {
        if (!(getModelSerial(printer) & kCapWired))
            return -1;
        net_lan_st lan = zeroed<net_lan_st>();
        // IPv6 is read after IPv4 has succeeded, and *out is set when both have, so a half-filled
        // record is not handed out.
        const int r = run.session([&] {
            const int x = shell->ipv4_get(&lan.ipv4);
            return x == 0 ? shell->ipv6_get(&lan.ipv6) : x;
        });
        if (r == 0)
            *out = QVariant::fromValue(lan);
        return r;
    }
    case ZS_CMD_NET_SetLAN: {
        net_lan_st lan = payloadOr0<net_lan_st>(data);
        const int r = run.session([&] {
            // The two writes are separate: when IPv6 fails, the IPv4 settings have already been
            // sent and are not taken back, although the command reports an error.
            const int x = run.setIPv4(true, &lan.ipv4);
            return x == 0 ? run.setIPv6(true, &lan.ipv6) : x;
        });
        if (r == 0)
            *out = QVariant::fromValue(payloadOr0<net_lan_st>(data));
        return r;
    }
    case ZS_CMD_WIFI_SetSoftAP: {
        cmdst_softap s = payloadOr0<cmdst_softap>(data);
        const int r = run.session([&] { return shell->wifi_softap_set(&s); });
        if (run.opened)
            *out = QVariant::fromValue(payloadOr0<cmdst_softap>(data));
        std::memset(&s, 0, sizeof s);
        return r;
    }
    case ZS_CMD_WIFI_GetSoftAP: {
        cmdst_softap s = zeroed<cmdst_softap>();
        const int r = run.session([&] { return shell->wifi_softap_get(&s); });
        if (r == 0)
            *out = QVariant::fromValue(s);
        std::memset(&s, 0, sizeof s);
        return r;
    }
    case ZS_CMD_WIFI_GetConfigStatus: {
        // 255 is what the receiver gets if the session opened but the call stored no status.
        uint8_t b = 255;
        const int r = run.session([&] { return shell->get_wifi_config_status(&b); });
        if (run.opened)
            *out = QVariant::fromValue(static_cast<unsigned char>(b));
        return r;
    }
    case ZS_CMD_WIFI_GetCertFile: {
        cmdst_wifi_cert_info c = zeroed<cmdst_wifi_cert_info>();
        const int r = run.session([&] { return shell->get_wifi_cert_flie(&c); });
        // The map is built whatever the result, so its keys are present even after a failure;
        // fields still zero become empty strings.
        QVariantMap m;
        m.insert(QStringLiteral("caCertName"), localField(c.caCertName, 64));
        m.insert(QStringLiteral("clientCertName"), localField(c.clientCertName, 64));
        m.insert(QStringLiteral("clientKeyName"), localField(c.clientKeyName, 64));
        m.insert(QStringLiteral("clientKeyPwd"), localField(c.clientKeyPwd, 64));
        // Clears the record once the strings are copied; the key password lives on in the map.
        std::memset(&c, 0, sizeof c);
        *out = m;
        return r;
    }
    case ZS_CMD_WIFI_GetRadiusServer: {
        cmdst_wifi_radius_info c = zeroed<cmdst_wifi_radius_info>();
        const int r = run.session([&] { return shell->get_wifi_radius_server(&c); });
        QVariantMap m;
        m.insert(QStringLiteral("serverId"), localField(c.serverId, 128));
        m.insert(QStringLiteral("serverDns"), localField(c.serverDns, 128));
        *out = m;
        return r;
    }
    case ZS_CMD_WIFI_GetAdvanced: {
        cmdst_wifi_advanced_info c = zeroed<cmdst_wifi_advanced_info>();
        const int r = run.session([&] { return shell->get_wifi_advanced(&c); });
        QVariantMap m;
        // Widened to int so that the map holds a plain number and not a character type.
        m.insert(QStringLiteral("eap"), int(c.eap));
        m.insert(QStringLiteral("identity"), localField(c.identity, 64));
        m.insert(QStringLiteral("anonymous"), localField(c.anonymous, 64));
        std::memset(&c, 0, sizeof c);
        *out = m;
        return r;
    }
    case ZS_CMD_WIFI_SetRadiusServer:
    case ZS_CMD_WIFI_SetAdvanced: {
        const bool radius = cmd == ZS_CMD_WIFI_SetRadiusServer;
        // The payload must be the raw bytes of exactly this record. The size is compared inside
        // the session, so a mismatch still opens and closes one before giving -1.
        const int want = radius ? int(sizeof(cmdst_wifi_radius_info)) : int(sizeof(cmdst_wifi_advanced_info));
        QByteArray bytes = data.toByteArray();
        const int r = run.session([&] {
            if (bytes.size() != want) {
                qDebug() << "Data size mismatch!";
                return -1;
            }
            int x;
            if (radius) {
                cmdst_wifi_radius_info c;
                // Copies into a real struct instead of casting the byte pointer, which need not be
                // aligned for it.
                std::memcpy(&c, bytes.constData(), sizeof c);
                x = shell->set_wifi_radius_server(&c);
            } else {
                cmdst_wifi_advanced_info c;
                std::memcpy(&c, bytes.constData(), sizeof c);
                x = shell->set_wifi_advanced(&c);
                std::memset(&c, 0, sizeof c);
            }
            return x;
        });
        bytes.fill('\0');
        return r;
    }
    case ZS_CMD_WIFI_SetCertFile:
        return certTransfer(run, data);
    default:
        return -1;
    }
}

}  // namespace netcommands
