import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// Pictures of the device information tab, the firmware pop-ups and the application
// update pages in a real window (run under Xvfb with PELK_SHOT_DIR set).
TestCase {
    name: "UpdateScreens"
    when: windowShown
    readonly property string dir: testHost.env("PELK_SHOT_DIR")
    property var w: null

    function grab(file) {
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 5000, file)
    }
    function reply(msgID, obj) { testBridge.emitMessage(DeviceInfo.currentPrinterName, msgID, JSON.stringify(obj)) }
    function init() {
        if (dir === "") skip("PELK_SHOT_DIR is not set")
        testBridge.clear()
        testHost.setContextProperty("OEM_BRAND", "RORERUZURIV")
        var p = { name: "Office", queueName: "Office", displayName: "Office", makeAndModel: "Zelmar MZ1004DN",
                  deviceUri: "socket://127.0.0.2:9100", connectTo: "127.0.0.2", status: 0, toner: 64, tonerSize: 1500,
                  isConnected: true, serialNumber: "", jsonProperty: { type: "MFP", hasWiFi: true, hasWiredNetwork: true } }
        DeviceInfo.printerListJson = [p]
        DeviceInfo.currentPrinterModelName = p.makeAndModel
        DeviceInfo.currentPrinterName = p.name
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
    }
    function cleanup() { if (w) { w.maskRectId.close(); w.destroy(); w = null; wait(0) } }

    function test_firmware() {
        var s = w.mainStackView.push(Qt.createComponent("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml"), {}, StackView.Immediate)
        s.initPage()
        grab("update-deviceinfo-loading.png")
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar MZ1004DN", SerialNumber: "ZL2026000042", FWVersion: "V1.9.0" })
        grab("update-deviceinfo.png")
        var info = s.subPage.item
        mouseClick(findChild(info, "inspectButton"))
        grab("update-check-tips.png")
        mouseClick(findChild(w.maskRectId.loaderItem, "startButton"))
        grab("update-check-checking.png")
        reply("kMsgCheckFWVersion", { errorCode: 0, getVersion: "V2.0.0", downloadURL: "",
                                      versionInfo: "1. Faster first page.\n2. Steadier Wi-Fi after sleep.\n3. Scan to folder keeps the file date." })
        grab("update-check-new.png")
        var c = w.maskRectId.loaderItem
        c.state_ = "latest"; grab("update-check-latest.png")
        c.state_ = "failed"; grab("update-check-failed.png")
        c.state_ = "new"
        info.fwFinishMs = 3600000; info.fwStateMs = 3600000; info.fwRebootMs = 3600000
        mouseClick(findChild(c, "upgradeButton"))
        reply("kMsgUpgradingFW", { errorCode: 0 })
        grab("update-fw-waiting.png")
        var u = w.maskRectId.loaderItem
        u.rebootTimer.start()
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar MZ1004DN", SerialNumber: "ZL2026000042", FWVersion: "V2.0.0" })
        grab("update-fw-success.png")
        u.state_ = "failed"; grab("update-fw-failed.png")
    }

    function test_application() {
        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        mouseClick(findChild(w.settingPage, "tab_About PELK"))
        grab("update-about.png")
        var ok = function (o) { o.errorCode = 0; testBridge.emitMessage("", "kMsgCheckPELKVersion", JSON.stringify(o)) }
        ok({ pelk_version: "2.10.0", url: "https://127.0.0.1/pelk/pelk-2.10.0.deb",
             descr: "1. Scans keep their colour profile.\n2. The printer list refreshes faster.\n3. Fixes a rare crash at start-up." })
        grab("update-app-found.png")
        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: 0, progress: 42 }))
        grab("update-app-updating.png")
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: 0, progress: 100, pelkFilePath: "/tmp/p/pelk-2.10.0.deb" }))
        grab("update-app-downloaded.png")
        testBridge.emitMessage("", "kMsgPELKUpdate", JSON.stringify({ errorCode: -1 }))
        grab("update-app-failed.png")
        w.mainStackView.pop(w.rootId, StackView.Immediate)
        ok({ pelk_version: "2.5.6" })
        grab("update-app-latest.png")
        w.mainStackView.pop(w.rootId, StackView.Immediate)
        var l = Qt.createComponent("qrc:/qmlui/LogonPage.qml").createObject(w.contentItem, { x: 0, y: 0 })
        grab("update-logon.png")
        l.destroy()
    }
}
