#include "discovery/snmpv3_lite.h"

#include "app/stopsignal.h"

#include "discovery/networkinterfacefilter.h"
#include "discovery/snmpv3_codec.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QUdpSocket>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// A stop of the calling thread (its stop signal or an interruption request).
bool interruptionRequested() {
    return currentThreadStopRequested();
}

std::vector<uint8_t> toBytes(const QByteArray& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

int32_t randomMsgId() {
    uint32_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
        // Without the generator a fixed number still lets the exchange work;
        // the reply checks stay in force.
        v = 0x2A2A2A2A;
    }
    return static_cast<int32_t>(v & 0x7FFFFFFF);
}

bool startsWithFe80(const QString& text) { return text.startsWith(QLatin1String("fe80"), Qt::CaseInsensitive); }

// Same host, scope ignored (the target may carry one the sender lacks).
bool sameAddress(const QHostAddress& a, const QHostAddress& b) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol || b.protocol() == QAbstractSocket::IPv4Protocol)
        return a.isEqual(b, QHostAddress::TolerantConversion);
    Q_IPV6ADDR x = a.toIPv6Address(), y = b.toIPv6Address();
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void flushDebug(const snmpv3::Status& st) {
    for (const std::string& line : st.debug) qDebug().noquote() << QString::fromStdString(line);
}

void logFailure(const char* prefix, const QString& text) {
    qDebug().noquote() << prefix << text;
}

}  // namespace

snmpv3_lite::snmpv3_lite(QObject* parent) : QObject(parent) {}

snmpv3_lite::~snmpv3_lite() {
    OPENSSL_cleanse(m_authKey, sizeof m_authKey);
    OPENSSL_cleanse(m_privKey, sizeof m_privKey);
}

void snmpv3_lite::setAgent(const QString& host, unsigned short port) {
    m_host = normalizeIPv6Address(host);
    m_port = port;
}
void snmpv3_lite::setUser(const QString& user) { m_user = user; }
void snmpv3_lite::setAuthPassword(const QString& password) { m_authPassword = password; }
void snmpv3_lite::setPrivPassword(const QString& password) { m_privPassword = password; }
void snmpv3_lite::setSecurityLevel(SnmpV3SecurityLevel level) { m_securityLevel = level; }
void snmpv3_lite::setAuthProtocol(SnmpV3AuthProtocol protocol) { m_authProtocol = protocol; }
void snmpv3_lite::setPrivProtocol(SnmpV3PrivProtocol protocol) { m_privProtocol = protocol; }
void snmpv3_lite::setOID(const QString& oid) { m_oids = QStringList{oid}; }
void snmpv3_lite::setOIDs(const QStringList& oids) { m_oids = oids; }
void snmpv3_lite::setTimeout(int ms) {
    if (ms >= 1) m_timeout = ms;
}
void snmpv3_lite::setRetries(int n) {
    if (n >= 0) m_retries = n;
}
void snmpv3_lite::setLocalBindAddress(const QString& address) { m_localBindAddress = address; }
void snmpv3_lite::setRetryPauses(int discoverMs, int requestMs) {
    m_discoverPauseMs = std::max(0, discoverMs);
    m_requestPauseMs = std::max(0, requestMs);
}

QStringList snmpv3_lite::getResults() const { return m_results; }

QString snmpv3_lite::getResult(int i) const {
    if (i < 0 || i >= m_results.size()) return QString();
    return m_results.at(i);
}

QString snmpv3_lite::normalizeIPv6Address(const QString& address) {
    if (address.isEmpty()) return address;
    QString out = address;
    out.replace(QLatin1String("%25"), QLatin1String("%"), Qt::CaseInsensitive);
    return out;
}

int snmpv3_lite::classifySocketError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::NetworkError: return 2;
    case QAbstractSocket::HostNotFoundError: return 3;
    default: return 4;
    }
}

// ---- Codec wrappers ----

