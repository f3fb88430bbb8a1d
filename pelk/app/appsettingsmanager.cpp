/*
 * Keeps the SNMP settings of each printer in a process-wide map and in a per-user QSettings store,
 * where the text fields are held AES-enciphered. The public calls first reduce an address or URI
 * to one key with normalizeSnmpKey, then look in the map under g_snmpConfigsLock, and readers fall
 * back to the store when the map has no entry. Updates and removals hold the write lock across
 * both the map and the store, so the two change together. loadAllConfigsFromDisk fills the map in
 * one go, but single lookups work without it.
 */
#include "appsettingsmanager.h"


#include "logtofile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>
#include <QSettings>
#include <QThread>
#include <QWriteLocker>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#ifndef PELK_SNMP_STORAGE_KEY_TEXT
// A build can define its own text. The cipher key is derived from it, so values stored by a build
// with a different text will not decipher.
#define PELK_SNMP_STORAGE_KEY_TEXT "TpaLVU_ESDR_YlgyxwWcfzpqMrz_m5012"
#endif

QSharedPointer<AppSettingsManager> AppSettingsManager::m_instance;
// Keyed by the result of normalizeSnmpKey; a lookup with a raw URI would miss its entry.
QMap<QString, SnmpV3Config> AppSettingsManager::g_snmpConfigs;
// This lock is not recursive. loadSnmpConfigFromRegistry and saveSnmpConfigToRegistry do not take
// it themselves, because most of their callers already hold it.
QReadWriteLock AppSettingsManager::g_snmpConfigsLock;

namespace {

const char kIdentity[] = "NewPELK";
const char kGroup[] = "SNMPv3";
// Marks a value written by encipher. It stands before the IV, inside the base64 text, and
// decryptSnmpString rejects anything without it.
const QByteArray kMagic = QByteArrayLiteral("ENC:");
// The AES block size in bytes, which is also the length of the IV and the unit of the padding.
constexpr int kBlock = 16;

// Where one printer's settings live in the store.
QString printerGroup(const QString& key) { return QStringLiteral("%1/%2").arg(QLatin1String(kGroup), key); }

// Guards g_keyText, which may be replaced while another thread is deriving the cipher key from it.
QMutex g_keyMutex;
QString g_keyText = QStringLiteral(PELK_SNMP_STORAGE_KEY_TEXT);

// Guards m_lastError. It is separate from the map lock, so lastError does not wait for a store
// access in progress.
QMutex g_errorMutex;

// Follows the RAND_bytes convention that 1 means success. It is atomic so that a test can swap it
// without a lock.
std::atomic<AppSettingsManager::RandomSource> g_randomSource{&RAND_bytes};

using EvpCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Enciphers a non-empty text; false (after a critical log line) when it cannot.
bool encipher(const QString& plain, QString* out) {
    QByteArray data = plain.toUtf8();
    // The padding is 1 to 16 bytes, each holding the padding length: 5 bytes of text get eleven
    // bytes of value 11, and a full 16 bytes get another block of value 16. The last byte
    // therefore tells decryptSnmpString how much to remove.
    const int pad = kBlock - data.size() % kBlock;
    data.append(QByteArray(pad, char(pad)));

    // A fresh IV for each value makes equal texts come out differently in the store, so stored
    // strings cannot be compared to see whether a setting has changed.
    unsigned char iv[kBlock];
    if (g_randomSource.load()(iv, kBlock) != 1) {
        qCCritical(snmpConfigLog, "SNMP 配置加密失败：无法生成随机 IV");
        return false;
    }
    EvpCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) {
        qCCritical(snmpConfigLog, "SNMP 配置加密失败：OpenSSL 上下文创建失败");
        return false;
    }
    const QByteArray key = AppSettingsManager::snmpStorageKey();
    // One block more than the input leaves OpenSSL room for its output; the surplus is cut off
    // once n1 and n2 are known.
    QByteArray cipher(data.size() + kBlock, '\0');
    int n1 = 0, n2 = 0;
    // The cipher reads 32 key bytes, exactly the length of the SHA-256 digest. OpenSSL's own
    // padding is off because the data is already padded to whole blocks.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &n1,
                          reinterpret_cast<const unsigned char*>(data.constData()), data.size()) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + n1, &n2) != 1) {
        qCCritical(snmpConfigLog, "SNMP 配置加密失败：加密运算失败");
        return false;
    }
    // The stored form is base64 over the marker, the IV and the ciphertext. A text of 5 bytes
    // gives 4 + 16 + 16 = 36 bytes, or 48 characters.
    cipher.resize(n1 + n2);
    *out = QString::fromLatin1((kMagic + QByteArray(reinterpret_cast<const char*>(iv), kBlock) + cipher).toBase64());
    return true;
}

