// The SNMP credential store: its stored form against the openssl tool, the
// settings file's mode, damaged values, and the map/store bookkeeping.
#include "app/appsettingsmanager.h"
#include "app/logtofile.h"
#include "run_command.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Drives the SNMP settings store through its public calls and also reads and writes the same
// settings directly, so that cached records, stored records and ciphertext can be checked apart.
// The openssl tool works with the key the store reports and serves as an independent check of the
// stored form. The fixture empties cache and settings before each test, and afterwards puts back
// the random source and key text, which would otherwise carry over into later tests. The key tests
// at the end need no stored records; they check how different texts for one address become one
// record key.
QMutex g_logMutex;
QStringList g_log;

// The number in front is the QtMsgType, so searches look for a fragment rather than the whole
// line. The message is filled in last, so a "%1" inside it is not taken for a placeholder.
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    QMutexLocker lock(&g_logMutex);
    g_log << QStringLiteral("%1:%2").arg(int(type)).arg(msg);
}

std::string hex(const QByteArray& b) { return b.toHex().toStdString(); }

std::string storageKeyHex() { return hex(AppSettingsManager::snmpStorageKey()); }

// openssl enc over raw bytes; extra arguments such as "-d" or "-nopad".
QByteArray opensslEnc(const QByteArray& input, const QByteArray& iv, std::vector<std::string> extra,
                      const std::string& keyHex = storageKeyHex()) {
    // With -K and -iv openssl uses the key and vector as given, with no pass phrase step and no
    // salt header, so the output is bare ciphertext. The default key is worked out at each call
    // and follows the key text set at that time.
    std::vector<std::string> argv = {"openssl", "enc", "-aes-256-cbc", "-K", keyHex, "-iv", hex(iv)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    CommandOptions o;
    o.input = input.toStdString();
    const CommandResult r = run_command(argv, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return QByteArray::fromStdString(r.out);
}

// The mark, vector and ciphertext are joined as raw bytes and encoded together, so "ENC:" shows
// only after Base64 decoding.
QString storedForm(const QByteArray& iv, const QByteArray& cipher) {
    return QString::fromLatin1((QByteArrayLiteral("ENC:") + iv + cipher).toBase64());
}

class SnmpStore : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = AppSettingsManager::instance();
        // The store is one object for the whole process, so cache and settings both have to be
        // emptied: a record left in either would show up in the next test.
        store_->clearCacheForTest();
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        s->clear();
        s->sync();
        g_log.clear();
        // Installed last, so messages from the set-up itself are not recorded.
        qInstallMessageHandler(collect);
    }
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        // Also covers a test that stops before its own reset; a failing source left in place would
        // break encryption in the tests that follow.
        AppSettingsManager::setRandomSourceForTest(nullptr);
        // One test changes the key text, and the openssl test expects the hash of exactly this
        // one.
        AppSettingsManager::setStorageKeyText(QStringLiteral("TpaLVU_ESDR_YlgyxwWcfzpqMrz_m5012"));
    }
    // Goes past the cache and returns the text as stored, still enciphered for secrets. A missing
    // entry gives an empty string. The group is named SNMPv3 for records of either version.
    static QString rawStored(const QString& key, const QString& entry) {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        return s->value(QStringLiteral("SNMPv3/%1/%2").arg(key, entry)).toString();
    }
    // Writes the value as it is, so a secret must already be in the form that storedForm gives.
    // The store's cache does not learn of it until the test makes the store read.
    static void putRaw(const QString& key, const QString& entry, const QVariant& value) {
        std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
        s->setValue(QStringLiteral("SNMPv3/%1/%2").arg(key, entry), value);
        s->sync();
    }
    // Counts messages that hold the text, not how often it occurs within one.
    static int logCount(const QString& text) {
        QMutexLocker lock(&g_logMutex);
        int n = 0;
        for (const QString& l : g_log) n += l.contains(text) ? 1 : 0;
        return n;
    }
    AppSettingsManager* store_ = nullptr;
};

}  // namespace

