// The three cloud clients against a loopback HTTPS server with a throwaway CA
// trusted in this process only: the server checks every signature and token,
// and then turns hostile. Nothing here reaches beyond 127.0.0.1.
#include "app/appsettingsmanager.h"
#include "https_fixture.h"
#include "online/download.h"
#include "online/otafwupdate.h"
#include "online/otapelkupdate.h"
#include "online/requestcrm.h"
#include "temp_home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using testsupport::HttpsFixture;

namespace {

// Runs the firmware, application and account clients against a local HTTPS server and compares
// their results with the requests that server recorded. The server is given the same secrets as
// the clients, so it can refuse a wrong signature. Settings, the announced package, the account
// token, the default TLS configuration and the captured log are shared by the whole process, so
// they are set or cleared before a test uses them. For the Online tests the order is to start the
// server, trust its CA, point the settings at its port and then create a client. The last test
// repeats the calls against servers that misbehave.
const char* const kSigning = "4817302956";
const char* const kAppSecret = "Ab_3$cd9Ef0_gH1$";
const char* const kApiKey = "730215";

// Guards g_log, since Qt calls the message handler on whichever thread logs.
QMutex g_logLock;
QStringList g_log;
// Messages are stored and not printed, which is why the failure texts below append logText().
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    QMutexLocker lock(&g_logLock);
    g_log << msg;
}
QString logText() {
    QMutexLocker lock(&g_logLock);
    return g_log.join(QLatin1Char('\n'));
}

// A null value removes the key, so a test can produce a setting that is absent rather than empty.
void setSetting(const QString& key, const QVariant& value) {
    std::unique_ptr<QSettings> s(AppSettingsManager::openSettingsStore());
    if (value.isNull())
        s->remove(key);
    else
        s->setValue(key, value);
    // Writes the change out at once, so a store opened after this call reads the new value.
    s->sync();
}

void trust(const HttpsFixture& server) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The list is replaced, not extended: the system's CAs no longer count, and neither does the
    // CA of an earlier fixture.
    ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(server.caPemPath())));
    // Connections made from now on take this configuration by default, so it has to be set before
    // a client connects.
    QSslConfiguration::setDefaultConfiguration(ssl);
}

// Needs a started server, because the port is part of the address. Two settings take host and port
// alone, while the account service takes a full address with scheme and path.
void pointAt(const HttpsFixture& server) {
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    setSetting(QStringLiteral("Online/cloudApiHost"), host);
    setSetting(QStringLiteral("Online/otaServiceHost"), host);
    setSetting(QStringLiteral("Online/crmBaseUrl"), QStringLiteral("https://%1/api").arg(host));
}

// The server logs one JSON object per line, in order of arrival. The split leaves an empty piece
// after the last line break, which is skipped.
QList<QJsonObject> requests(const HttpsFixture& server) {
    QList<QJsonObject> out;
    for (const QByteArray& line : QByteArray::fromStdString(server.requestLog()).split('\n'))
        if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot); }

