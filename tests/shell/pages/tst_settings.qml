import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The settings page, its SNMP, tray and About sub-pages, and the help centre.
TestCase {
    name: "Settings"
    when: windowShown
    property var w: null

    function net(name, uri, to) {
        return { name: name, queueName: name, displayName: name, makeAndModel: "Zelmar MZ1004DN", deviceUri: uri, connectTo: to,
                 status: 0, toner: 50, tonerSize: 1500, isConnected: true, jsonProperty: { type: "MFP" } }
    }
    function init() {
        testHost.setContextProperty("OEM_BRAND", "RORERUZURIV")
        ZConfig.platformOs = "linux"
        DeviceInfo.printerListJson = []
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        w.destroy(); w = null; wait(0)
        testHost.setContextProperty("OEM_BRAND", "RORERUZURIV")
        ZConfig.platformOs = Qt.platform.os
    }
    function openTab(subType) {
        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        waitForRendering(w.contentItem)
        var tab = findChild(w.settingPage, "tab_" + subType)
        verify(tab, subType)
        mouseClick(tab)
        tryCompare(w.settingPage, "currentSubType", subType)
        waitForRendering(w.contentItem)
        return findChild(w.settingPage, "subPage").item
    }
    function typeText(item, text) {
        waitForRendering(w.contentItem)
        mouseClick(item)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i) keyClick(text[i])
    }
    function chooseIn(combo, index) {
        waitForRendering(w.contentItem)   // rows shown by the last choice are laid out
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var list = combo.popup.contentItem
        tryVerify(function () { return list.itemAtIndex(index) !== null })
        mouseClick(list.itemAtIndex(index))
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, index)
    }

    function test_tabsByBrand() {
        compare(w.settingPage.tabs.count, 3)
        compare(w.settingPage.tabs.get(1).name, "SNMP Settings")
        testHost.setContextProperty("OEM_BRAND", "ZELMAR_GROUP")
        w.settingPage.initPage()
        compare(w.settingPage.tabs.count, 2, "no SNMP tab for the group brand")
        var about = openTab("About PELK")
        compare(findChild(about, "appName").text, "Zelmar Page")
        compare(findChild(about, "version").text, "Version 1.7.5")
        verify(findChild(w.contentItem, "tabButtonHelp").visible, "the help centre tab is shown")
    }

    function test_aboutShowsTheVersionAndTheUpdateLinkOnlyOnWindows() {
        var about = openTab("About PELK")
        compare(findChild(about, "appName").text, "Zelmar Print")
        compare(findChild(about, "version").text, "Version 2.5.6")
        verify(!findChild(about, "updateLink").visible)
        ZConfig.platformOs = "windows"
        verify(findChild(about, "updateLink").visible)
        about.checkUpdate()
        compare(testBridge.countOf("kMsgCheckPELKVersion"), 1)
    }

    function test_aNewerVersionShowsFindNewThenTheUpdatePages() {
        var reply = function (v) {
            testBridge.emitMessage("", "kMsgCheckPELKVersion", JSON.stringify({ errorCode: 0, pelk_version: v, url: "https://update.example/pelk", descr: "Fixes" }))
        }
        reply("2.5.6")
        verify(!w.tabButtonErroInfo.findNewPELK, "not newer")
        reply("2.10.0")
        verify(w.tabButtonErroInfo.findNewPELK, "2.10.0 is newer than 2.5.6 number by number")
        verify(w.tabButtonErroInfo.visible)
        mouseClick(w.tabButtonErroInfo)
        compare(testBridge.countOf("kMsgCheckPELKVersion"), 1)
        reply("2.10.0")
        compare(w.mainStackView.depth, 2, "a later reply opens the found-update page")
        compare(w.mainStackView.currentItem.newVersion, "2.10.0")
        compare(w.mainStackView.currentItem.updateContent, "Fixes")
        verify(!w.tabButtonErroInfo.visible, "the button shows only on the main page")
        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        compare(JSON.parse(testBridge.sentOf("kMsgPELKUpdate")[0].json).pelkUpdateUrl, "https://update.example/pelk")
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: 0, progress: 40 }))
        var updating = w.mainStackView.currentItem
        compare(updating.progress, 40)
        mouseClick(findChild(updating, "backButton"))
        compare(testBridge.countOf("kMsgPELKUpdateCancel"), 1, "leaving before 100 cancels")
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: 0, downCanel: true }))
        compare(w.mainStackView.depth, 2, "the cancelled download's page leaves")
        mouseClick(findChild(w.mainStackView.currentItem, "backButton"))
        compare(w.mainStackView.depth, 1)
        verify(w.tabButtonErroInfo.visible)
        reply("2.10.0")
        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: 0, progress: 100, pelkFilePath: "/tmp/pelk-2.10.0.run" }))
        updating = w.mainStackView.currentItem
        mouseClick(findChild(updating, "installButton"))
        compare(JSON.parse(testBridge.sentOf("kMsgPELKInstall")[0].json).pelkFilePath, "/tmp/pelk-2.10.0.run")
        mouseClick(findChild(updating, "backButton"))
        compare(testBridge.countOf("kMsgPELKUpdateCancel"), 1, "nothing to cancel at 100")
        mouseClick(findChild(w.mainStackView.currentItem, "backButton"))
        testBridge.emitMessage("", "kMsgCheckPELKVersion", JSON.stringify({ errorCode: 4, pelk_version: "9.0" }))
        compare(w.mainStackView.depth, 1, "a failed check opens nothing")
    }

    function test_theTraySwitchWritesTheSetting() {
        AppSettings.hasSystemTrayIcon = false
        var p = openTab("PELK Settings")
        mouseClick(findChild(findChild(p, "traySwitch"), "switch"))
        verify(AppSettings.hasSystemTrayIcon)
        verify(w.systemTrayMode)
        verify(w.sysTray.visible)
        tryVerify(function () { return String(testHost.storedValue("hasSystemTrayIcon")) === "true" }, 3000)
        mouseClick(findChild(findChild(p, "traySwitch"), "switch"))
        verify(!AppSettings.hasSystemTrayIcon)
    }

    function test_snmpWithoutNetworkPrinters() {
        var p = openTab("SNMP Settings")
        compare(p.printers.count, 0)
        verify(!findChild(p, "confirmButton").enabled)
    }

    function test_snmpV3EncryptedNeedsEightCharacters() {
        DeviceInfo.printerListJson = [net("Office", "socket://127.0.0.12:9100", "127.0.0.12")]
        var p = openTab("SNMP Settings")
        compare(p.printers.count, 1)
        compare(p._selectedPrinterIP, "127.0.0.12")
        compare(findChild(p, "community").inputText, "public", "a printer without settings")
        chooseIn(findChild(p, "versionBox"), 1)
        chooseIn(findChild(p, "securityBox"), 1)
        typeText(findChild(findChild(p, "user"), "field"), "admin")
        typeText(findChild(findChild(p, "auth"), "field"), "abcdefg")
        typeText(findChild(findChild(p, "priv"), "field"), "abcdefg")
        verify(!findChild(p, "confirmButton").enabled, "7 characters")
        keyClick("h")
        mouseClick(findChild(findChild(p, "auth"), "field"), 100, 10)
        keyClick(Qt.Key_End)
        keyClick("h")
        verify(findChild(p, "confirmButton").enabled, "8 characters")
        mouseClick(findChild(p, "confirmButton"))
        var c = gAppSettingsM.snmpConfigForPrinter("127.0.0.12")
        compare(c.snmpVersion, 1)
        compare(c.securityLevel, 3)
        compare(c.userName, "admin")
        compare(c.authPassword, "abcdefgh")
        compare(c.privPassword, "abcdefgh")
        verify(testHost.storedGroups().length > 0)
        // reopening shows the saved values
        var again = openTab("PELK Settings")
        again = openTab("SNMP Settings")
        compare(findChild(again, "versionBox").currentIndex, 1)
        compare(findChild(again, "securityBox").currentIndex, 1)
        compare(findChild(again, "user").inputText, "admin")
    }

    function test_snmpV3NoneStoresLevelZeroAndCommunityFallsBackToPublic() {
        DeviceInfo.printerListJson = [net("Office", "socket://[FE80::22%25lo]:9100", "fe80::22%lo")]
        var p = openTab("SNMP Settings")
        compare(p._selectedPrinterIP, "fe80::22%lo")
        typeText(findChild(findChild(p, "community"), "field"), "")
        chooseIn(findChild(p, "versionBox"), 1)
        typeText(findChild(findChild(p, "user"), "field"), "viewer")
        verify(!findChild(p, "auth").enabled, "pass phrases only for Encrypted")
        chooseIn(findChild(p, "versionBox"), 0)
        verify(findChild(p, "confirmButton").enabled, "a user name enables Confirm whatever the version")
        mouseClick(findChild(p, "confirmButton"))
        var c = gAppSettingsM.snmpConfigForPrinter("fe80::22%lo")
        compare(c.communityName, "public")
        compare(c.securityLevel, 0)
        compare(c.userName, "viewer")
    }

    function test_aHostNameQueueIsStoredWhereTheClientReads() {
        DeviceInfo.printerListJson = [net("Local", "socket://localhost:9100", "127.0.0.1")]
        var p = openTab("SNMP Settings")
        compare(p._selectedPrinterIP, "127.0.0.1")
        typeText(findChild(findChild(p, "community"), "field"), "lab-ro")
        mouseClick(findChild(p, "confirmButton"))
        compare(gAppSettingsM.communityNameForPrinter("127.0.0.1"), "lab-ro", "the client's look-up by the resolved address")
        compare(gAppSettingsM.useSnmpV3ForPrinter("127.0.0.1"), false)
        verify(testHost.storedKeys().join(" ").indexOf("127.0.0.1") >= 0, "read back from the settings file")
        gAppSettingsM.removeSnmpConfigByIP("127.0.0.1")
    }

    function test_aQueueWithoutAKeyKeepsConfirmOff() {
        DeviceInfo.printerListJson = [net("Mdns", "dnssd://Office._pdl-datastream._tcp.local/", "")]
        var p = openTab("SNMP Settings")
        compare(p.printers.count, 1)
        compare(p._selectedPrinterIP, "")
        verify(!findChild(p, "confirmButton").enabled)
    }

    function test_helpCentreLinksOpenTheSystemHandler() {
        testHost.clearOpenedUrls()
        w.mainTabBar.currentIndex = 2
        waitForRendering(w.contentItem)
        var grid = findChild(w.contentItem, "grid")
        compare(grid.count, 5)
        tryVerify(function () { return grid.itemAtIndex(0) !== null })
        var link = findChild(grid.itemAtIndex(0), "linkUserManual")
        mouseClick(link.children[1])
        compare(testHost.openedUrls.length, 1)
        verify(testHost.openedUrls[0].indexOf("r5-user-manual") > 0)
    }
}