// Works on an open descriptor so that the file examined is the very file changed, even if the path
// is replaced in between. Symbolic links are not followed, and failures are silent because the
// mode is a best effort.
void chmodOwnerOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Changes the mode only of a regular file owned by this user that grants group or others
    // something: 0644 & 077 is 044, so it becomes 0600, while 0600 is left alone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077))
        ::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace

AppSettingsManager::AppSettingsManager(QObject* parent) : QObject(parent) {}
AppSettingsManager::~AppSettingsManager() = default;

// The mutex covers both the creation and the move to another thread, so no caller gets an instance
// that is still being moved.
AppSettingsManager* AppSettingsManager::instance() {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!m_instance) {
        m_instance.reset(new AppSettingsManager);
        // The first caller may be an SNMP request on a worker thread; the pages
        // and queued signals need the store in the application's thread.
        QCoreApplication* app = QCoreApplication::instance();
        // An object can only be pushed away from the thread it lives in. That is the current
        // thread here, as the object has just been created.
        if (app && m_instance->thread() != app->thread()) m_instance->moveToThread(app->thread());
    }
    return m_instance.data();
}

// Describes the most recent save; a successful save resets it to empty.
QString AppSettingsManager::lastError() const {
    QMutexLocker lock(&g_errorMutex);
    return m_lastError;
}

QString AppSettingsManager::storageKeyText() {
    QMutexLocker lock(&g_keyMutex);
    return g_keyText;
}

// Nothing is enciphered anew here. Values stored under the previous text stay as they are and will
// normally read as empty from now on.
void AppSettingsManager::setStorageKeyText(const QString& text) {
    QMutexLocker lock(&g_keyMutex);
    g_keyText = text;
}

// Hashing turns a text of any length into the 32 bytes AES-256 needs. It is computed on every
// call, so a new key text takes effect at once.
QByteArray AppSettingsManager::snmpStorageKey() {
    return QCryptographicHash::hash(storageKeyText().toUtf8(), QCryptographicHash::Sha256);
}

// Reduces a URI or bare address to one spelling per address, dropping scheme, port, path and
// query. Anything that is not an IP address, host names included, gives an empty string.
QString AppSettingsManager::canonicalAddress(const QString& text) {
    QString rest = text.trimmed();
    const int scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0) rest = rest.mid(scheme + 3);
    QString host;
    // In the bracketed form the host ends at the bracket, so a port after it is dropped; without a
    // closing bracket there is no usable address.
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return QString();
        host = rest.mid(1, close - 1);
    } else if (rest.count(QLatin1Char(':')) > 1) {
        // a bare IPv6 literal: everything up to a path or query
        host = rest.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0);
    } else {
        // The host ends at whichever of the three delimiters comes first, or at the end of the
        // text when there is none.
        int end = rest.size();
        for (QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('?')}) {
            const int i = rest.indexOf(c);
            if (i >= 0 && i < end) end = i;
        }
        host = rest.left(end);
    }
    // In a URI the percent sign before an IPv6 zone is written "%25"; undoing that gives both
    // spellings the same key.
    host.replace(QStringLiteral("%25"), QStringLiteral("%"));
    if (host.isEmpty()) return QString();

    // IPv4 in strict decimal: four parts of 1 to 3 digits, each at most 255; leading
    // zeros are decimal, never octal.
    const QStringList parts = host.split(QLatin1Char('.'));
    // A host made only of digits and dots is committed to the IPv4 branch: if it is malformed
    // there, the result is empty and no other reading is tried.
    bool allDigits = !host.contains(QLatin1Char(':'));
    for (const QString& p : parts)
        for (QChar c : p)
            if (!c.isDigit()) allDigits = false;
    if (allDigits) {
        if (parts.size() != 4) return QString();
        QStringList out;
        for (const QString& p : parts) {
            if (p.isEmpty() || p.size() > 3) return QString();
            const int v = p.toInt();
            if (v > 255) return QString();
            out << QString::number(v);
        }
        return out.join(QLatin1Char('.'));
    }
    if (!host.contains(QLatin1Char(':'))) return QString();
    // Parsing and printing again folds the different spellings of one IPv6 address, such as
    // shortened zeros or capitals, into a single key.
    const QHostAddress addr(host);
    if (addr.protocol() != QAbstractSocket::IPv6Protocol) return QString();
    return addr.toString().toLower();
}