QString md5Hex(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// Surrounds every test in the program, also those not built on Online, since they use the settings
// and the log as well.
class Env : public ::testing::Environment {
public:
    void SetUp() override {
        home = new testsupport::TempHome;
        qInstallMessageHandler(collect);
    }
    void TearDown() override {
        // Restores Qt's default handler before the home folder goes.
        qInstallMessageHandler(nullptr);
        delete home;
    }
    testsupport::TempHome* home = nullptr;
};
// The initializer registers the object before the tests are started. GoogleTest then owns it and
// deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);

// A good server playing both services, the secrets set on both sides.
class Online : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!HttpsFixture::available(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(server.start(&why)) << why;
        trust(server);
        pointAt(server);
        setSetting(QStringLiteral("Online/signingSecret"), QLatin1String(kSigning));
        setSetting(QStringLiteral("Online/appSecret"), QLatin1String(kAppSecret));
        setSetting(QStringLiteral("Online/crmApiKey"), QLatin1String(kApiKey));
        // The announced package is kept for the process, not per client object, and so is the
        // token. Left alone, they would carry over from one test into the next.
        OTAPELKUpdate::resetProcessState();
        RequestCRM::forgetToken();
        {
            // Cleared last, so TearDown judges what the test itself logged.
            QMutexLocker lock(&g_logLock);
            g_log.clear();
        }
    }
    void TearDown() override {
        // No secret, key or token in anything logged.
        const QString log = logText();
        // "tok-" is the common start of the tokens the tests hand out, so one entry covers them
        // all.
        for (const char* secret : {kSigning, kAppSecret, kApiKey, "tok-"})
            EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << " in the log:\n" << log.toStdString();
    }
    // The secrets go along with each table, because the server needs them to check the routes
    // marked with "sign".
    void routes(const QJsonObject& r) {
        server.setRoutes(json(QJsonObject{
            {"secrets", QJsonObject{{"signing", kSigning}, {"app", kAppSecret}, {"apikey", kApiKey}}},
            {"routes", r}}));
    }
    void fwReply(const QJsonValue& reply) { routes({{"/v1/vc/fwversion_v3", QJsonObject{{"sign", "fw"}, {"reply", reply}}}}); }
    // Announces a package of these bytes, served under name.
    QString announce(const QByteArray& bytes, const QString& name, const QString& md5 = QString()) {
        server.addFile(name.toStdString(), bytes.toStdString());
        // By default the digest is sent in capitals, so a client has to compare it without regard
        // to case. Passing md5 announces a wrong digest for the same bytes.
        routes({{"/v1/promote/appversion",
                 QJsonObject{{"sign", "app"},
                             {"reply", QJsonObject{{"code", 0},
                                                   {"data", QJsonArray{QJsonObject{
                                                                {"version", "2.10.0"},
                                                                {"versionCode", 2100},
                                                                {"brief", "fixes"},
                                                                {"filesize", bytes.size()},
                                                                {"url", QString::fromStdString(server.url(name.toStdString()))},
                                                                {"mD5hashcode", md5.isEmpty() ? md5Hex(bytes).toUpper() : md5}}}}}}}}});
        // This client is gone when the function returns, but what it learned stays, so a test can
        // start the download from a different object.
        OTAPELKUpdate client;
        const QJsonObject got = client.checkPELKVersion();
        EXPECT_FALSE(got.isEmpty()) << logText().toStdString();
        return got.value("url").toString();
    }
    // One server for each test, so the counts of recorded requests start at zero.
    HttpsFixture server;
};

}  // namespace