TEST_F(SnmpStore, AStoredPassPhraseDecryptsWithOpensslFromTheKeysSha256) {
    // The "ü" takes two bytes in UTF-8, so the comparison also covers the text encoding.
    const QString secret = QStringLiteral("auth-Pass phrase ü 42");
    store_->updateSnmpConfigForPrinter(QStringLiteral("192.0.2.7"), 1, QString(), 3, QStringLiteral("admin"), secret,
                                       QStringLiteral("priv-secret"));
    const QByteArray raw = QByteArray::fromBase64(rawStored(QStringLiteral("192.0.2.7"), QStringLiteral("authPassword")).toLatin1());
    ASSERT_TRUE(raw.startsWith("ENC:"));
    // Bytes 0 to 3 are the mark, 4 to 19 the vector, and the ciphertext starts at 20.
    const QByteArray iv = raw.mid(4, 16);
    const QByteArray cipher = raw.mid(20);
    EXPECT_EQ(AppSettingsManager::snmpStorageKey(),
              QCryptographicHash::hash("TpaLVU_ESDR_YlgyxwWcfzpqMrz_m5012", QCryptographicHash::Sha256));
    EXPECT_EQ(QString::fromUtf8(opensslEnc(cipher, iv, {"-d"})), secret);
    // Nothing secret is written to the log.
    QMutexLocker lock(&g_logMutex);
    for (const QString& l : g_log) {
        EXPECT_FALSE(l.contains(secret)) << l.toStdString();
        EXPECT_FALSE(l.contains(QLatin1String("priv-secret"))) << l.toStdString();
    }
}

TEST_F(SnmpStore, AValueEncipheredByOpensslLoads) {
    const QByteArray iv = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray plain = QStringLiteral("community-社区").toUtf8();
    // The version is stored as a plain number; only the community is enciphered.
    putRaw(QStringLiteral("198.51.100.9"), QStringLiteral("snmpVersion"), 0);
    putRaw(QStringLiteral("198.51.100.9"), QStringLiteral("communityName"), storedForm(iv, opensslEnc(plain, iv, {})));
    store_->loadAllConfigsFromDisk();
    EXPECT_EQ(store_->communityNameForPrinter(QStringLiteral("198.51.100.9")), QString::fromUtf8(plain));
}

TEST_F(SnmpStore, TheSettingsFileIsOwnerOnly) {
    store_->updateSnmpConfigForPrinter(QStringLiteral("192.0.2.1"), 0, QStringLiteral("c"), 0, {}, {}, {});
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(s->fileName()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SnmpStore, StoredFormHasAFreshVectorAndWholePaddingBlocks) {
    struct Case {
        QString plain;
        int rawSize;  // "ENC:" + vector + ciphertext
    };
    // Padding fills up to the next multiple of 16 and is never empty: 15 bytes get 1 and make 16,
    // 16 bytes get 16 more and make 32. The "ü" is one character but two bytes, so it gets 14.
    const Case cases[] = {
        {QStringLiteral("123456789012345"), 4 + 16 + 16},
        {QStringLiteral("1234567890123456"), 4 + 16 + 32},  // a whole extra block
        {QStringLiteral("ü"), 4 + 16 + 16},
    };
    for (const Case& c : cases) {
        const QString a = AppSettingsManager::encryptSnmpString(c.plain);
        const QString b = AppSettingsManager::encryptSnmpString(c.plain);
        EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), c.rawSize) << c.plain.toStdString();
        EXPECT_NE(a, b) << "each value has its own vector";
        EXPECT_EQ(AppSettingsManager::decryptSnmpString(a), c.plain);
    }
    // An empty text stays empty both ways, with no mark or vector, and so cannot be told from a
    // missing entry.
    EXPECT_EQ(AppSettingsManager::encryptSnmpString(QString()), QString());
    EXPECT_EQ(AppSettingsManager::decryptSnmpString(QString()), QString());
}