int snmpv3_lite::writeASN1Length(unsigned char* out, int length) { return snmpv3::writeASN1Length(out, length); }
int snmpv3_lite::asn1LengthSize(int length) { return snmpv3::asn1LengthSize(length); }
int snmpv3_lite::encodeOID(const QString& oid, unsigned char* out) {
    return snmpv3::encodeOID(oid.toStdString(), out, 128);
}
void snmpv3_lite::passwordToKeyMD(const unsigned char* password, int length, unsigned char* key) {
    snmpv3::passwordToKeyMD(password, length, key);
}
void snmpv3_lite::passwordToKeyMD_SHA256(const unsigned char* password, int length, unsigned char* key) {
    snmpv3::passwordToKeyMD_SHA256(password, length, key);
}
void snmpv3_lite::localizeKey(const unsigned char* key, int keyLength, const unsigned char* engineId,
                              int engineIdLength, unsigned char* out) {
    snmpv3::localizeKey(key, keyLength, engineId, engineIdLength, out);
}
void snmpv3_lite::localizeKeySHA256(const unsigned char* key, int keyLength, const unsigned char* engineId,
                                    int engineIdLength, unsigned char* out) {
    snmpv3::localizeKeySHA256(key, keyLength, engineId, engineIdLength, out);
}
void snmpv3_lite::calculateAuthKey(const QString& password, const QByteArray& engineId, unsigned char* out) {
    snmpv3::calculateAuthKey(password.toStdString(), toBytes(engineId), out);
}
void snmpv3_lite::calculatePrivKey(const QString& password, const QByteArray& engineId, unsigned char* out) {
    unsigned char key[20];
    snmpv3::calculateAuthKey(password.toStdString(), toBytes(engineId), key);
    std::memcpy(out, key, 16);
    OPENSSL_cleanse(key, sizeof key);
}
void snmpv3_lite::calculateAuthKeySHA256(const QString& password, const QByteArray& engineId,
                                         unsigned char* out) {
    snmpv3::calculateAuthKeySHA256(password.toStdString(), toBytes(engineId), out);
}
void snmpv3_lite::calculatePrivKeySHA256(const QString& password, const QByteArray& engineId,
                                         unsigned char* out) {
    unsigned char key[32];
    snmpv3::calculateAuthKeySHA256(password.toStdString(), toBytes(engineId), key);
    std::memcpy(out, key, 16);
    OPENSSL_cleanse(key, sizeof key);
}
void snmpv3_lite::hmacSha1(const unsigned char* key, const unsigned char* data, int length, unsigned char* out) {
    snmpv3::hmacSha1(key, data, length, out);
}
void snmpv3_lite::hmacSha256(const unsigned char* key, const unsigned char* data, int length,
                             unsigned char* out) {
    snmpv3::hmacSha256(key, data, length, out);
}
void snmpv3_lite::generateAesIV(unsigned char* iv, unsigned int boots, unsigned int time,
                                const unsigned char* salt) {
    snmpv3::generateAesIV(iv, boots, time, salt);
}

int snmpv3_lite::aesEncrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                            int length, unsigned char* out, int* outLength) {
    snmpv3::Status st;
    int r = snmpv3::aesCrypt(true, key, iv, in, length, out, outLength, st);
    m_lastErrorCode = st.code;
    if (st.code) m_lastError = QString::fromStdString(st.text);
    flushDebug(st);
    return r;
}

int snmpv3_lite::aesDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                            int length, unsigned char* out, int* outLength) {
    snmpv3::Status st;
    int r = snmpv3::aesCrypt(false, key, iv, in, length, out, outLength, st);
    m_lastErrorCode = st.code;
    if (st.code) m_lastError = QString::fromStdString(st.text);
    flushDebug(st);
    return r;
}

int snmpv3_lite::buildDiscoverPacket(unsigned char* out, int capacity) {
    m_lastMsgId = randomMsgId();
    return snmpv3::buildDiscover(out, capacity, m_lastMsgId);
}