TEST_F(Online, theFirmwareCheckIsSignedAndItsReplyReadStrictly) {
    const QJsonObject full{{"fw_version", "V2.0"}, {"descr", "notes"}, {"hashType", "sha256"},
                           {"fw_fileurl", "https://127.0.0.1/fw.bin"}, {"fw_hashcode", "ab12"}, {"fw_size", "4096"}};
    // Returns a copy of the complete reply with one member replaced, so a case differs in a single
    // point.
    auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = full;
        o.insert(QLatin1String(key), v);
        return o;
    };
    struct Case {
        const char* name;
        QJsonValue reply;
        QJsonObject expected;  // empty: the empty object
    };
    // The service's field names are mapped to the client's own, and "sha256" becomes 1. In the md5
    // case below it becomes 0.
    const QJsonObject offered{{"ver", ""}, {"reboot", true}, {"fw_fileurl", "https://127.0.0.1/fw.bin"},
                              {"fw_hashcode", "ab12"}, {"fileSize", "4096"}, {"hashType", 1},
                              {"ota_latestFWVersion", "V2.0"}, {"ota_downloadURL", ""}, {"ota_releaseNote", "notes"}};
    auto changed = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = offered;
        // Undefined stands for a key that must be missing. Inserting null would make a different
        // object and the comparison would fail.
        if (v.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), v);
        return o;
    };
    // The code may be the number 0 or the text "0", and anything else gives an empty object. An
    // empty data list is a valid answer and not a failure: the version passed in, V1.9, comes back
    // as the latest with no address.
    const Case cases[] = {
        {"sha256", QJsonObject{{"code", 0}, {"data", QJsonArray{full}}}, offered},
        {"md5", QJsonObject{{"code", 0}, {"data", QJsonArray{with("hashType", "md5")}}}, changed("hashType", 0)},
        {"SHA256 in capitals: no hashType", QJsonObject{{"code", 0}, {"data", QJsonArray{with("hashType", "SHA256")}}},
         changed("hashType", QJsonValue::Undefined)},
        {"fw_size as a number", QJsonObject{{"code", 0}, {"data", QJsonArray{with("fw_size", 4096)}}},
         changed("fileSize", "")},
        {"only the first element", QJsonObject{{"code", "0"}, {"data", QJsonArray{full, with("fw_version", "V9")}}},
         offered},
        {"no firmware", QJsonObject{{"code", 0}, {"data", QJsonArray{}}},
         QJsonObject{{"ota_latestFWVersion", "V1.9"}, {"ota_downloadURL", ""}, {"ota_releaseNote", ""}}},
        {"code 1", QJsonObject{{"code", 1}, {"data", QJsonArray{full}}}, {}},
        {"code not a number", QJsonObject{{"code", "ok"}, {"data", QJsonArray{full}}}, {}},
        {"no code", QJsonObject{{"data", QJsonArray{full}}}, {}},
        {"not JSON", QJsonValue("<html>"), {}},
    };
    for (const Case& c : cases) {
        fwReply(c.reply);
        OTAFWUpdate client;
        EXPECT_EQ(client.checkR72FWUpdate("ZR7A000123", "V1.9"), c.expected) << c.name << "\n" << logText().toStdString();
    }
    // Every request passed the server's signature check; the query keeps its order.
    const QList<QJsonObject> seen = requests(server);
    // One request per case, so nothing was retried or left out.
    ASSERT_EQ(seen.size(), int(std::size(cases)));
    const QUrlQuery q(QUrl(seen[0].value("path").toString()).query());
    QStringList keys;
    for (const auto& i : q.queryItems()) keys << i.first;
    // The signature is computed over sorted items, but the query keeps the order in which the
    // client lists them, with the signature at the end.
    EXPECT_EQ(keys, (QStringList{"appid", "sn", "fwversion", "timestamp", "sign"}));
    EXPECT_EQ(q.queryItemValue("appid"), "kvprinter");
    EXPECT_EQ(seen[0].value("type").toString(), "application/json");

    // A wrong secret: the server refuses the signature and the check fails.
    setSetting(QStringLiteral("Online/signingSecret"), QStringLiteral("1111111111"));
    fwReply(QJsonObject{{"code", 0}, {"data", QJsonArray{full}}});
    OTAFWUpdate client;
    EXPECT_TRUE(client.checkR72FWUpdate("ZR7A000123", "V1.9").isEmpty());
    // Without a secret or a serial number nothing is sent.
    setSetting(QStringLiteral("Online/signingSecret"), QVariant());
    EXPECT_TRUE(client.checkR72FWUpdate("ZR7A000123", "V1.9").isEmpty());
    EXPECT_TRUE(client.checkR72FWUpdate("", "V1.9").isEmpty());
    EXPECT_TRUE(logText().contains("SN and firmware version cannot be empty"));
    // The call with the wrong secret did reach the server and makes the one extra request. The two
    // after it add none.
    EXPECT_EQ(requests(server).size(), int(std::size(cases)) + 1);
}

// These are plain functions, so the test needs no server and does not use the Online fixture.
TEST(Signing, itemsAreSortedByKeyAndTheSecretWrapsThem) {
    OTAFWUpdate client;
    // The items are given out of order on purpose: sorting moves fwversion ahead of sn. The "sign"
    // entry must be left out, since a signature cannot cover itself.
    const QList<QPair<QString, QString>> items{{"appid", "kvprinter"}, {"sn", "S&1"}, {"fwversion", "V1"},
                                               {"timestamp", "1700000000000"}, {"sign", "ignored"}};
    // Names and values are joined without separators, and "S&1" stands unencoded. Encoding belongs
    // to the query alone, so signing encoded text would give a different digest.
    const QString text = QStringLiteral("SECRETappid=kvprinterfwversion=V1sn=S&1timestamp=1700000000000SECRET");
    EXPECT_EQ(sign_items(items, "SECRET"), md5Hex(text.toUtf8()));
    // Query values are fully encoded, so "&", "#" and "+" stay inside their value.
    EXPECT_EQ(encoded_query({{"sn", "a&b#c+d e"}}), "sn=a%26b%23c%2Bd%20e");
}

