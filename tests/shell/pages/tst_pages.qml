import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcommon/ModelNames.js" as ModelNames
import "qrc:/qmlui/AllDevicesListPage.js" as ListRules
import "qrc:/qmlui/MainWindow.js" as WindowRules
import "qrc:/qmlui/PELKSettings/SNMPSettingPage.js" as SnmpRules

// The page rules as tables, and the main window filled from the bridge double.
TestCase {
    name: "Pages"
    when: windowShown

    function test_rules() {
        compare(ListRules.printerNameTransform("Zelmar R5-Network-2", "", 2), "泽马小蜂鸟-Network-2")
        compare(ListRules.printerNameTransform("Zelmar R5 USB", "", 0), "泽马小蜂鸟")
        compare(ListRules.printerNameTransform("Zelmar R5", "", 2), "泽马小蜂鸟-Network")
        compare(ListRules.printerNameTransform("Zelmar MZ1004DN", "", 2), "Zelmar MZ1004DN")
        compare(ListRules.tonerInkKey(0, 5, 0, 5), "tonerEmpty")
        compare(ListRules.tonerInkKey(3, 3, 3, 3), "tonerNormal")
        compare(ListRules.tonerInkKey(5, 0, 5, 5), "blackEmpty")
        compare(ListRules.tonerInkKey(0, 0, 0, 0), "allTonerEmpty")
        compare(ListRules.tonerInkKey(-1, 5, 5, 5), null)
        compare(ListRules.bannerSeverity(0, 0x81), "warning")
        compare(ListRules.bannerSeverity(0, 0x7F), "error")
        compare(ListRules.bannerSeverity(5, 0x81), "error")
        compare(ListRules.bannerSeverity(1, 0), "info")
        compare(ListRules.tileEnabled("Scan", 5, true, true), true)
        compare(ListRules.tileEnabled("Copy", 5, true, true), false)
        compare(ListRules.tileEnabled("Setting", 6, true, false), false)
        compare(ListRules.tileEnabled("Setting", 5, true, false), true)
        compare(ListRules.tileEnabled("Setting", 0, false, false), false)
        compare(ListRules.tileMayOpen("Setting", 2, false), true, "a busy printer's dimmed Setting tile opens")
        compare(ListRules.tileEnabled("Setting", 2, true, false), false)
        compare(ListRules.tileMayOpen("Setting", 6, false), false)
        compare(ListRules.tileMayOpen("Copy", 5, true), false)
        compare(ListRules.tileMayOpen("Scan", 5, true), true)
        compare(ListRules.tileMayOpen("ID Card Copy", 1, false), true)
        compare(ListRules.deletionType(2, "fe80::1%eth0"), 2)
        compare(ListRules.deletionType(2, "192.168.1.5"), 1)
        compare(ListRules.deletionType(0, ""), 0)
        compare(ListRules.tonerLevelText(-1), "- -")
        verify(ListRules.compareVersions("2.10.0", "2.5.6") > 0, "number by number, not as text")
        verify(ListRules.compareVersions("2.5.6", "2.5.6") === 0)
        compare(ListRules.autoAddMatch([{ connectionType: 0, serialNumber: "" }], "SN123"), -1, "an empty serial matches nothing")
        compare(ListRules.autoAddMatch([{ connectionType: 0, serialNumber: "SN1" }], "xSN1x"), 0)
        compare(WindowRules.usbDetectAllowed(1, 0), true)
        compare(WindowRules.usbDetectAllowed(1, 2), false)
        compare(WindowRules.shouldNotify(5, false, 0xBA, 0xBA), false)
        compare(WindowRules.shouldNotify(5, false, undefined, 0xBA), true)
        compare(WindowRules.shouldNotify(5, true, undefined, 0xBA), false)
        compare(SnmpRules.confirmEnabled(true, 1, "", 1, "user", "1234567", "12345678"), false)
        compare(SnmpRules.confirmEnabled(true, 1, "", 1, "user", "12345678", "12345678"), true)
        compare(SnmpRules.confirmEnabled(false, 0, "public", 0, "", "", ""), false, "a queue without a key")
        compare(SnmpRules.securityLevel(1, "u", "12345678", "12345678"), 3)
        compare(SnmpRules.securityLevel(0, "u", "", ""), 0)
    }

    function test_kasoNames_data() {
        return [{ tag: "KC61", n: "Zelmar KC61", k: "KC61" }, { tag: "KC62", n: "Zelmar KC62", k: "KC62" },
                { tag: "KS61", n: "Zelmar KS61", k: "KS61" }, { tag: "other", n: "Zelmar R5", k: "" }]
    }
    function test_kasoNames(d) {
        compare(ModelNames.kasoKind(testBridge.getDeviceNameFromSupportList(d.n + "W")), d.k)
    }

    function test_snmpKeyFromQmlMatchesTheTable_data() {
        return [
            { tag: "v4", uri: "socket://192.168.001.005:9100/x?waiteof=false", to: "", key: "192.168.1.5" },
            { tag: "v6", uri: "[FE80::1%25eth0]:9100", to: "", key: "fe80::1%eth0" },
            { tag: "localhost", uri: "socket://localhost:9100", to: "127.0.0.1", key: "127.0.0.1" },
            { tag: "dnssd", uri: "dnssd://P._pdl-datastream._tcp.local/", to: "192.168.1.20", key: "192.168.1.20" },
            { tag: "dnssd bare", uri: "dnssd://P._pdl-datastream._tcp.local/", to: "", key: "" },
            { tag: "usb", uri: "usb://Zelmar/MZ1004DN", to: "", key: "" }
        ]
    }
    function test_snmpKeyFromQmlMatchesTheTable(d) { compare(gAppSettingsM.snmpKey(d.uri, d.to), d.key) }

    function test_theWindowShowsTheListAndTheJammedPrinter() {
        var comp = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        compare(comp.status, Component.Ready, comp.errorString())
        var w = comp.createObject(null, { snmpDelay: 50 })
        verify(w)
        var list = [
            { name: "Office-MZ1004DN", queueName: "Office-MZ1004DN", displayName: "Office-MZ1004DN", makeAndModel: "Zelmar MZ1004DN",
              deviceUri: "socket://127.0.0.2:9100", connectTo: "127.0.0.2", status: 0xBA, toner: 64, tonerSize: 1500, isConnected: true,
              jsonProperty: { type: "MFP" } },
            { name: "Desk-PZ8804", queueName: "Desk-PZ8804", displayName: "Desk-PZ8804", makeAndModel: "Zelmar Image PZ8804",
              deviceUri: "usb://Zelmar/PZ8804?serial=A1", connectTo: "", status: 0, toner: 8, tonerSize: 1000, isConnected: true,
              jsonProperty: { type: "SFP" } },
            { name: "Lab-R5", queueName: "Lab-R5", displayName: "Zelmar R5-Network", makeAndModel: "Zelmar R5",
              deviceUri: "socket://127.0.0.3:9100", connectTo: "127.0.0.3", status: 241, toner: -1, tonerSize: 0, isConnected: false }
        ]
        testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify(list))
        var page = w.allDevicesListPage
        compare(page.printerModel.count, 3)
        compare(DeviceInfo.currentPrinterName, "Office-MZ1004DN")
        compare(page.tileModel.count, 4)
        verify(testBridge.countOf("kMsgSetCurrentPrinter") >= 1)
        tryCompare(w.snmpSyncDelayTimer, "cleanups", 1)
        compare(gAppSettingsM.snmpConfigForPrinter("127.0.0.2").communityName, "public")
        var dir = testHost.env("PELK_SHOT_DIR")
        if (dir !== "") {
            waitForRendering(w.contentItem)
            w.contentItem.grabToImage(function (r) { r.saveToFile(dir + "/list.png") })
            wait(200)
            w.mainTabBar.currentIndex = 3
            w.settingPage.selectTab(1)
            waitForRendering(w.contentItem)
            w.contentItem.grabToImage(function (r) { r.saveToFile(dir + "/snmp.png") })
            wait(200)
        }
        w.destroy()
    }
}