// The printer's own address wins over connectTo. A "usb:" URI gives an empty key at once, without
// considering connectTo.
QString AppSettingsManager::snmpKeyFor(const QString& deviceUriOrAddress, const QString& connectTo) {
    if (deviceUriOrAddress.startsWith(QLatin1String("usb:"))) return QString();
    const QString own = canonicalAddress(deviceUriOrAddress);
    if (!own.isEmpty()) return own;
    return canonicalAddress(connectTo);
}

// Unlike snmpKeyFor, this falls back to the text itself, so a host name or USB URI still gets a
// key of its own. The key is empty only when the input is.
QString AppSettingsManager::normalizeSnmpKey(const QString& ip) {
    const QString key = snmpKeyFor(ip);
    if (!key.isEmpty()) return key;
    QString plain = ip;
    plain.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return plain;
}

void AppSettingsManager::ensurePrivateSettingsFile() {
    // Built only to learn which path Qt uses for these names.
    QSettings probe(QSettings::NativeFormat, QSettings::UserScope, kIdentity, kIdentity);
    const QString path = probe.fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // Created 0600 before Qt first writes it; Qt keeps the mode of an existing file.
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // The mode given to open applies only to a newly created file, so one that already existed is
    // tightened here.
    chmodOwnerOnly(path);
}

// The store accesses in this class go through here, so the file has its mode before Qt writes to
// it. Without a parent, the caller must delete the returned object.
QSettings* AppSettingsManager::openSettingsStore(QObject* parent) {
    ensurePrivateSettingsFile();
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, kIdentity, kIdentity, parent);
}

// Empty text and a failed encipherment both return an empty string. saveSnmpConfigToRegistry has
// to tell them apart and so calls encipher directly.
QString AppSettingsManager::encryptSnmpString(const QString& plain) {
    if (plain.isEmpty()) return QString();
    QString out;
    if (!encipher(plain, &out)) return QString();
    return out;
}

// Undoes encipher. Every failure is logged and returned as empty, which a caller cannot tell from
// a field that was stored empty.
QString AppSettingsManager::decryptSnmpString(const QString& stored) {
    if (stored.isEmpty()) return QString();
    QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    if (raw.isEmpty() || !raw.startsWith(kMagic)) {
        qCWarning(snmpConfigLog, "SNMP 配置解密失败：数据格式非法");
        return QString();
    }
    raw.remove(0, kMagic.size());
    // After the marker there must be the 16-byte IV and at least some ciphertext, since even the
    // shortest text fills one block.
    if (raw.size() <= kBlock) {
        qCWarning(snmpConfigLog, "SNMP 配置解密失败：密文长度不足");
        return QString();
    }
    EvpCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) {
        qCCritical(snmpConfigLog, "SNMP 配置解密失败：OpenSSL 上下文创建失败");
        return QString();
    }
    const QByteArray key = snmpStorageKey();
    const auto* iv = reinterpret_cast<const unsigned char*>(raw.constData());
    const auto* in = iv + kBlock;
    const int inLen = raw.size() - kBlock;
    QByteArray plain(inLen + kBlock, '\0');
    int n1 = 0, n2 = 0;
    // The padding is checked by hand below, so OpenSSL's is off. EVP_DecryptFinal_ex then still
    // fails if the ciphertext is not a multiple of 16 bytes, which catches a truncated value.
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()), iv) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n1, in, inLen) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + n1, &n2) == 1;
    if (ok) {
        plain.resize(n1 + n2);
        // A wrong key or damaged data almost never leaves a valid padding:
        // such a value is missing, not a credential made of garbage.
        const int n = plain.isEmpty() ? 0 : static_cast<unsigned char>(plain.back());
        ok = n >= 1 && n <= kBlock && n <= plain.size();
        // Each of the last n bytes must equal n: a final byte of 11 needs eleven such bytes.
        // Testing ok first keeps the loop from indexing before the start when n exceeds the size.
        for (int i = plain.size() - n; ok && i < plain.size(); ++i) ok = static_cast<unsigned char>(plain[i]) == n;
        if (ok) plain.chop(n);
    }
    if (!ok) {
        qCWarning(snmpConfigLog, "SNMP 配置解密失败：可能密钥不匹配或数据损坏");
        return QString();
    }
    return QString::fromUtf8(plain);
}