int snmpv3_lite::buildGetPacket(int level, unsigned char* out, int capacity) {
    snmpv3::EngineInfo engine{toBytes(m_engineId), m_engineBoots, m_engineTime};
    snmpv3::SecurityParams sec;
    sec.level = level;
    sec.authProtocol = m_authProtocol == SNMPV3_AUTH_SHA256 ? snmpv3::kAuthSha256 : snmpv3::kAuthSha1;
    sec.user = m_user.toStdString();
    std::memcpy(sec.authKey, m_authKey, sizeof m_authKey);
    std::memcpy(sec.privKey, m_privKey, sizeof m_privKey);
    std::vector<std::string> oids;
    for (const QString& o : m_oids) oids.push_back(o.toStdString());
    uint8_t salt[8] = {};
    if (level == snmpv3::kAuthPriv && RAND_bytes(salt, sizeof salt) != 1) return 0;
    m_lastMsgId = randomMsgId();
    snmpv3::Status st;
    int n = snmpv3::buildGet(out, capacity, engine, sec, oids, m_lastMsgId, salt, st);
    OPENSSL_cleanse(sec.authKey, sizeof sec.authKey);
    OPENSSL_cleanse(sec.privKey, sizeof sec.privKey);
    if (st.code) {
        m_lastErrorCode = st.code;
        m_lastError = QString::fromStdString(st.text);
    }
    flushDebug(st);
    return n;
}

int snmpv3_lite::buildV3NoAuthPacket(unsigned char* out, int capacity) {
    return buildGetPacket(snmpv3::kNoAuthNoPriv, out, capacity);
}
int snmpv3_lite::buildV3AuthOnlyPacket(unsigned char* out, int capacity) {
    return buildGetPacket(snmpv3::kAuthNoPriv, out, capacity);
}
int snmpv3_lite::buildV3Packet(unsigned char* out, int capacity) {
    return buildGetPacket(snmpv3::kAuthPriv, out, capacity);
}

int snmpv3_lite::parseDiscoverResponse(const QByteArray& reply) {
    snmpv3::EngineInfo engine{toBytes(m_engineId), m_engineBoots, m_engineTime};
    snmpv3::Status st;
    const int32_t expect = m_lastMsgId;
    int r = snmpv3::parseDiscoverResponse(reinterpret_cast<const uint8_t*>(reply.constData()),
                                          static_cast<size_t>(reply.size()), engine, st,
                                          m_lastMsgId >= 0 ? &expect : nullptr);
    // Fields read before a failure stay in place.
    m_engineId = QByteArray(reinterpret_cast<const char*>(engine.engineId.data()),
                            static_cast<int>(engine.engineId.size()));
    m_engineBoots = engine.boots;
    m_engineTime = engine.time;
    m_lastErrorCode = st.code;
    m_lastError = QString::fromStdString(st.text);
    flushDebug(st);
    return r;
}

bool snmpv3_lite::parseV3Response(const QByteArray& reply) {
    snmpv3::SecurityParams sec;
    sec.level = m_securityLevel;
    sec.authProtocol = m_authProtocol == SNMPV3_AUTH_SHA256 ? snmpv3::kAuthSha256 : snmpv3::kAuthSha1;
    sec.user = m_user.toStdString();
    std::memcpy(sec.authKey, m_authKey, sizeof m_authKey);
    std::memcpy(sec.privKey, m_privKey, sizeof m_privKey);
    std::vector<std::string> results;
    snmpv3::Status st;
    const int32_t expectMsg = m_lastMsgId;
    const int32_t expectRequest = snmpv3::kGetRequestId;
    bool ok = snmpv3::parseV3Response(reinterpret_cast<const uint8_t*>(reply.constData()),
                                      static_cast<size_t>(reply.size()), sec, results, st,
                                      m_lastMsgId >= 0 ? &expectMsg : nullptr, &expectRequest);
    OPENSSL_cleanse(sec.authKey, sizeof sec.authKey);
    OPENSSL_cleanse(sec.privKey, sizeof sec.privKey);
    m_results.clear();
    for (const std::string& r : results) m_results << QString::fromUtf8(r.data(), static_cast<int>(r.size()));
    m_lastErrorCode = st.code;
    m_lastError = QString::fromStdString(st.text);
    flushDebug(st);
    return ok;
}

