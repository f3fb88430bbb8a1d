// The USB search of AddDevice over the libusb stand-in.
#include "app/modelsupport.h"
#include "discovery/adddevice.h"
#include "discovery/snmp.h"
#include "fakeusb/fakeusb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Takes the fake's ready printer-class device under the maker's vendor id and replaces only the
// product text, so a test chooses pid, product and serial.
fakeusb::Device printer(uint16_t pid, const std::string& product, const std::string& serial) {
    fakeusb::Device d = fakeusb::printerDevice(kMakerUsbVendorId, pid, serial);
    d.product = product;
    return d;
}

// Takes the oldest recorded emission off the spy, so repeated calls walk through successive
// searches. It waits only if nothing is recorded yet, because wait() counts new emissions and
// would sit out the full 20 s for one that had already arrived. A timeout also gives an empty
// array.
QJsonArray listOf(QSignalSpy& spy) {
    if (spy.isEmpty()) spy.wait(20000);
    if (spy.isEmpty()) return {};
    return QJsonDocument::fromJson(spy.takeFirst().at(0).toString().toUtf8()).array();
}

class UsbSearch : public ::testing::Test {
protected:
    void SetUp() override { fakeusb::reset(); }
    void TearDown() override { fakeusb::reset(); }
};

}  // namespace

TEST_F(UsbSearch, ATwiceEnumeratedDeviceIsListedOnceAndAnUnsupportedOneNever) {
    // Two printer-class alternate settings: the enumeration reports the device twice.
    fakeusb::Device twice = printer(0x0303, "PZ3004DW", "SER 1");
    twice.interfaces[0].altsettings.push_back(twice.interfaces[0].altsettings[0]);
    fakeusb::addDevice(twice);
    fakeusb::addDevice(printer(0x03FF, "PZ9999", "SER2"));
    AddDevice dev;
    QSignalSpy usb(&dev, &AddDevice::usbDeviceListChanged);
    QSignalSpy net(&dev, &AddDevice::printerListChanged);
    dev.searchDevice(1);
    const QJsonArray list = listOf(usb);
    ASSERT_EQ(list.size(), 1) << QJsonDocument(list).toJson().toStdString();
    const QJsonObject o = list.at(0).toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and an extra key
    // fails as well as a missing one.
    EXPECT_EQ(o.keys(), (QStringList{"mibOid", "name", "pid", "serial", "serviceName", "type", "url", "vid"}));
    EXPECT_EQ(o["name"].toString(), "Zelmar PZ3004DW");
    EXPECT_EQ(o["type"].toInt(), 0);
    EXPECT_EQ(o["serial"].toString(), "SER 1");
    EXPECT_EQ(o["vid"].toInt(), kMakerUsbVendorId);
    EXPECT_EQ(o["pid"].toInt(), 0x0303);
    EXPECT_EQ(o["serviceName"].toString(), "");
    EXPECT_TRUE(o["url"].toString().startsWith("usb://Zelmar/PZ3004DW?serial=")) << o["url"].toString().toStdString();
    EXPECT_EQ(net.count(), 0) << "only a USB search answers on the USB signal";
}

TEST_F(UsbSearch, NothingFoundIsAnEmptyListAndTwoInstancesKeepTheirListsApart) {
    {
        AddDevice dev;
        QSignalSpy usb(&dev, &AddDevice::usbDeviceListChanged);
        dev.searchDevice(1);
        // Waits on the spy itself: listOf() would return an empty array on a timeout too, and an
        // empty answer could not be told from no answer.
        ASSERT_TRUE(usb.wait(20000));
        EXPECT_EQ(QJsonDocument::fromJson(usb.at(0).at(0).toString().toUtf8()).array().size(), 0);
    }
    fakeusb::addDevice(printer(0x0303, "PZ3004DW", "A1"));
    fakeusb::addDevice(printer(0x0308, "MZ1004DN", "B2"));
    AddDevice a, b;
    QSignalSpy sa(&a, &AddDevice::usbDeviceListChanged), sb(&b, &AddDevice::usbDeviceListChanged);
    for (int round = 0; round < 5; ++round) {
        a.searchDevice(1);
        b.searchDevice(1);
        // While the first call waits, the other instance's answer may come in; its spy keeps it
        // and the second call returns at once. A size of 2 in each round shows that results
        // neither pile up to 4 nor cross over.
        const QJsonArray la = listOf(sa), lb = listOf(sb);
        EXPECT_EQ(la.size(), 2) << round;
        EXPECT_EQ(lb.size(), 2) << round;
    }
    EXPECT_FALSE(gStopFlag.load());
}

TEST_F(UsbSearch, AStoppedSearchEmitsNothingAndTheNextStartsClear) {
    fakeusb::addDevice(printer(0x0303, "PZ3004DW", "A1"));
    AddDevice dev;
    QSignalSpy usb(&dev, &AddDevice::usbDeviceListChanged);
    dev.searchDevice(1);
    dev.quitDeviceSearch();
    // wait() runs the event loop for the whole 500 ms, so a late answer from the stopped search
    // would be caught here.
    EXPECT_FALSE(usb.wait(500));
    dev.searchDevice(1);
    EXPECT_EQ(listOf(usb).size(), 1);
}