SnmpV3Config AppSettingsManager::defaultConfig() {
    SnmpV3Config c;
    c.communityName = QStringLiteral("public");
    return c;
}

// The map carries the passwords deciphered, whereas the log lines in this class print no more than
// the user name.
QVariantMap AppSettingsManager::toVariantMap(const SnmpV3Config& c) {
    QVariantMap m;
    m.insert(QStringLiteral("snmpVersion"), c.snmpVersion);
    m.insert(QStringLiteral("communityName"), c.communityName);
    m.insert(QStringLiteral("securityLevel"), c.securityLevel);
    m.insert(QStringLiteral("userName"), c.userName);
    m.insert(QStringLiteral("authPassword"), c.authPassword);
    m.insert(QStringLiteral("privPassword"), c.privPassword);
    return m;
}

// The key must already be normalized. A printer without a stored group is not an error: it yields
// version 0, level 0 and empty texts.
SnmpV3Config AppSettingsManager::loadSnmpConfigFromRegistry(const QString& key) {
    std::unique_ptr<QSettings> s(openSettingsStore());
    s->beginGroup(printerGroup(key));
    SnmpV3Config c;
    c.snmpVersion = s->value(QStringLiteral("snmpVersion"), 0).toInt();
    c.securityLevel = s->value(QStringLiteral("securityLevel"), 0).toInt();
    // A printer without a stored community reads as empty (callers fall back to
    // "public") without a failed decipherment in the log on every status reading.
    c.communityName = s->contains(QStringLiteral("communityName"))
                          ? decryptSnmpString(s->value(QStringLiteral("communityName")).toString())
                          : QString();
    c.userName = decryptSnmpString(s->value(QStringLiteral("userName"), QString()).toString());
    c.authPassword = decryptSnmpString(s->value(QStringLiteral("authPassword"), QString()).toString());
    c.privPassword = decryptSnmpString(s->value(QStringLiteral("privPassword"), QString()).toString());
    s->endGroup();
    return c;
}

// Fields are written one by one, so when one cannot be enciphered the others are still stored and
// the call returns false. The caller must hold the write lock, as the cache and the store have to
// agree.
bool AppSettingsManager::saveSnmpConfigToRegistry(const QString& key, const SnmpV3Config& c) {
    std::unique_ptr<QSettings> s(openSettingsStore());
    s->beginGroup(printerGroup(key));
    QStringList failed;
    // A field that cannot be enciphered keeps its stored value instead of being blanked.
    auto putText = [&](const char* name, const QString& plain) {
        // An empty field is stored as empty, so clearing a password in the settings also removes
        // the old one from the store.
        if (plain.isEmpty()) {
            s->setValue(QLatin1String(name), QString());
            return;
        }
        QString enc;
        if (encipher(plain, &enc))
            s->setValue(QLatin1String(name), enc);
        else
            failed << QLatin1String(name);
    };
    s->setValue(QStringLiteral("snmpVersion"), c.snmpVersion);
    putText("communityName", c.communityName);
    s->setValue(QStringLiteral("securityLevel"), c.securityLevel);
    putText("userName", c.userName);
    putText("authPassword", c.authPassword);
    putText("privPassword", c.privPassword);
    s->endGroup();
    // The values reach the file here, and status reports a write error only after that. The file
    // mode is checked again once the write is done.
    s->sync();
    chmodOwnerOnly(s->fileName());

    QString error;
    if (s->status() != QSettings::NoError)
        error = QStringLiteral("Failed to save SNMP config for %1: registry error").arg(key);
    else if (!failed.isEmpty())
        error = QStringLiteral("Failed to save SNMP config for %1: could not encipher %2; stored values kept")
                    .arg(key, failed.join(QStringLiteral(", ")));
    if (!error.isEmpty()) qCCritical(snmpConfigLog, "%s", qUtf8Printable(error));
    // Assigned on success too, so an old message does not outlive a later good save.
    QMutexLocker lock(&g_errorMutex);
    m_lastError = error;
    return error.isEmpty();
}