TEST_F(SnmpStore, ADamagedOrForeignValueReadsAsMissingWithOneWarning) {
    const QByteArray iv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");
    // 16 bytes ending in 5, but not five fives: no valid padding.
    const QByteArray badPadding = QByteArray("abcdefghijk") + QByteArray("\x01\x02\x03\x04\x05", 5);
    const std::string otherKey = hex(QCryptographicHash::hash("another key text", QCryptographicHash::Sha256));
    struct Case {
        const char* name;
        QString stored;
        const char* warning;
    };
    // Keys and vectors are fixed, so each case ends the same way in every run, including the
    // foreign key, whose padding could otherwise check by chance. The 20 bytes of "x" are one
    // block and 4 bytes over. The 40 bytes of "y" are long enough and fail only for the missing
    // mark.
    const Case cases[] = {
        {"padding that does not check", storedForm(iv, opensslEnc(badPadding, iv, {"-nopad"})), "可能密钥不匹配或数据损坏"},
        {"enciphered under another key",
         storedForm(iv, opensslEnc("a long enough community text", iv, {}, otherKey)), "可能密钥不匹配或数据损坏"},
        {"not whole blocks", storedForm(iv, QByteArray(20, 'x')), "可能密钥不匹配或数据损坏"},
        {"no ENC: mark", QString::fromLatin1(QByteArray(40, 'y').toBase64()), "数据格式非法"},
        {"no ciphertext after the vector", storedForm(iv, QByteArray()), "密文长度不足"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        EXPECT_EQ(AppSettingsManager::decryptSnmpString(c.stored), QString()) << c.name;
        EXPECT_EQ(logCount(QString::fromUtf8(c.warning)), 1) << c.name;
        // The total has to be one as well, so the same damage is not reported a second time in
        // other words.
        EXPECT_EQ(g_log.size(), 1) << c.name;
    }
}

TEST_F(SnmpStore, AFailedEncryptionKeepsTheStoredValueAndSaysSo) {
    const QString key = QStringLiteral("192.0.2.44");
    store_->updateSnmpConfigForPrinter(key, 1, QString(), 3, QStringLiteral("user"), QStringLiteral("old-auth"), {});
    const QString before = rawStored(key, QStringLiteral("authPassword"));
    // A result of 0 means failure, as with OpenSSL's RAND_bytes, so no vector can be made for the
    // new value.
    AppSettingsManager::setRandomSourceForTest([](unsigned char*, int) { return 0; });
    // The first update succeeded; its success message would spoil the count of zero below.
    g_log.clear();
    store_->updateSnmpConfigForPrinter(key, 1, QString(), 3, QStringLiteral("user"), QStringLiteral("new-auth"), {});
    AppSettingsManager::setRandomSourceForTest(nullptr);
    // Each encryption takes a new vector, so equal stored text shows that the entry was not
    // rewritten at all.
    EXPECT_EQ(rawStored(key, QStringLiteral("authPassword")), before);
    EXPECT_EQ(AppSettingsManager::decryptSnmpString(before), QStringLiteral("old-auth"));
    EXPECT_GE(logCount(QStringLiteral("无法生成随机 IV")), 1);
    EXPECT_FALSE(store_->lastError().isEmpty());
    EXPECT_FALSE(logCount(QStringLiteral("Failed to save SNMP config for 192.0.2.44")) == 0);
    EXPECT_EQ(logCount(QStringLiteral("更新打印机 SNMP 配置成功")), 0) << "a failed save is not logged as a success";
}

TEST_F(SnmpStore, DefaultsAreCreatedOnceAndSurviveARestart) {
    const QString ip = QStringLiteral("192.0.2.10");
    EXPECT_FALSE(store_->ensureDefaultSnmpConfig(QString()));
    // True means that a record was created. An empty address and an existing record both give
    // false.
    EXPECT_TRUE(store_->ensureDefaultSnmpConfig(ip));
    EXPECT_FALSE(store_->ensureDefaultSnmpConfig(ip));
    // Only the cache is emptied; the settings stay, so the load has to bring the record back.
    store_->clearCacheForTest();  // as after a restart
    store_->loadAllConfigsFromDisk();
    EXPECT_FALSE(store_->ensureDefaultSnmpConfig(ip));
    EXPECT_EQ(store_->communityNameForPrinter(ip), QStringLiteral("public"));
    EXPECT_EQ(store_->snmpConfiguredPrinters(), QStringList{ip});
}

TEST_F(SnmpStore, AVersion3RecordWithoutUserIsSkippedAtStartButFoundByEnsureDefault) {
    const QString ip = QStringLiteral("192.0.2.11");
    putRaw(ip, QStringLiteral("snmpVersion"), 1);
    // This record has a security level but no userName, which is what makes the load at start
    // leave it out.
    putRaw(ip, QStringLiteral("securityLevel"), 3);
    store_->loadAllConfigsFromDisk();
    EXPECT_TRUE(store_->snmpConfiguredPrinters().isEmpty());
    // False, because the group exists in the settings. The call takes it into the map as it is,
    // still version 3, instead of writing the version 0 default over it.
    EXPECT_FALSE(store_->ensureDefaultSnmpConfig(ip));
    EXPECT_EQ(store_->snmpConfiguredPrinters(), QStringList{ip});
    EXPECT_TRUE(store_->useSnmpV3ForPrinter(ip));
}

TEST_F(SnmpStore, AnEscapedAndAPlainZoneNameOneRecord) {
    // "%25" is the URI escape for "%", so both spellings mean the zone eth0, and the record is
    // listed under the plain one.
    store_->updateSnmpConfigForPrinter(QStringLiteral("fe80::1%25eth0"), 0, QStringLiteral("zone-c"), 0, {}, {}, {});
    EXPECT_EQ(store_->communityNameForPrinter(QStringLiteral("fe80::1%eth0")), QStringLiteral("zone-c"));
    EXPECT_EQ(store_->snmpConfiguredPrinters(), QStringList{QStringLiteral("fe80::1%eth0")});
    // With the cache empty and no load call, the lookup has to find the record in the settings,
    // again from the escaped spelling.
    store_->clearCacheForTest();
    EXPECT_EQ(store_->snmpConfigForPrinter(QStringLiteral("fe80::1%25eth0")).value("communityName").toString(),
              QStringLiteral("zone-c"));
}

TEST_F(SnmpStore, ReadersOfAnUnknownPrinterGetDefaultsWithoutCaching) {
    // The map leaves the community empty, while communityNameForPrinter answers "public" for the
    // same printer. A caller that needs a usable community should ask the latter.
    const QVariantMap m = store_->snmpConfigForPrinter(QStringLiteral("203.0.113.5"));
    EXPECT_EQ(m.value("snmpVersion").toInt(), 0);
    EXPECT_EQ(m.value("securityLevel").toInt(), 0);
    for (const char* k : {"communityName", "userName", "authPassword", "privPassword"})
        EXPECT_EQ(m.value(k).toString(), QString()) << k;
    EXPECT_EQ(store_->communityNameForPrinter(QStringLiteral("203.0.113.5")), QStringLiteral("public"));
    EXPECT_FALSE(store_->useSnmpV3ForPrinter(QStringLiteral("203.0.113.5")));
    // Asking must not create a record, or each address ever looked up would count as configured.
    EXPECT_TRUE(store_->snmpConfiguredPrinters().isEmpty());
}

TEST_F(SnmpStore, AnEmptyCommunityIsStoredAsPublic) {
    store_->updateSnmpConfigForPrinter(QStringLiteral("192.0.2.20"), 0, QString(), 0, {}, {}, {});
    // Read from the settings, because communityNameForPrinter can answer "public" with nothing
    // stored and would not show what was written.
    EXPECT_EQ(AppSettingsManager::decryptSnmpString(rawStored(QStringLiteral("192.0.2.20"), QStringLiteral("communityName"))),
              QStringLiteral("public"));
}

TEST_F(SnmpStore, OrphanCleanupRemovesOnlyUnlistedRecords) {
    const QStringList ips = {QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.3")};
    for (const QString& ip : ips) store_->ensureDefaultSnmpConfig(ip);
    QSignalSpy spy(store_, &AppSettingsManager::snmpConfigsCleaned);

    // The argument lists the printers to keep. All three are in it, so nothing is removed and no
    // signal is sent.
    EXPECT_TRUE(store_->cleanupOrphanedConfigs(ips).isEmpty());
    EXPECT_EQ(spy.count(), 0);

    const QStringList removed = store_->cleanupOrphanedConfigs({QStringLiteral("192.0.2.2")});
    EXPECT_EQ(removed, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.3")}));
    // One signal carries the whole list of removed keys, rather than one signal for each record.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), removed);
    EXPECT_EQ(rawStored(QStringLiteral("192.0.2.1"), QStringLiteral("communityName")), QString());

    // An empty list keeps nothing and removes the last record. A caller that merely failed to get
    // its printer list must therefore not pass an empty one.
    EXPECT_EQ(store_->cleanupOrphanedConfigs({}), QStringList{QStringLiteral("192.0.2.2")});
    EXPECT_TRUE(store_->snmpConfiguredPrinters().isEmpty());
}

TEST_F(SnmpStore, RemovalDropsMapEntryAndGroup) {
    const QString ip = QStringLiteral("192.0.2.30");
    store_->ensureDefaultSnmpConfig(ip);
    store_->removeSnmpConfigByIP(QString());  // nothing happens
    // An address without a record is ignored too, and the existing record stays.
    store_->removeSnmpConfigByIP(QStringLiteral("192.0.2.99"));
    EXPECT_EQ(store_->snmpConfiguredPrinters(), QStringList{ip});
    store_->removeSnmpConfigForPrinter(ip);
    EXPECT_TRUE(store_->snmpConfiguredPrinters().isEmpty());
    // A group left in the settings would make this call return false, as in the restart test, so
    // true proves that both places are empty.
    EXPECT_TRUE(store_->ensureDefaultSnmpConfig(ip)) << "the group is gone from the store too";
}

TEST_F(SnmpStore, AnotherKeyTextCannotReadTheStore) {
    const QString stored = AppSettingsManager::encryptSnmpString(QStringLiteral("a community of some length"));
    AppSettingsManager::setStorageKeyText(QStringLiteral("a different key text for this build"));
    // Only inequality is asked for. The vector is random, and under the wrong key the padding
    // still checks in about one of 256 runs, which gives garbage instead of an empty string.
    EXPECT_NE(AppSettingsManager::decryptSnmpString(stored), QStringLiteral("a community of some length"));
}

// One key per printer, whichever text names it: the page's device URI, the
// client's resolved address or the store's own text.
struct SnmpKeyCase {
    const char* uri;
    // The address the client has resolved, or empty when there is none.
    const char* connectTo;
    // The expected key; empty means that the queue gets none.
    const char* key;
};

TEST(SnmpKey, AQueueHasOneCanonicalKey) {
    const SnmpKeyCase cases[] = {
        {"socket://192.168.001.005:9100/x?waiteof=false", "", "192.168.1.5"},
        {"socket://010.0.0.8", "", "10.0.0.8"},
        {"[FE80::1%25eth0]:9100", "", "fe80::1%eth0"},
        {"socket://[FE80:0:0:0::1%25eth0]:9100/", "", "fe80::1%eth0"},
        {"socket://localhost:9100", "127.0.0.1", "127.0.0.1"},
        {"dnssd://Printer._pdl-datastream._tcp.local/", "192.168.1.20", "192.168.1.20"},
        {"dnssd://Printer._pdl-datastream._tcp.local/", "", ""},
        {"usb://Zelmar/MZ1004DN?serial=ABC", "192.168.1.5", ""},
        {"socket://256.1.1.1", "", ""},
        {"192.168.1.5", "", "192.168.1.5"},
    };
    for (const SnmpKeyCase& c : cases) {
        EXPECT_EQ(AppSettingsManager::snmpKeyFor(QString::fromUtf8(c.uri), QString::fromUtf8(c.connectTo)),
                  QString::fromUtf8(c.key))
            << c.uri << " / " << c.connectTo;
    }
    // The store's own key of a page's text and of the client's address is the same.
    EXPECT_EQ(AppSettingsManager::normalizeSnmpKey(QStringLiteral("socket://192.168.001.005:9100")),
              AppSettingsManager::normalizeSnmpKey(QStringLiteral("192.168.1.5")));
    EXPECT_EQ(AppSettingsManager::normalizeSnmpKey(QStringLiteral("fe80::1%25eth0")), QStringLiteral("fe80::1%eth0"));
}