void snmpv3_lite::deriveKeys() {
    const bool sha256 = m_authProtocol == SNMPV3_AUTH_SHA256;
    if (sha256)
        calculateAuthKeySHA256(m_authPassword, m_engineId, m_authKey);
    else
        calculateAuthKey(m_authPassword, m_engineId, m_authKey);
    if (m_securityLevel == SNMPV3_AUTH_PRIV) {
        if (sha256)
            calculatePrivKeySHA256(m_privPassword, m_engineId, m_privKey);
        else
            calculatePrivKey(m_privPassword, m_engineId, m_privKey);
    }
}

// ---- The exchange ----

bool snmpv3_lite::work() {
    if (interruptionRequested()) {
        m_lastErrorCode = 1;
        m_lastError = QStringLiteral("线程中断请求，取消SNMP操作");
        return false;
    }
    QMutexLocker locker(&m_mutex);
    m_lastErrorCode = 0;
    m_lastError.clear();
    m_results.clear();
    auto settingsFailure = [this](const QString& text) {
        m_lastErrorCode = 8;
        m_lastError = text;
        logFailure(" 错误：", text);
        return false;
    };
    if (m_oids.isEmpty()) return settingsFailure(QStringLiteral("未设置查询 OID"));
    if (!sendDiscover()) {
        if (m_lastErrorCode == 0 && m_lastError.isEmpty()) {
            // Every reply carried an empty engine ID: nothing to address.
            m_lastErrorCode = 5;
            m_lastError = QStringLiteral("Discover响应中EngineID为空");
        }
        return false;
    }
    const bool auth = m_securityLevel == SNMPV3_AUTH_NOPRIV || m_securityLevel == SNMPV3_AUTH_PRIV;
    if (auth && m_authPassword.isEmpty())
        return settingsFailure(QStringLiteral("认证模式下认证密码不能为空"));
    if (m_securityLevel == SNMPV3_AUTH_PRIV && m_privPassword.isEmpty())
        return settingsFailure(QStringLiteral("加密模式下加密密码不能为空"));
    if (m_securityLevel != SNMPV3_NOAUTH_NOPRIV && !auth) return settingsFailure(QStringLiteral("不支持的安全级别"));
    if (auth) deriveKeys();

    unsigned char buffer[kRequestBufferSize];
    int length = m_securityLevel == SNMPV3_NOAUTH_NOPRIV ? buildV3NoAuthPacket(buffer, sizeof buffer)
                 : m_securityLevel == SNMPV3_AUTH_NOPRIV ? buildV3AuthOnlyPacket(buffer, sizeof buffer)
                                                         : buildV3Packet(buffer, sizeof buffer);
    if (length <= 0) return settingsFailure(QStringLiteral("构建 SNMPv3 报文失败"));
    const QByteArray request(reinterpret_cast<const char*>(buffer), length);

    QByteArray reply;
    bool received = false;
    for (int k = 0; k <= m_retries && !received; ++k) {
        if (k > 0 && !sleepUnlessStopped(m_requestPauseMs)) break;
        received = udpSendReceive(request, reply, 2000);
    }
    if (!received) return false;
    if (!parseV3Response(reply)) {
        logFailure(" 响应解析失败：", m_lastError);
        return false;
    }
    return true;
}

bool snmpv3_lite::sendDiscover() {
    unsigned char buffer[kRequestBufferSize];
    int length = buildDiscoverPacket(buffer, sizeof buffer);
    const QByteArray request(reinterpret_cast<const char*>(buffer), length);
    for (int k = 0; k <= m_retries; ++k) {
        if (k > 0 && !sleepUnlessStopped(m_discoverPauseMs)) break;
        QByteArray reply;
        if (!udpSendReceive(request, reply, 2000)) continue;
        if (parseDiscoverResponse(reply) > 0) return true;
        qDebug().noquote() << " Discover响应解析失败，尝试重传";
    }
    return false;
}

