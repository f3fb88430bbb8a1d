import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import com.VeKitBridge 1.0
import "qrc:/qmlcommon"

// Run by test_shell_snmpv3 on the real bridge: the queue "LocalV3" at
// socket://localhost:9100 behind a v3-only agent at 127.0.0.1 is offline on the
// default v1 settings, turns online once its v3 credentials are confirmed on the
// SNMP tab, and its record survives the window's clean-up of orphaned records.
TestCase {
    name: "SnmpV3Online"
    when: windowShown
    property var w: null

    function typeText(item, text) {
        waitForRendering(w.contentItem)
        mouseClick(item)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i) keyClick(text[i])
    }
    function chooseIn(combo, index) {
        waitForRendering(w.contentItem)
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var list = combo.popup.contentItem
        tryVerify(function () { return list.itemAtIndex(index) !== null })
        mouseClick(list.itemAtIndex(index))
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, index)
    }
    function entry() {
        var m = w.allDevicesListPage.printerModel
        for (var i = 0; i < m.count; ++i) if (m.get(i).queueName === "LocalV3") return m.get(i)
        return null
    }

    function test_confirmedV3CredentialsBringTheQueueOnlineAndTheRecordStays() {
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        w.snmpDelay = 50
        tryVerify(function () { return entry() !== null }, 30000, "the queue from the private cupsd")
        tryVerify(function () { return w.statusSeen["LocalV3"] === true }, 60000, "its first status")
        compare(entry().isConnected, false, "the v1 default gets no answer from a v3-only agent")
        compare(entry().statusType, StatusText.StatusCategorization.Status_Offline)
        compare(gAppSettingsM.snmpKey("socket://localhost:9100", entry().path), "127.0.0.1")

        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        waitForRendering(w.contentItem)
        mouseClick(findChild(w.settingPage, "tab_SNMP Settings"))
        tryCompare(w.settingPage, "currentSubType", "SNMP Settings")
        waitForRendering(w.contentItem)
        var p = findChild(w.settingPage, "subPage").item
        compare(p._selectedPrinterIP, "127.0.0.1")
        chooseIn(findChild(p, "versionBox"), 1)
        chooseIn(findChild(p, "securityBox"), 1)
        typeText(findChild(findChild(p, "user"), "field"), "pelkv3")
        typeText(findChild(findChild(p, "auth"), "field"), "authpass123")
        typeText(findChild(findChild(p, "priv"), "field"), "privpass123")
        var confirm = findChild(p, "confirmButton")
        tryVerify(function () { return confirm.enabled })
        mouseClick(confirm)
        compare(gAppSettingsM.snmpConfigForPrinter("127.0.0.1").snmpVersion, 1)

        tryVerify(function () { return entry().isConnected === true }, 60000, "online over v3")
        compare(entry().status, 0)
        compare(entry().statusType, StatusText.StatusCategorization.Status_Ready)

        // A fresh list runs the delayed clean-up again; the queue's record is kept.
        var before = w.snmpSyncDelayTimer.cleanups
        VeKitBridge.updatePrinterList()
        tryVerify(function () { return w.snmpSyncDelayTimer.cleanups > before }, 30000, "the clean-up ran")
        var kept = gAppSettingsM.snmpConfigForPrinter("127.0.0.1")
        compare(kept.snmpVersion, 1)
        compare(kept.securityLevel, 3)
        compare(kept.userName, "pelkv3")
        verify(entry().isConnected)
        w.destroy()
        w = null
    }
}
