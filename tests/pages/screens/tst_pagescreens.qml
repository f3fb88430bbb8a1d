import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// Pictures of the settings, copy and inkjet pages and their dialogs in a real window
// (run under Xvfb with PELK_SHOT_DIR set).
TestCase {
    name: "PageScreens"
    when: windowShown
    readonly property string dir: testHost.env("PELK_SHOT_DIR")
    property var w: null

    function printer(name, model, prop) {
        return { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: "socket://127.0.0.2:9100",
                 connectTo: "127.0.0.2", status: 0, toner: 64, tonerSize: 1500, isConnected: true, serialNumber: "", jsonProperty: prop }
    }
    function use(p) {
        DeviceInfo.printerListJson = [p]
        DeviceInfo.currentPrinterModelName = p.makeAndModel
        DeviceInfo.currentPrinterName = p.name
    }
    function grab(file) {
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 5000, file)
    }
    function reply(msgID, obj) { testBridge.emitMessage(DeviceInfo.currentPrinterName, msgID, JSON.stringify(obj)) }
    function push(url) {
        var p = w.mainStackView.push(Qt.createComponent(url), {}, StackView.Immediate)
        if (p.initPage) p.initPage()
        return p
    }
    function init() {
        if (dir === "") skip("PELK_SHOT_DIR is not set")
        testBridge.clear()
        testHost.setContextProperty("OEM_BRAND", "ZELMAR_GROUP")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
    }
    function cleanup() { if (w) { w.maskRectId.close(); w.transparentMaskId.close(); w.messageBox2.close(); w.destroy(); w = null; wait(0) } }

    function test_settings() {
        use(printer("Office", "Zelmar MZ1004DN", { type: "MFP", hasWiFi: true, hasWiredNetwork: true }))
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar MZ1004DN", SerialNumber: "ZL2026000042", FWVersion: "V1.9" })
        grab("settings-deviceinfo.png")
        waitForRendering(s)
        mouseClick(findChild(s, "tab_PowerSave"))
        wait(50)
        reply("kMsgGetPowerSaveTime", { errorCode: 0, powerSaveTime: 7 })
        grab("settings-sleep-custom.png")
        s.subPage.item.modeBox.currentIndex = 0
        grab("settings-sleep-default.png")
        mouseClick(findChild(s, "tab_Advanced"))
        wait(50)
        reply("kMsgGetUserConfig", { errorCode: 0, leadingEdge: 1, sideToSide: -2, imageDensity: 0, lowHumidityMode: 1, plateControlMode: 2, primaryCoolingMode: 0 })
        grab("settings-advanced.png")
        mouseClick(findChild(s, "tab_Maint"))
        grab("settings-maintenance-r72.png")
        use(printer("Lab", "Zelmar PZ9999", { type: "MFP", hasIDChip: true }))
        s.initPage()
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar PZ9999", SerialNumber: "ZL2026000043", FWVersion: "V1.9" })
        waitForRendering(s)
        mouseClick(findChild(s, "tab_Maint"))
        grab("settings-maintenance.png")
        mouseClick(findChild(s.subPage.item, "resetDrum"))
        grab("settings-maintenance-confirm.png")
        w.messageBox2.close(); wait(0)
        mouseClick(findChild(s.subPage.item, "clearFuser"))
        tryVerify(function () { return testBridge.countOf("kMsgClearFusingError") === 1 }, 5000)
        reply("kMsgClearFusingError", { errorCode: 0 })
        grab("settings-maintenance-fuser-done.png")
        w.messageBox2.close(); wait(0)
        mouseClick(findChild(s, "tab_Advanced"))
        wait(50)
        reply("kMsgGetUserConfig", { errorCode: 0, leadingEdge: 0, sideToSide: 0, imageDensity: 0, lowHumidityMode: 0, plateControlMode: 2, primaryCoolingMode: 0 })
        mouseClick(findChild(s.subPage.item, "applyButton"))
        reply("kMsgSetUserConfig", { errorCode: 5 })
        grab("settings-advanced-failed.png")
    }

    function test_copy() {
        use(printer("Office", "Zelmar MZ4434DNF", { type: "MFP", hasDuplex: true, hasDADF: true }))
        var p = push("qrc:/qmlui/CopyPage/CopyPage.qml")
        grab("copy.png")
        findChild(p, "settingsFlick").contentY = 1000
        findChild(p, "settingsFlick").returnToBounds()
        wait(400)
        grab("copy-scrolled.png")
        p.chooseNUp(2)
        grab("copy-4in1.png")
        p.chooseNUp(0)
        p.chooseSides(true)
        findChild(p, "settingsFlick").contentY = 150
        grab("copy-double-sided.png")
        mouseClick(p.startButton)
        reply("kMsgCopyResult", { errorCode: 4 })
        grab("copy-error.png")
        w.messageBox2.close(); wait(0)
        p.openTip("qrc:/qmlui/CopyPage/CopyGuide2.qml", { nIn1: true, isR72Series: false })
        grab("copyguide2-nin1.png")
        w.maskRectId.close()
        p.openTip("qrc:/qmlui/CopyPage/CopyGuide2.qml", { nIn1: false, isR72Series: true })
        grab("copyguide2-duplex.png")
        w.maskRectId.close()
        p.openTip("qrc:/qmlui/CopyPage/CopyGuide3.qml", {})
        grab("copyguide3.png")
        w.maskRectId.close()
        w.mainStackView.pop(null, StackView.Immediate)
        var id = push("qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
        grab("idcardcopy.png")
        id.choosePaper(1)
        grab("idcardcopy-a5.png")
        id.nextStep()
        grab("idcguide.png")
    }

    function test_kaso() {
        use(printer("Kaso-Network", "Zelmar KS61", { type: "SFP", hasWiFi: true }))
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar KS61", SerialNumber: "KS2026000007", FWVersion: "V01.02.03" })
        waitForRendering(s)
        mouseClick(findChild(s, "tab_Maint"))
        grab("kaso-maintenance-ks61.png")
        var m = s.subPage.item
        m.openGuide()
        grab("kaso-calibration-guide.png")
        w.maskRectId.close()
        m.calibrate(2)
        grab("kaso-calibration-tips.png")
        w.maskRectId.loaderItem.start()
        var a = w.transparentMaskId.loaderItem
        grab("kaso-alignment-deep-1.png")
        a.showPage(1)
        a.list.positionViewAtEnd()
        grab("kaso-alignment-deep-2.png")
        a.askExit()
        grab("kaso-alignment-exit.png")
        a.overlay.source = ""
        a.showResult(true)
        a.overlay.item.tickMs = 1000000
        grab("kaso-result-success.png")
        a.overlay.item.showAligResult(false)
        grab("kaso-result-failure.png")
        w.transparentMaskId.close()
        m.clean()
        grab("kaso-clean-tips.png")
        w.maskRectId.close()
        mouseClick(findChild(s, "tab_WLAN"))
        wait(50)
        reply("kMsgGetNetwork", { errorCode: 0, wifiName: "Home-Net", IPSource: 1, IPAddress: "10.1.2.3", SubnetMask: "255.255.0.0",
                                  Gateway: "10.1.0.1", PDNS: "10.1.0.2", SDNS: "", PWINS: "", SWINS: "" })
        grab("kaso-wlan.png")
        var wl = s.subPage.item
        wl.chooseNetwork()
        reply("kMsgGetWifiList", { errorCode: 0, data: [{ ssid: "Home-Net", encrypt: 4, level: 3 }, { ssid: "Lab", encrypt: 1, level: 2 }] })
        grab("kaso-wifi-window.png")
        var ww = w.maskRectId.loaderItem
        ww.setManual(true)
        ww.nameField.inputText = "Guest"
        ww.securityBox.currentIndex = 3
        grab("kaso-wifi-window-manual.png")
        w.maskRectId.close()
        wl.editIp()
        grab("kaso-ipv4.png")
        w.maskRectId.close()
        w.mainStackView.pop(null, StackView.Immediate)
        use(printer("Kaso-USB", "Zelmar KC61", { type: "MFP", hasWiFi: true }))
        var s2 = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        reply("kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar KC61", SerialNumber: "KC2026000011", FWVersion: "V01.02.03" })
        waitForRendering(s2)
        mouseClick(findChild(s2, "tab_Maint"))
        grab("kaso-maintenance-kc61.png")
        s2.subPage.item.calibrate(0)
        w.maskRectId.loaderItem.start()
        grab("kaso-auto-alignment.png")
        w.maskRectId.close()
        w.mainStackView.pop(null, StackView.Immediate)
        push("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCopyPage.qml")
        grab("kaso-copy.png")
        w.mainStackView.pop(null, StackView.Immediate)
        var kid = push("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoIDCardCopyPage.qml")
        grab("kaso-idcardcopy.png")
    }
}