void snmpv3_lite::watchErrors(QUdpSocket* socket) {
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { m_lastErrorCode = classifySocketError(e); },
            Qt::DirectConnection);
}

bool snmpv3_lite::receiveReply(QUdpSocket* socket, const QHostAddress& target, int msgId, int waitMs,
                               QByteArray& reply) {
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (!socket->hasPendingDatagrams()) {
            const qint64 left = deadline.remainingTime();
            // Ends at once when the thread is asked to stop.
            if (left <= 0 || waitReadableOrStop(static_cast<int>(socket->socketDescriptor()),
                                                static_cast<int>(left)) != 1)
                return false;
            if (!socket->hasPendingDatagrams()) continue;
        }
        QNetworkDatagram datagram = socket->receiveDatagram();
        const QByteArray data = datagram.data();
        int32_t id = -1;
        const bool fromAgent = sameAddress(datagram.senderAddress(), target) &&
                               datagram.senderPort() == static_cast<int>(m_port);
        const bool answers = snmpv3::peekMsgId(reinterpret_cast<const uint8_t*>(data.constData()),
                                               static_cast<size_t>(data.size()), id) &&
                             id == msgId;
        if (fromAgent && answers) {
            reply = data;
            return true;
        }
        qDebug().noquote() << "[SNMPv3] 丢弃非预期的UDP数据报, 来自:" << datagram.senderAddress().toString()
                           << datagram.senderPort();
        if (deadline.hasExpired()) return false;
    }
}

bool snmpv3_lite::udpSendReceive(const QByteArray& request, QByteArray& reply, int timeoutMs) {
    m_lastErrorCode = 0;
    m_lastError.clear();
    // A stop before or during a wait skips the rest of the exchange, with one text.
    auto stopped = [this] {
        m_lastErrorCode = 1;
        m_lastError = QStringLiteral("线程中断请求，跳过UDP收发");
        return false;
    };
    if (interruptionRequested()) return stopped();
    const int waitMs = (timeoutMs == 2000 && m_timeout != 2000) ? m_timeout : timeoutMs;
    int32_t msgId = -1;
    snmpv3::peekMsgId(reinterpret_cast<const uint8_t*>(request.constData()),
                      static_cast<size_t>(request.size()), msgId);
    QHostAddress target(m_host);
    QList<QHostAddress> locals;
    if (!m_localBindAddress.isEmpty())
        locals << QHostAddress(normalizeIPv6Address(m_localBindAddress));
    else
        locals = findLocalAddressesForTarget(target);
    if (locals.isEmpty()) {
        m_lastErrorCode = 4;
        m_lastError = QStringLiteral("没有找到匹配的本地网络接口");
        return false;
    }

    for (const QHostAddress& local : locals) {
        QUdpSocket* raw = nullptr;
        if (!createBoundSocket(local, target, &raw)) continue;
        std::unique_ptr<QUdpSocket> socket(raw);
        watchErrors(socket.get());
        QHostAddress dest = target;
        if (local.protocol() == QAbstractSocket::IPv6Protocol && startsWithFe80(local.toString())) {
            dest.setScopeId(QString());
            for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
                if (!iface.isValid() || iface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
                    !iface.flags().testFlag(QNetworkInterface::IsRunning))
                    continue;
                bool has = false;
                for (const QNetworkAddressEntry& e : iface.addressEntries())
                    if (sameAddress(e.ip(), local)) has = true;
                if (has) {
                    dest.setScopeId(QString::number(iface.index()));
                    break;
                }
            }
        }
        if (socket->writeDatagram(request, dest, m_port) != request.size()) {
            qDebug().noquote() << "[SNMPv3] UDP发送失败, localIP:" << local.toString() << "error:"
                               << socket->errorString();
            m_lastErrorCode = 4;
            continue;
        }
        if (receiveReply(socket.get(), dest, msgId, waitMs, reply)) return true;
        if (interruptionRequested()) return stopped();
        m_lastErrorCode = 1;
        m_lastError = QStringLiteral("UDP接收超时（主路径）");
    }

    // Fallback: let the system choose the source address.
    QUdpSocket socket;
    watchErrors(&socket);
    if (target.protocol() == QAbstractSocket::IPv6Protocol && startsWithFe80(m_host)) {
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            if (NetworkInterfaceFilter::shouldSkipInterface(iface, true)) continue;
            for (const QNetworkAddressEntry& e : iface.addressEntries()) {
                if (e.ip().protocol() != QAbstractSocket::IPv6Protocol || !startsWithFe80(e.ip().toString()))
                    continue;
                QHostAddress dest(m_host);
                dest.setScopeId(QString::number(iface.index()));
                if (socket.writeDatagram(request, dest, m_port) == request.size() &&
                    receiveReply(&socket, dest, msgId, waitMs, reply))
                    return true;
                if (interruptionRequested()) return stopped();
            }
        }
        m_lastErrorCode = 1;
        m_lastError = QStringLiteral("UDP接收超时（IPv6保底）");
        return false;
    }
    if (socket.writeDatagram(request, target, m_port) != request.size()) {
        qDebug().noquote() << "[SNMPv3] UDP发送失败(IPv4保底):" << socket.errorString();
        m_lastErrorCode = 4;
        m_lastError = socket.errorString();
        return false;
    }
    if (receiveReply(&socket, target, msgId, waitMs, reply)) return true;
    if (interruptionRequested()) return stopped();
    m_lastErrorCode = 1;
    m_lastError = QStringLiteral("UDP接收超时");
    return false;
}