TEST_F(Online, theApplicationCheckKeepsTheAnnouncedDigestAndSize) {
    const QByteArray pkg(1000, 'p');
    const QString url = announce(pkg, "pelk-2.10.0.deb");
    // The digest was announced in capitals, so the comparison is made in lower case.
    EXPECT_EQ(OTAPELKUpdate::announcedMd5().toLower(), md5Hex(pkg));
    EXPECT_EQ(OTAPELKUpdate::announcedSize(), 1000);
    const QUrlQuery q(QUrl(requests(server).last().value("path").toString()).query());
    EXPECT_EQ(q.queryItemValue("appid"), "kvpcpelk");

    struct Case {
        const char* name;
        QJsonValue reply;
        QJsonObject expected;
    };
    // A filesize sent as text counts as 0 and a missing versionCode as 0 too, but the package is
    // still reported. A code other than 0 gives an empty object.
    const Case cases[] = {
        {"no version", QJsonObject{{"code", 0}, {"data", QJsonArray{}}}, QJsonObject{{"pelk_version", ""}, {"url", ""}}},
        {"code 5", QJsonObject{{"code", 5}}, {}},
        {"filesize as text", QJsonObject{{"code", 0}, {"data", QJsonArray{QJsonObject{{"version", "2.5"}, {"filesize", "9"}, {"url", url}, {"mD5hashcode", "00"}}}}},
         QJsonObject{{"pelk_version", "2.5"}, {"versionCode", 0}, {"descr", ""}, {"fileSize", 0}, {"url", url}, {"mD5hashcode", "00"}}},
    };
    for (const Case& c : cases) {
        // Announces a good package again before each case, so there is a digest that the following
        // check can forget.
        announce(pkg, "pelk-2.10.0.deb");
        routes({{"/v1/promote/appversion", QJsonObject{{"sign", "app"}, {"reply", c.reply}}}});
        OTAPELKUpdate client;
        EXPECT_EQ(client.checkPELKVersion(), c.expected) << c.name;
        // A check that announces no usable package forgets the earlier one.
        if (c.expected.value("mD5hashcode").toString().isEmpty()) {
            EXPECT_EQ(OTAPELKUpdate::announcedMd5(), "") << c.name;
        }
    }
}

TEST_F(Online, theApplicationDownloadChecksSizeAndDigestAndStartsOnlyItsOwnFile) {
    const QByteArray pkg(1000, 'q');
    // Slows the delivery down so that more than one progress signal arrives.
    server.setTrickle(100, 40);
    const QString url = announce(pkg, "pelk-setup.deb");
    OTAPELKUpdate client;
    QSignalSpy progress(&client, &OTAPELKUpdate::downloadProgressChanged);
    QSignalSpy finished(&client, &OTAPELKUpdate::downloadFinished);
    client.updatePELK(url);
    // Counted straight after the call: updatePELK returns when the download has ended.
    ASSERT_EQ(finished.count(), 1);
    ASSERT_TRUE(finished[0][1].toBool()) << logText().toStdString();
    const QString path = finished[0][0].toString();
    EXPECT_EQ(QFileInfo(path).fileName(), "pelk-setup.deb");
    // In Qt's flags the group bits are 0x0070 and the bits for others 0x0007, so the mask picks
    // both and must find none set.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions()) << "folder not 0700";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), pkg);
    ASSERT_GT(progress.count(), 1);
    // 100 may appear once, as the last value. A page that takes it as the end would otherwise act
    // before the file is complete.
    for (int i = 0; i < progress.count(); ++i) {
        EXPECT_LE(progress[i][0].toInt(), 100);
        if (i + 1 < progress.count()) {
            EXPECT_LT(progress[i][0].toInt(), 100) << "100 before the last byte";
        }
    }
    EXPECT_EQ(progress.last()[0].toInt(), 100);
    EXPECT_EQ(OTAPELKUpdate::lastDownload(), path);

    // Another path is never started, even with the same bytes.
    const QString copy = QFileInfo(path).path() + "/copy.deb";
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_FALSE(client.executeAndExit(copy));
    // The folder that holds the download is refused as well.
    EXPECT_FALSE(client.executeAndExit(QFileInfo(path).path()));
    // A file changed after its check is not started either.
    {
        // The inner block closes the file, so the added byte is on disk before the next call looks
        // at it. The file then has 1001 bytes instead of the announced 1000.
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::Append));
        w.write("x");
    }
    EXPECT_FALSE(client.executeAndExit(path));
    QFile::remove(copy);

    // A tampered package (announced digest differs) or a longer one fails and leaves no file.
    struct Case {
        const char* name;
        QByteArray served;
        QString md5;
    };
    // The first case serves the right bytes under a wrong digest. The second announces 1000 bytes
    // and serves 2000.
    const Case cases[] = {{"digest differs", pkg, md5Hex("other")}, {"longer than announced", pkg + pkg, QString()}};
    for (const Case& c : cases) {
        const QString u = announce(pkg, "pelk-tampered.deb", c.md5);
        // The bytes are swapped after the announcement, so the client still holds the size and
        // digest of the original package.
        server.addFile("pelk-tampered.deb", c.served.toStdString());
        QSignalSpy done(&client, &OTAPELKUpdate::downloadFinished);
        client.updatePELK(u);
        ASSERT_EQ(done.count(), 1) << c.name;
        EXPECT_FALSE(done[0][1].toBool()) << c.name;
        EXPECT_FALSE(filesIn(private_download_dir()).contains("pelk-tampered.deb")) << c.name;
    }
    // Without an announced package the download cannot be checked: it fails.
    OTAPELKUpdate::resetProcessState();
    QSignalSpy none(&client, &OTAPELKUpdate::downloadFinished);
    client.updatePELK(url);
    ASSERT_EQ(none.count(), 1);
    EXPECT_FALSE(none[0][1].toBool());
}

