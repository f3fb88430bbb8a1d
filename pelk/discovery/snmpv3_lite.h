#pragma once
// A small SNMPv3 (USM) client: one GET of a list of OIDs from one agent per
// work(), after discovering the agent's engine. Blocking; no event loop needed.
#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QUdpSocket;

// Fixed to int: a stored setting outside the three levels still reaches work(), which refuses it.
enum SnmpV3SecurityLevel : int { SNMPV3_NOAUTH_NOPRIV = 0, SNMPV3_AUTH_NOPRIV = 1, SNMPV3_AUTH_PRIV = 3 };
enum SnmpV3AuthProtocol { SNMPV3_AUTH_SHA1 = 0, SNMPV3_AUTH_SHA256 = 2 };
enum SnmpV3PrivProtocol { SNMPV3_PRIV_AES128 = 0 };

class snmpv3_lite : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestBufferSize = 2048;

    explicit snmpv3_lite(QObject* parent = nullptr);
    ~snmpv3_lite() override;

    void setAgent(const QString& host, unsigned short port);
    void setUser(const QString& user);
    void setAuthPassword(const QString& password);
    void setPrivPassword(const QString& password);
    void setSecurityLevel(SnmpV3SecurityLevel level);
    void setAuthProtocol(SnmpV3AuthProtocol protocol);
    void setPrivProtocol(SnmpV3PrivProtocol protocol);
    void setOID(const QString& oid);
    void setOIDs(const QStringList& oids);
    void setTimeout(int ms);
    int timeout() const { return m_timeout; }
    void setRetries(int n);
    int retries() const { return m_retries; }
    void setLocalBindAddress(const QString& address);
    QString localBindAddress() const { return m_localBindAddress; }
    // Pauses before a repeated discovery and a repeated request (100 and 200 ms).
    void setRetryPauses(int discoverMs, int requestMs);

    bool work();

    QStringList getResults() const;
    QString getResult(int i) const;
    QString lastError() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; }

    static QString normalizeIPv6Address(const QString& address);
    static int classifySocketError(QAbstractSocket::SocketError error);

    // BER pieces and keys (see snmpv3_codec.h).
    static int writeASN1Length(unsigned char* out, int length);
    static int asn1LengthSize(int length);
    static int encodeOID(const QString& oid, unsigned char* out);
    static void passwordToKeyMD(const unsigned char* password, int length, unsigned char* key);
    static void passwordToKeyMD_SHA256(const unsigned char* password, int length, unsigned char* key);
    static void localizeKey(const unsigned char* key, int keyLength, const unsigned char* engineId,
                            int engineIdLength, unsigned char* out);
    static void localizeKeySHA256(const unsigned char* key, int keyLength,
                                  const unsigned char* engineId, int engineIdLength,
                                  unsigned char* out);
    static void calculateAuthKey(const QString& password, const QByteArray& engineId, unsigned char* out);
    static void calculatePrivKey(const QString& password, const QByteArray& engineId, unsigned char* out);
    static void calculateAuthKeySHA256(const QString& password, const QByteArray& engineId,
                                       unsigned char* out);
    static void calculatePrivKeySHA256(const QString& password, const QByteArray& engineId,
                                       unsigned char* out);
    static void hmacSha1(const unsigned char* key, const unsigned char* data, int length, unsigned char* out);
    static void hmacSha256(const unsigned char* key, const unsigned char* data, int length,
                           unsigned char* out);
    static void generateAesIV(unsigned char* iv, unsigned int boots, unsigned int time,
                              const unsigned char* salt);

    int aesEncrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                   int length, unsigned char* out, int* outLength);
    int aesDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* in,
                   int length, unsigned char* out, int* outLength);

    // Builders write into out (capacity bytes) and return the length, 0 on failure.
    int buildDiscoverPacket(unsigned char* out, int capacity = kRequestBufferSize);
    int buildV3NoAuthPacket(unsigned char* out, int capacity = kRequestBufferSize);
    int buildV3AuthOnlyPacket(unsigned char* out, int capacity = kRequestBufferSize);
    int buildV3Packet(unsigned char* out, int capacity = kRequestBufferSize);
    int parseDiscoverResponse(const QByteArray& reply);
    bool parseV3Response(const QByteArray& reply);

    // What discovery learnt (for tests and diagnostics).
    QByteArray engineId() const { return m_engineId; }
    unsigned int engineBoots() const { return m_engineBoots; }
    unsigned int engineTime() const { return m_engineTime; }

private:
    bool sendDiscover();
    bool udpSendReceive(const QByteArray& request, QByteArray& reply, int timeoutMs);
    QList<QHostAddress> findLocalAddressesForTarget(const QHostAddress& target);
    bool createBoundSocket(const QHostAddress& local, const QHostAddress& target, QUdpSocket** socket);
    void watchErrors(QUdpSocket* socket);
    // Waits for a datagram from the agent that answers request msgId; others are dropped.
    bool receiveReply(QUdpSocket* socket, const QHostAddress& target, int msgId, int waitMs,
                      QByteArray& reply);
    int buildGetPacket(int level, unsigned char* out, int capacity);
    void deriveKeys();

    QString m_host;
    quint16 m_port = 161;
    QString m_user;
    QString m_authPassword;
    QString m_privPassword;
    SnmpV3SecurityLevel m_securityLevel = SNMPV3_NOAUTH_NOPRIV;
    SnmpV3AuthProtocol m_authProtocol = SNMPV3_AUTH_SHA1;
    SnmpV3PrivProtocol m_privProtocol = SNMPV3_PRIV_AES128;
    QStringList m_oids;
    QStringList m_results;
    QString m_lastError;
    int m_lastErrorCode = 0;
    int m_timeout = 1000;
    int m_retries = 2;
    QMutex m_mutex;
    QString m_localBindAddress;
    QByteArray m_engineId;
    unsigned int m_engineBoots = 0;
    unsigned int m_engineTime = 0;
    unsigned char m_authKey[32] = {};
    unsigned char m_privKey[16] = {};

    int m_discoverPauseMs = 100;
    int m_requestPauseMs = 200;
    int m_lastMsgId = -1;  // msgID of the message last built
};