QList<QHostAddress> snmpv3_lite::findLocalAddressesForTarget(const QHostAddress& target) {
    QList<QHostAddress> out;
    if (interruptionRequested()) return out;
    const QString targetText = target.toString();
    const bool linkLocalTarget = startsWithFe80(targetText);
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        bool skip = true;
        try {
            skip = NetworkInterfaceFilter::shouldSkipInterface(iface, true);
        } catch (const std::exception& e) {
            qWarning().noquote() << "[SNMPv3] 网络接口检查异常，跳过:" << e.what();
            continue;
        } catch (...) {
            qWarning().noquote() << "[SNMPv3] 网络接口检查未知异常，跳过";
            continue;
        }
        if (skip) continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != target.protocol() || ip.isLoopback()) continue;
            if (target.protocol() == QAbstractSocket::IPv4Protocol) {
                out << ip;
            } else if (linkLocalTarget) {
                if (startsWithFe80(ip.toString())) out << ip;
            } else if (ip.toString().left(4).toLower() == targetText.left(4).toLower()) {
                out << ip;
            }
        }
    }
    // Addresses whose interface id comes from a MAC address go first.
    std::stable_sort(out.begin(), out.end(), [](const QHostAddress& a, const QHostAddress& b) {
        auto eui = [](const QHostAddress& x) {
            if (x.protocol() != QAbstractSocket::IPv6Protocol) return false;
            Q_IPV6ADDR v = x.toIPv6Address();
            return v[11] == 0xFF && v[12] == 0xFE;
        };
        return eui(a) && !eui(b);
    });
    return out;
}

bool snmpv3_lite::createBoundSocket(const QHostAddress& local, const QHostAddress& target,
                                    QUdpSocket** socket) {
    Q_UNUSED(target);
    auto* s = new QUdpSocket();
    *socket = s;
    if (!s->bind(local, 0)) {
        qDebug().noquote() << "[SNMPv3] Socket绑定失败, localIP:" << local.toString() << "error:"
                           << s->errorString();
        delete s;
        *socket = nullptr;
        return false;
    }
    return true;
}