TEST_F(Online, aCancelEndsTheDownloadWithOneSignalAndNoFile) {
    const QByteArray pkg(200000, 'c');
    // The package is large and slow enough that the cancel comes well before the end.
    server.setTrickle(1000, 20);
    const QString url = announce(pkg, "pelk-slow.deb");
    OTAPELKUpdate client;
    client.cancel();  // nothing runs: no effect
    QSignalSpy cancelled(&client, &OTAPELKUpdate::downloadCanel);
    QSignalSpy finished(&client, &OTAPELKUpdate::downloadFinished);
    // The cancel arrives while updatePELK is still running, from inside one of its own signals.
    // Later progress signals would cancel again, and still a single signal is expected.
    QObject::connect(&client, &OTAPELKUpdate::downloadProgressChanged, &client, [&](int p) {
        if (p >= 2) client.cancel();
    });
    client.updatePELK(url);
    EXPECT_EQ(cancelled.count(), 1);
    // A cancelled download reports through downloadCanel instead of downloadFinished, so a page
    // does not take it for a failure.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(filesIn(private_download_dir()).contains("pelk-slow.deb"));
}

TEST_F(Online, theFirmwareDownloadNamesItsFileByTheLastSegment) {
    server.addFile("ink-1.2.bin", std::string(70000, 'F'));
    OTAFWUpdate client;
    // The query is part of the request but not of the file name.
    const QString path = client.downloadLatestFW(QString::fromStdString(server.url("ink-1.2.bin?token=abc")));
    EXPECT_EQ(path, private_download_dir() + "/ink-1.2.bin");
    EXPECT_EQ(QFileInfo(path).size(), 70000);
    // A second download of the name replaces the file.
    server.addFile("ink-1.2.bin", std::string(10, 'G'));
    EXPECT_EQ(client.downloadLatestFW(QString::fromStdString(server.url("ink-1.2.bin"))), path);
    // 10 bytes after 70000 shows that the old content is gone, not just overwritten at the start.
    EXPECT_EQ(QFileInfo(path).size(), 10);
    // No usable name, a plain http address or a missing file: empty path, no file.
    for (const QString& u : {QString::fromStdString(server.url("")), QString::fromStdString(server.url("a/..")),
                             QStringLiteral("http://127.0.0.1:%1/ink-1.2.bin").arg(server.port()),
                             QString::fromStdString(server.url("gone.bin"))})
        EXPECT_EQ(client.downloadLatestFW(u), QString()) << u.toStdString();
    EXPECT_FALSE(QFileInfo::exists(private_download_dir() + "/gone.bin"));
}