QVariantMap AppSettingsManager::snmpConfigForPrinter(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    // Held across the store read as well, so an update cannot slip in between the two lookups.
    // What the store returns is not cached, because inserting would need the write lock.
    QReadLocker lock(&g_snmpConfigsLock);
    auto it = g_snmpConfigs.constFind(key);
    if (it != g_snmpConfigs.constEnd()) return toVariantMap(*it);
    return toVariantMap(loadSnmpConfigFromRegistry(key));
}

void AppSettingsManager::updateSnmpConfigForPrinter(const QString& ip, int snmpVersion, const QString& communityName,
                                                    int securityLevel, const QString& userName,
                                                    const QString& authPassword, const QString& privPassword) {
    const QString key = normalizeSnmpKey(ip);
    SnmpV3Config c;
    c.snmpVersion = snmpVersion;
    c.communityName = communityName.isEmpty() ? QStringLiteral("public") : communityName;
    c.securityLevel = securityLevel;
    c.userName = userName;
    c.authPassword = authPassword;
    c.privPassword = privPassword;
    QWriteLocker lock(&g_snmpConfigsLock);
    // The cache changes before the store is written, so the new settings apply in this process
    // even if the save fails.
    g_snmpConfigs.insert(key, c);
    // A failed write has logged its cause; it is never reported as a success.
    if (!saveSnmpConfigToRegistry(key, c)) return;
    qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("更新打印机 SNMP 配置成功: %1 snmpVersion: %2 securityLevel: %3 userName: %4")
                                                   .arg(key).arg(snmpVersion).arg(securityLevel).arg(userName)));
}

bool AppSettingsManager::useSnmpV3ForPrinter(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    QReadLocker lock(&g_snmpConfigsLock);
    auto it = g_snmpConfigs.constFind(key);
    const SnmpV3Config c = it != g_snmpConfigs.constEnd() ? *it : loadSnmpConfigFromRegistry(key);
    // snmpVersion is a code, not a protocol number: 1 selects v3, and any other value, including
    // the 0 of a printer without stored settings, does not.
    return c.snmpVersion == 1;
}

QString AppSettingsManager::communityNameForPrinter(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    QReadLocker lock(&g_snmpConfigsLock);
    auto it = g_snmpConfigs.constFind(key);
    const SnmpV3Config c = it != g_snmpConfigs.constEnd() ? *it : loadSnmpConfigFromRegistry(key);
    return c.communityName.isEmpty() ? QStringLiteral("public") : c.communityName;
}

// Clears the store even when the printer is not cached, unlike removeSnmpConfigByIP, which does
// nothing unless the map holds the key.
void AppSettingsManager::removeSnmpConfigForPrinter(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    QWriteLocker lock(&g_snmpConfigsLock);
    g_snmpConfigs.remove(key);
    std::unique_ptr<QSettings> s(openSettingsStore());
    s->remove(printerGroup(key));
    s->sync();
    qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("移除打印机 SNMP 配置: %1").arg(key)));
}

void AppSettingsManager::removeSnmpConfigByIP(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    if (key.isEmpty()) return;
    QWriteLocker lock(&g_snmpConfigsLock);
    if (!g_snmpConfigs.contains(key)) return;
    g_snmpConfigs.remove(key);
    std::unique_ptr<QSettings> s(openSettingsStore());
    s->remove(printerGroup(key));
    s->sync();
    qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("按 IP 移除 SNMP 配置: %1").arg(key)));
}

