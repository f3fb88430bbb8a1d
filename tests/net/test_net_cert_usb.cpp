// The certificate transfer (command 72) over the libusb stand-in, with the
// simulated device behind its control transfers for the names record.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <mutex>

#include "app/modelsupport.h"
#include "bridge/bridgetypes.h"
#include "bridge/netcommands.h"
#include "channel_support.h"
#include "device/devicemanager.h"
#include "device/usbio.h"
#include "device/zshell.h"
#include "devsim_core.h"
#include "devsim_usb.h"
#include "fakeusb.h"

namespace {

// Runs the certificate command against a fake USB printer and checks both halves of what arrives.
// File bytes come in as bulk transfers and are gathered in received, while the names record goes
// through control transfers to the simulated device, whose frames namesRecords() searches. SetUp
// joins the two under one device index and gives the command a context with its own session opener
// and channel maker. A test can set shortAfter before the run to make the printer stop taking
// bytes.
class CertOverUsb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fakeusb::active());
        fakeusb::reset();
        core.setVersionText("V1.9");
        core.setAdminAccessCode("305172");
        fakeusb::Device d = fakeusb::printerDevice(kMakerUsbVendorId, 0x0101, "ZLM001CERT01");
        d.onBulkOut = [this](const uint8_t* data, int size) {
            std::lock_guard<std::mutex> l(lock);
            // Notes the size offered, not the part accepted, so the block limit can be checked on
            // its own.
            blockSizes.push_back(size);
            // With shortAfter at 700 and blocks of 512 and 488, the first is taken whole and the
            // second only up to 188 bytes. A negative shortAfter takes everything.
            const int take = shortAfter >= 0 && int(received.size()) + size > shortAfter
                                 ? std::max(0, shortAfter - int(received.size()))
                                 : size;
            received.append(reinterpret_cast<const char*>(data), take);
            return take;
        };
        index = fakeusb::addDevice(d);
        channeltest::attachSimulator(index, &core);
        manager.usbChannel()->setPrintingCheck([](const QString&, const QString&) { return 0; });
        // Replaces the shell's waiting with nothing, so pauses cost the tests no time.
        shell.setSleeper([](int) {});
        // The serial is the one given to the fake device above.
        printer.deviceUri = QStringLiteral("usb://Zelmar/Test%20MFP?serial=ZLM001CERT01&interface=0");
        printer.queueName = QStringLiteral("cert_usb");
        ctx.shell = &shell;
        ctx.openSession = [this](Printer_struct* p) { return shell.open(p); };
        ctx.accessCode = QByteArray(32, '\0');
        ctx.newChannel = [](Printer_struct*) {
            auto* u = new UsbIO;
            // The check set on the manager's channel belongs to that object, so a new channel
            // needs its own.
            u->setPrintingCheck([](const QString&, const QString&) { return 0; });
            return static_cast<DeviceIO*>(u);
        };
    }
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Returning destroys f, which closes the file and writes out its buffer before the command
        // reads it.
        return f.fileName();
    }
    std::vector<devsim::Frame> namesRecords()
    {
        std::vector<devsim::Frame> out;
        for (const auto& f : core.frames())
            if (f.command == 262 && f.sub == 39)
                out.push_back(f);
        return out;
    }

    channeltest::PrivateLockFiles locks;
    devsim::DeviceCore core;
    int index = -1;
    DeviceManager manager;
    // Holds a pointer to manager, so it has to be declared after it.
    ZShell shell{&manager};
    Printer_struct printer;
    netcommands::Context ctx;
    QTemporaryDir dir;
    std::mutex lock;
    QByteArray received;
    std::vector<int> blockSizes;
    int shortAfter = -1;
};

TEST_F(CertOverUsb, theFileArrivesByteForByteInBlocksOfAtMost512AndTheNamesFollow)
{
    QByteArray content;
    for (int i = 0; i < 1500; ++i)
        content.append(char(i * 7 + 3));
    const QString ca = writeFile("ca.cer", content);
    // 84 characters, more than the 64-byte name field holds.
    const QString cert = writeFile(QByteArray(80, 'n').append(".cer").constData(), "other");
    QVariant out;
    const int r = netcommands::run(ctx, ZS_CMD_WIFI_SetCertFile, &printer,
                                   QJsonObject{{"caCerFilePath", ca}, {"userCerFilePath", cert}}, &out);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(received, content) << "only the CA certificate goes over";
    for (int s : blockSizes)
        EXPECT_LE(s, 512);
    // 1500 bytes at no more than 512 each need at least three blocks, so none may be wasted.
    EXPECT_EQ(blockSizes.size(), 3u);
    const auto records = namesRecords();
    ASSERT_EQ(records.size(), 1u);
    const auto& d = records[0].data;
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data()), "ca.cer");
    // The record has 64-byte fields: the CA name at 0, the user certificate at 64, the key at 128.
    // The long name is cut to 63 characters so that byte 127 can end it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data()) + 64), std::string(63, 'n'));
    EXPECT_EQ(d[127], 0);
    EXPECT_EQ(d[128], 0) << "no key named";
}

TEST_F(CertOverUsb, aShortWriteFailsAndSendsNoNames)
{
    const QString key = writeFile("key.pem", QByteArray(1000, 'k'));
    // Below the file's 1000 bytes, so the transfer breaks off partway.
    shortAfter = 700;
    QVariant out;
    const int r = netcommands::run(ctx, ZS_CMD_WIFI_SetCertFile, &printer,
                                   QJsonObject{{"userKeyFilePath", key}, {"userKeyPassword", "pw"}}, &out);
    EXPECT_EQ(r, -1);
    // The names go out only after a complete transfer, so the printer is not told of a file it
    // holds in part.
    EXPECT_TRUE(namesRecords().empty());
    // The failing path has to close its USB handles too.
    EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
