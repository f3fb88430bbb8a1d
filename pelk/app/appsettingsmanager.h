#pragma once
// Application settings store and the per-printer SNMP credential store.
// Text fields are stored AES-256-CBC enciphered; the map in memory is the
// fast path for the SNMP client, which reads it from any thread.
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSettings;

struct SnmpV3Config {
    int snmpVersion = 0;  // 0: v1/v2c with a community, 1: SNMPv3
    QString communityName;
    QString userName;
    QString authPassword;
    QString privPassword;
    int securityLevel = 0;  // 0 noAuthNoPriv, 1 authNoPriv, 3 authPriv
};

class AppSettingsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError)
public:
    static AppSettingsManager* instance();
    ~AppSettingsManager() override;

    QString lastError() const;

    Q_INVOKABLE QVariantMap snmpConfigForPrinter(const QString& ip);
    Q_INVOKABLE void updateSnmpConfigForPrinter(const QString& ip, int snmpVersion, const QString& communityName,
                                                int securityLevel, const QString& userName,
                                                const QString& authPassword, const QString& privPassword);
    Q_INVOKABLE bool useSnmpV3ForPrinter(const QString& ip);
    Q_INVOKABLE QString communityNameForPrinter(const QString& ip);
    Q_INVOKABLE void removeSnmpConfigForPrinter(const QString& ip);
    Q_INVOKABLE void removeSnmpConfigByIP(const QString& ip);
    Q_INVOKABLE QStringList cleanupOrphanedConfigs(const QStringList& activePrinterIPs);
    Q_INVOKABLE QStringList snmpConfiguredPrinters();
    Q_INVOKABLE bool ensureDefaultSnmpConfig(const QString& ip);
    Q_INVOKABLE void loadAllConfigsFromDisk();

    // Reads / writes one printer's group; no lock of their own. The write is
    // false when the store failed or a field could not be enciphered (see lastError).
    SnmpV3Config loadSnmpConfigFromRegistry(const QString& key);
    bool saveSnmpConfigToRegistry(const QString& key, const SnmpV3Config& config);

    static QString encryptSnmpString(const QString& plain);
    static QString decryptSnmpString(const QString& stored);

    // The one key of a printer's SNMP settings (snmpKeyFor); text that gives no key
    // stays as it is, with "%25" read as "%".
    static QString normalizeSnmpKey(const QString& ip);
    // The key of a queue: the address literal in its device URI (or the text itself)
    // in canonical form (IPv4 in strict decimal, IPv6 compressed in lower case with its
    // zone); without one, the canonical form of the resolved connectTo; else "".
    static QString snmpKeyFor(const QString& deviceUriOrAddress, const QString& connectTo = QString());
    // The canonical text of an address literal, or "" when the text holds none.
    static QString canonicalAddress(const QString& text);
    Q_INVOKABLE QString snmpKey(const QString& deviceUri, const QString& connectTo = QString()) {
        return snmpKeyFor(deviceUri, connectTo);
    }

    // The local key text behind the cipher key; its default comes from the build
    // (PELK_SNMP_STORAGE_KEY_TEXT). Values stored under one text read back only with it.
    static QString storageKeyText();
    static void setStorageKeyText(const QString& text);
    // SHA-256 of the key text: the AES-256 key.
    static QByteArray snmpStorageKey();

    // The application's settings store, created owner-only (0600) before it is written.
    static QSettings* openSettingsStore(QObject* parent = nullptr);
    static void ensurePrivateSettingsFile();

    // Forgets the in-memory map (tests simulate a restart with it).
    void clearCacheForTest();
    // Source of the initialisation vectors (RAND_bytes by default); tests make it fail.
    using RandomSource = int (*)(unsigned char* buf, int num);
    static void setRandomSourceForTest(RandomSource source);

signals:
    void snmpConfigsCleaned(const QStringList& removedIPs);

private:
    explicit AppSettingsManager(QObject* parent = nullptr);
    static QVariantMap toVariantMap(const SnmpV3Config& c);
    static SnmpV3Config defaultConfig();

    static QSharedPointer<AppSettingsManager> m_instance;
    static QMap<QString, SnmpV3Config> g_snmpConfigs;
    static QReadWriteLock g_snmpConfigsLock;

    QString m_lastError;
};