// Only cached printers are examined, so entries that exist just in the store stay. An empty list
// of active printers removes every cached one.
QStringList AppSettingsManager::cleanupOrphanedConfigs(const QStringList& activePrinterIPs) {
    QStringList removed;
    {
        QWriteLocker lock(&g_snmpConfigsLock);
        const QStringList keys = g_snmpConfigs.keys();
        QStringList active;
        // The active addresses go through the same normalization as the map keys; otherwise a
        // printer listed by its URI would look orphaned.
        for (const QString& ip : activePrinterIPs) active << normalizeSnmpKey(ip);
        std::unique_ptr<QSettings> s;
        for (const QString& key : keys) {
            if (active.contains(key)) continue;
            // Opened at the first orphan, so a pass that finds none does not touch the settings
            // file.
            if (!s) s.reset(openSettingsStore());
            g_snmpConfigs.remove(key);
            s->remove(printerGroup(key));
            removed << key;
            qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("清理孤儿 SNMP 配置: %1").arg(key)));
        }
        if (!removed.isEmpty()) {
            s->sync();
            qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("孤儿配置清理完成，共清理%1条").arg(removed.size())));
        }
    }
    // Emitted after the write lock is released, since a directly connected slot that asks for a
    // printer's settings would otherwise deadlock.
    if (!removed.isEmpty()) emit snmpConfigsCleaned(removed);
    return removed;
}

QStringList AppSettingsManager::snmpConfiguredPrinters() {
    QReadLocker lock(&g_snmpConfigsLock);
    return g_snmpConfigs.keys();
}

// Returns true only when this call created the default entry. Settings already in the map, or
// found in the store and loaded from there, give false.
bool AppSettingsManager::ensureDefaultSnmpConfig(const QString& ip) {
    const QString key = normalizeSnmpKey(ip);
    if (key.isEmpty()) return false;
    {
        QReadLocker lock(&g_snmpConfigsLock);
        if (g_snmpConfigs.contains(key)) return false;
    }
    QStringList stored;
    {
        std::unique_ptr<QSettings> s(openSettingsStore());
        s->beginGroup(QLatin1String(kGroup));
        stored = s->childGroups();
    }
    if (stored.contains(key)) {
        const SnmpV3Config c = loadSnmpConfigFromRegistry(key);
        QWriteLocker lock(&g_snmpConfigsLock);
        // The store was read without the lock, so an entry that has appeared in the map meanwhile
        // is newer and is kept.
        if (!g_snmpConfigs.contains(key)) g_snmpConfigs.insert(key, c);
        qCDebug(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("SNMP 配置已存在于注册表，加载到内存: %1").arg(key)));
        return false;
    }
    {
        // Someone may have stored settings for this printer since the check above:
        // look again under the write lock so their values are never overwritten.
        QWriteLocker lock(&g_snmpConfigsLock);
        if (g_snmpConfigs.contains(key)) return false;
        const SnmpV3Config c = defaultConfig();
        g_snmpConfigs.insert(key, c);
        saveSnmpConfigToRegistry(key, c);
    }
    qCInfo(snmpConfigLog, "%s",
           qUtf8Printable(QStringLiteral("为新打印机创建默认 SNMP 配置: %1 v1/v2c, communityName=public, v3字段为空").arg(key)));
    return true;
}

void AppSettingsManager::loadAllConfigsFromDisk() {
    qCInfo(snmpConfigLog, "开始从注册表加载 SNMP 配置...");
    int count = 0;
    {
        QWriteLocker lock(&g_snmpConfigsLock);
        QStringList groups;
        {
            // The inner scope closes this store before the loop, where each load opens its own.
            std::unique_ptr<QSettings> s(openSettingsStore());
            s->beginGroup(QLatin1String(kGroup));
            groups = s->childGroups();
        }
        for (const QString& g : groups) {
            const SnmpV3Config c = loadSnmpConfigFromRegistry(g);
            // An entry with version 1 but no readable user name is left out of the map. A lookup
            // for that printer still falls back to the store.
            if (!c.userName.isEmpty() || c.snmpVersion == 0) g_snmpConfigs.insert(normalizeSnmpKey(g), c);
        }
        count = g_snmpConfigs.size();
    }
    qCInfo(snmpConfigLog, "%s", qUtf8Printable(QStringLiteral("SNMP 配置加载完成，共%1台打印机").arg(count)));
}

// Passing null restores RAND_bytes.
void AppSettingsManager::setRandomSourceForTest(RandomSource source) {
    g_randomSource.store(source ? source : &RAND_bytes);
}

// Leaves the store untouched, so the next lookup has to read back what was really saved.
void AppSettingsManager::clearCacheForTest() {
    QWriteLocker lock(&g_snmpConfigsLock);
    g_snmpConfigs.clear();
}