TEST_F(Online, theOnlineServiceSignsItsTokenRequestAndSendsTheToken) {
    // Sets the three account routes. "replies" holds answers for successive requests, so tokens[0]
    // goes to the first token request and tokens[1] to the second.
    auto account = [&](const QJsonArray& verifyReplies, const QJsonArray& tokens) {
        routes({{"/api/Login/Get_Token", QJsonObject{{"sign", "token"}, {"replies", tokens}}},
                {"/api/Login/Send_VerifyCode", QJsonObject{{"reply", QJsonObject{{"msg", "success"}}}}},
                {"/api/Login/Verify_MobileCode", QJsonObject{{"replies", verifyReplies}}}});
    };
    const QJsonObject tok1{{"msg", "success"}, {"data", QJsonObject{{"Token", "tok-first-77"}}}};
    const QJsonObject tok2{{"msg", "success"}, {"data", QJsonObject{{"Token", "tok-second-88"}}}};
    // The first verify answer carries status 3. The second says success but has no status, which
    // must not pass for a good result.
    account(QJsonArray{QJsonObject{{"msg", "success"}, {"data", QJsonObject{{"status", 3}}}},
                       QJsonObject{{"msg", "success"}, {"data", QJsonObject{}}}},
            QJsonArray{tok1, tok2});

    EXPECT_EQ(RequestCRM::send_verifycode("+8613900000000"), 0) << logText().toStdString();
    EXPECT_EQ(RequestCRM::verify_mobilecode("+8613900000000", "4321"), 3);
    // Status 3 forgot the token: the next request fetches a new one; no status fails closed.
    EXPECT_EQ(RequestCRM::verify_mobilecode("+8613900000000", "4321"), -1);
    QList<QJsonObject> seen = requests(server);
    // The five are: token, send code, verify, token again, verify again. The second verify reuses
    // nothing from the first, because status 3 dropped the token.
    ASSERT_EQ(seen.size(), 5);
    const QUrlQuery tq(QUrl(seen[0].value("path").toString()).query());
    EXPECT_TRUE(tq.hasQueryItem("timeStamp"));
    // The signature is equal to its own upper-case form, so it contains no lower-case letters.
    EXPECT_EQ(tq.queryItemValue("sign"), tq.queryItemValue("sign").toUpper());
    // The token request goes out without a token. Those after it carry the one just received.
    EXPECT_EQ(seen[0].value("auth").toString(), "");
    EXPECT_EQ(seen[1].value("auth").toString(), "tok-first-77");
    EXPECT_EQ(seen[1].value("method").toString(), "POST");
    // The form body repeats the encoded query string exactly.
    EXPECT_EQ(seen[1].value("body").toString(), QUrlQuery(QUrl(seen[1].value("path").toString()).query()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(QUrl::fromPercentEncoding(seen[1].value("body").toString().toLatin1()), "biz_content={Mobile:+8613900000000}");
    EXPECT_EQ(seen[2].value("auth").toString(), "tok-first-77");
    EXPECT_TRUE(seen[3].value("path").toString().startsWith("/api/Login/Get_Token"));
    EXPECT_EQ(seen[4].value("auth").toString(), "tok-second-88");

    // Numbers and codes of more than digits send nothing.
    for (auto call : {std::function<int()>([] { return RequestCRM::send_verifycode("139&x=1"); }),
                      std::function<int()>([] { return RequestCRM::verify_mobilecode("13900000000", "12#4"); }),
                      std::function<int()>([] { return RequestCRM::send_verifycode(""); })})
        EXPECT_EQ(call(), -1);
    // Still the five from above, so the input is checked before a token or an account request is
    // made.
    EXPECT_EQ(requests(server).size(), 5);

    // A refused token request: -1 without the account request; a token with a control character counts as none.
    for (const QJsonObject& refusal : {QJsonObject{{"msg", "fail"}},
                                       QJsonObject{{"msg", "success"}, {"data", QJsonObject{{"Token", "tok-\n1"}}}}}) {
        // A token still held would be used again and the refused token request would not take
        // place.
        RequestCRM::forgetToken();
        account(QJsonArray{QJsonObject{{"msg", "success"}}}, QJsonArray{refusal});
        // The comparison is relative, since the server's log goes on growing through the loop: one
        // more means the token request alone went out.
        const int before = requests(server).size();
        EXPECT_EQ(RequestCRM::send_verifycode("13900000000"), -1);
        EXPECT_EQ(requests(server).size(), before + 1);
    }
    // A wrong signing secret: the server refuses the token.
    RequestCRM::forgetToken();
    account(QJsonArray{QJsonObject{{"msg", "success"}}}, QJsonArray{tok1});
    setSetting(QStringLiteral("Online/signingSecret"), QStringLiteral("0000000000"));
    EXPECT_EQ(RequestCRM::send_verifycode("13900000000"), -1);
    // Without a base address, or with a plain http one, nothing is sent.
    setSetting(QStringLiteral("Online/signingSecret"), QLatin1String(kSigning));
    const int before = requests(server).size();
    setSetting(QStringLiteral("Online/crmBaseUrl"), QStringLiteral("http://127.0.0.1:%1/api").arg(server.port()));
    EXPECT_EQ(RequestCRM::send_verifycode("13900000000"), -1);
    setSetting(QStringLiteral("Online/crmBaseUrl"), QVariant());
    EXPECT_EQ(RequestCRM::send_verifycode("13900000000"), -1);
    EXPECT_EQ(requests(server).size(), before);
}

TEST_F(Online, theHubCheckPostsTheModelsIdAndSendsNothingForOthers) {
    routes({{"/v2.0/otaversion/check_update_version",
             QJsonObject{{"reply", QJsonObject{{"new_version", "H2.1"}, {"update_url", "https://127.0.0.1/h.bin"},
                                               {"description", "d"}, {"version", "h2.1"}}}}}});
    OTAFWUpdate client;
    // An unknown model has no id to post, so the result is empty and the server sees nothing.
    EXPECT_TRUE(client.checkFWUpdate("Unknown 1", "V1.0.0").isEmpty());
    EXPECT_TRUE(logText().contains("PrinterModel is not support"));
    EXPECT_EQ(requests(server).size(), 0);
    const QJsonObject got = client.checkFWUpdate("Zelmar H215", "1.0.2");
    EXPECT_EQ(got, (QJsonObject{{"ota_latestFWVersion", "H2.1"}, {"ota_downloadURL", "https://127.0.0.1/h.bin"},
                                {"ota_releaseNote", "d"}}));
    // The current version that already contains the reply's version stays.
    EXPECT_EQ(client.checkFWUpdate("Zelmar H300", "xH2.1y").value("ota_latestFWVersion").toString(), "xH2.1y");
    const QList<QJsonObject> seen = requests(server);
    // One request for each known model. Their different ids are compared below.
    ASSERT_EQ(seen.size(), 2);
    // The server logs the posted body as text, so it is parsed a second time here.
    const QJsonObject body = QJsonDocument::fromJson(seen[0].value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("os_type_id").toString(), "31102") << "the new board's id";
    EXPECT_EQ(body.value("hub_vendor").toString(), "quorvex");
    EXPECT_EQ(QJsonDocument::fromJson(seen[1].value("body").toString().toUtf8()).object().value("os_type_id").toString(),
              "31004");
}

// Each client against each hostile server: every one fails within its bound and leaves no file.
TEST(HostileServers, everyClientFailsInItsBoundAndLeavesNoFile) {
    std::string why;
    if (!HttpsFixture::available(&why)) GTEST_SKIP() << why;
    setSetting(QStringLiteral("Online/signingSecret"), QLatin1String(kSigning));
    setSetting(QStringLiteral("Online/appSecret"), QLatin1String(kAppSecret));
    setSetting(QStringLiteral("Online/crmApiKey"), QLatin1String(kApiKey));
    // Short limits let a server that stalls or drips be given up quickly: 1.5 s for a check, 0.7 s
    // without data and 2.5 s in total for a download.
    setSetting(QStringLiteral("Online/checkTimeoutMs"), 1500);
    setSetting(QStringLiteral("Online/crmTimeoutMs"), 1500);
    setSetting(QStringLiteral("Online/downloadIdleMs"), 700);
    setSetting(QStringLiteral("Online/downloadTotalMs"), 2500);
    // 4 << 20 is 4194304 bytes, a cap an endless body can reach within the test.
    setSetting(QStringLiteral("Online/firmwareCapBytes"), 4 << 20);

    // One entry per kind of request. run returns whether the client reported success, so every
    // pairing has to give false.
    struct Client {
        const char* name;
        const char* path;  // the route the client asks for
        std::function<bool(const HttpsFixture&)> run;  // true: it (wrongly) succeeded
    };
    const Client clients[] = {
        {"firmware check", "/v1/vc/fwversion_v3",
         [](const HttpsFixture&) { OTAFWUpdate c; return !c.checkR72FWUpdate("SN1", "V1").isEmpty(); }},
        {"application check", "/v1/promote/appversion",
         [](const HttpsFixture&) { OTAPELKUpdate c; return !c.checkPELKVersion().isEmpty(); }},
        {"online service", "/api/Login/Get_Token",
         [](const HttpsFixture&) { RequestCRM::forgetToken(); return RequestCRM::send_verifycode("13900000000") == 0; }},
        {"firmware download", "/fw.bin",
         [](const HttpsFixture& s) { OTAFWUpdate c; return !c.downloadLatestFW(QString::fromStdString(s.url("fw.bin"))).isEmpty(); }},
        {"application download", "/pelk.deb",
         [](const HttpsFixture& s) {
             // ok starts as false, so a download that ends without a finished signal also counts
             // as failed.
             OTAPELKUpdate c;
             bool ok = false;
             QObject::connect(&c, &OTAPELKUpdate::downloadFinished, [&](const QString&, bool done) { ok = done; });
             c.updatePELK(QString::fromStdString(s.url("pelk.deb")));
             return ok;
         }},
    };
    // A way for the server to misbehave: either its certificate is wrong, or the certificate is
    // good and the answer is not.
    struct Hostile {
        const char* name;
        HttpsFixture::CertMode cert;
        const char* mode;  // route mode; "" with a bad certificate: a fine reply
    };
    const Hostile hostiles[] = {
        {"other CA", HttpsFixture::CertMode::OtherCa, ""},
        {"other host", HttpsFixture::CertMode::OtherHost, ""},
        {"redirect loop", HttpsFixture::CertMode::Good, "redirect-loop"},
        {"redirect to http", HttpsFixture::CertMode::Good, "redirect-http"},
        {"endless body", HttpsFixture::CertMode::Good, "endless"},
        {"dripping body", HttpsFixture::CertMode::Good, "drip"},
        {"silence", HttpsFixture::CertMode::Good, "silence"},
    };
    const QByteArray pkg(5000, 'h');
    // Earlier tests leave their downloads in this folder, and the check below wants it empty.
    for (const QString& f : filesIn(private_download_dir())) QFile::remove(private_download_dir() + "/" + f);
    for (const Hostile& h : hostiles) {
        // Each row has a new server with its own port and CA, so trust and address are set again
        // after the start.
        HttpsFixture server;
        server.setCertMode(h.cert);
        ASSERT_TRUE(server.start(&why)) << why;
        trust(server);
        pointAt(server);
        for (const Client& c : clients) {
            QJsonObject route{{"mode", h.mode}};
            // With a wrong certificate the reply itself is fine. To both version checks an empty
            // data list is a valid answer, so they would succeed if the connection were accepted.
            if (!*h.mode) route = QJsonObject{{"reply", QJsonObject{{"code", 0}, {"msg", "success"}, {"data", QJsonArray{}}}}};
            server.addFile("fw.bin", pkg.toStdString());
            server.addFile("pelk.deb", pkg.toStdString());
            QJsonObject routes{{QLatin1String(c.path), route}};
            server.setRoutes(json(QJsonObject{{"routes", routes}}));
            // Nothing announced or downloaded in an earlier pairing may affect this one.
            OTAPELKUpdate::resetProcessState();
            {
                // Cleared for each pairing, because the checks below search the log for messages
                // of this run.
                QMutexLocker lock(&g_logLock);
                g_log.clear();
            }
            EXPECT_FALSE(c.run(server)) << c.name << " / " << h.name << "\n" << logText().toStdString();
            EXPECT_TRUE(filesIn(private_download_dir()).isEmpty()) << c.name << " / " << h.name;
            // It failed at the transfer, not only at the digest check that follows.
            EXPECT_FALSE(logText().contains("MD5 differs")) << c.name << " / " << h.name;
            if (QByteArray(h.mode) == "endless") {
                // An endless body would also fail through the time limit. The message proves that
                // the size cap ended it.
                EXPECT_TRUE(logText().contains("larger than")) << c.name << ": not cut at the cap\n" << logText().toStdString();
            }
        }
        server.stop();
    }
    // Removes the short limits and the cap, so tests that run later get the usual values.
    for (const char* k : {"Online/checkTimeoutMs", "Online/crmTimeoutMs", "Online/downloadIdleMs", "Online/downloadTotalMs",
                          "Online/firmwareCapBytes"})
        setSetting(QLatin1String(k), QVariant());
}
