import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The inkjet model pages in the main window, fed by the bridge double.
TestCase {
    name: "KasoPages"
    when: windowShown
    property var w: null
    property var page: null

    function printer(name, model, uri) {
        return { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: uri || "socket://127.0.0.2:9100",
                 connectTo: "127.0.0.2", status: 0, isConnected: true, serialNumber: "", jsonProperty: { type: "MFP", hasWiFi: true } }
    }
    function use(p) {
        DeviceInfo.printerListJson = [p]
        DeviceInfo.currentPrinterModelName = p.makeAndModel
        DeviceInfo.currentPrinterName = p.name
    }
    function init() {
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        use(printer("Kaso-Network", "Zelmar KS61"))
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        if (page && page.destroy) page.destroy()
        page = null
        w.maskRectId.close(); w.transparentMaskId.close(); w.messageBox2.close(); w.destroy(); w = null; wait(0)
    }
    function open(url, props) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var p = props || {}
        p.window = w
        page = c.createObject(w.contentItem, p)
        verify(page)
        waitForRendering(page)
        return page
    }
    // A row of the alignment list once its delegate exists.
    function row(a, i) { tryVerify(function () { return a.list.itemAtIndex(i) !== null }); return a.list.itemAtIndex(i) }
    function reply(msgID, obj) { testBridge.emitMessage(DeviceInfo.currentPrinterName, msgID, JSON.stringify(obj)) }
    function lastJson(msgID) { var s = testBridge.sentOf(msgID); return JSON.parse(s[s.length - 1].json) }

    function test_maintenanceLayouts_data() {
        return [{ tag: "KS61", model: "Zelmar KS61", types: [1, 2], guide: true },
                { tag: "KC61", model: "Zelmar KC61", types: [0], guide: false },
                { tag: "KC62", model: "Zelmar KC62", types: [0], guide: false }]
    }
    function test_maintenanceLayouts(d) {
        use(printer("K", d.model))
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoMaintenancePage.qml")
        page.initPage(d.model)
        waitForRendering(page)
        for (var t = 0; t <= 2; ++t) compare(findChild(page, "calibrate" + t) !== null, d.types.indexOf(t) >= 0, "type " + t)
        compare(findChild(page, "guideButton").visible, d.guide)
    }

    function startFromTips() {
        var tips = w.maskRectId.loaderItem
        waitForRendering(tips)
        verify(!findChild(tips, "startButton").enabled, "not before the sheet is loaded")
        mouseClick(findChild(tips, "loadedBox"))
        verify(findChild(tips, "startButton").enabled)
        mouseClick(findChild(tips, "startButton"))
    }

    function test_deepCalibrationKeepsBothPages() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoMaintenancePage.qml")
        page.initPage("Zelmar KS61")
        waitForRendering(page)
        mouseClick(findChild(page, "calibrate2"))
        startFromTips()
        compare(lastJson("kMsgPrintAligPage"), { aligType: 2 })
        var a = w.transparentMaskId.loaderItem
        verify(w.transparentMaskId.visible)
        compare(a.objectName, "kasoAligmentPage")
        waitForRendering(a)
        compare(findChild(a, "heading").text, "Compare with Calibration Page (Deep Mode 1/2) for the best fit.")
        row(a, 0).picker.curValue = 5      // item 1
        row(a, 7).picker.curValue = -6     // item 8
        mouseClick(findChild(a, "nextButton"))
        waitForRendering(a)
        compare(findChild(a, "heading").text, "Compare with Calibration Page (Deep Mode 2/2) for the best fit.")
        compare(a.list.count, 9)
        row(a, 8).picker.curValue = -12    // item 17
        mouseClick(findChild(a, "previousButton"))
        waitForRendering(a)
        compare(row(a, 0).value, 5, "page 1 kept its values")
        mouseClick(findChild(a, "nextButton"))
        waitForRendering(a)
        compare(row(a, 8).value, -12, "page 2 kept its values")
        var submit = findChild(a, "submitButton")
        a.list.contentY = (a.list.contentHeight - a.list.height) / 2
        waitForRendering(a)
        verify(!submit.enabled, "half-way down, no Submit")
        a.list.positionViewAtEnd()
        waitForRendering(a)
        verify(submit.enabled)
        mouseClick(submit)
        var j = lastJson("kMsgSetAligList")
        compare(j.aligType, 2)
        compare(j.array.map(function (e) { return e.index }), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17])
        compare(j.array[0].value, 5)
        compare(j.array[7].value, -6)
        compare(j.array[16].value, -12)
        compare(j.array[3].value, 0)
        reply("kMsgSetAligList", { errorCode: 0 })
        compare(a.overlay.item.objectName, "kasoAligmentResultPage")
        verify(!a.list.visible)
    }

    function test_generalListThatFitsCanSubmit() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAligmentPage.qml", { aligType: 1 })
        page.initPage()
        page.list.height = 2000
        waitForRendering(page)
        verify(findChild(page, "submitButton").enabled, "a list that fits is at its end")
        verify(!findChild(page, "nextButton").visible)
        mouseClick(findChild(page, "submitButton"))
        compare(lastJson("kMsgSetAligList").array.length, 8)
        reply("kMsgSetAligList", { errorCode: 3 })
        var r = page.overlay.item
        compare(findChild(r, "resultText").text, "Printing head calibration failed.")
        compare(findChild(r, "hintText").text, "Keep network stable and printer clear.")
        mouseClick(findChild(r, "recalibrateButton"))
        verify(page.list.visible)
    }

    function test_successClosesAfterTheCountdown() {
        var c = Qt.createComponent("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAligmentResultPage.qml")
        var r = c.createObject(w.contentItem, { tickMs: 10 })
        var closed = 0, ticks = []
        r.closing.connect(function () { ++closed })
        r.secondsChanged.connect(function () { ticks.push(r.seconds) })
        r.showAligResult(true)
        compare(findChild(r, "homeButton").text, "Return Home Page(5)")
        tryCompare(r, "seconds", 0)
        compare(closed, 1)
        compare(ticks, [4, 3, 2, 1, 0])
        r.destroy()
    }

    function test_exitQuestion() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAligmentPage.qml", { aligType: 1 })
        page.initPage()
        var closed = 0
        page.closing.connect(function () { ++closed })
        mouseClick(findChild(page, "backButton"))
        waitForRendering(page)
        mouseClick(findChild(page.overlay.item, "cancelButton"))
        compare(page.overlay.source.toString(), "")
        compare(closed, 0)
        mouseClick(findChild(page, "backButton"))
        waitForRendering(page)
        mouseClick(findChild(page.overlay.item, "exitButton"))
        compare(closed, 1)
    }

    function test_cleaningToasts() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoMaintenancePage.qml")
        page.initPage("Zelmar KC61")
        waitForRendering(page)
        mouseClick(findChild(page, "cleanButton"))
        compare(w.maskRectId.loaderItem.objectName, "kasoCleanTipsPage")
        startFromTips()
        compare(lastJson("kMsgCleanPrint"), { clean: 1 })
        var before = w.toast.children.length
        reply("kMsgCleanPrint", { errorCode: 1 })
        compare(w.toast.children.length, before + 1)
        reply("kMsgCleanPrint", { errorCode: 0 })
        compare(w.toast.children.length, before + 1, "only the awaited reply")
    }

    function test_wlanReadsNamesAndWritesTheSetters() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWLANPage.qml")
        tryVerify(function () { return testBridge.countOf("kMsgGetNetwork") === 1 })
        reply("kMsgGetNetwork", { errorCode: 0, wifiName: "", IPSource: 1, IPAddress: "10.1.2.3", SubnetMask: "255.255.0.0",
                                  Gateway: "10.1.0.1", PDNS: "10.1.0.2", SDNS: "", PWINS: "", SWINS: "" })
        compare(findChild(page, "wifiName").text, "Not connected to the network")
        compare(findChild(page, "networkButton").text, "Connect Network")
        mouseClick(findChild(page, "editButton"))
        var d = w.maskRectId.loaderItem
        compare(d.objectName, "kasoIPInfoSetting")
        compare(d.configure.currentIndex, 1)
        waitForRendering(d)
        mouseClick(findChild(d, "confirmButton"))
        compare(lastJson("kMsgSetNetwork"), { IPSource: 1, IPAddress: "10.1.2.3", subnet: "255.255.0.0", gateway: "10.1.0.1",
                                              primaryDNS: "10.1.0.2", secondaryDNS: "", primaryWINS: "", secondaryWINS: "" })
        reply("kMsgSetNetwork", { errorCode: 0 })
        compare(testBridge.countOf("kMsgGetNetwork"), 2, "a change reads again")
        reply("kMsgGetNetwork", { errorCode: 7 })
        verify(!w.maskRectId.visible)
    }

    function test_wifiWindowChoosesAndConfirms() {
        open("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWLANPage.qml")
        tryVerify(function () { return testBridge.countOf("kMsgGetNetwork") === 1 })
        reply("kMsgGetNetwork", { errorCode: 0, wifiName: "Home", IPSource: 0 })
        compare(findChild(page, "networkButton").text, "Replace Network")
        mouseClick(findChild(page, "networkButton"))
        var win = w.maskRectId.loaderItem
        compare(win.objectName, "kasoWiFiSettingWindow")
        compare(testBridge.countOf("kMsgGetWifiList"), 1)
        verify(!win.enabled, "disabled while the list loads")
        reply("kMsgGetWifiList", { errorCode: 0, data: [{ ssid: "Home", encrypt: 4, level: 3 }, { ssid: "Lab", encrypt: 4, level: 2 },
                                                        { ssid: "Old", encrypt: 1, level: 1 }] })
        verify(win.enabled)
        compare(win.netBox.currentIndex, 0, "the current network is chosen")
        compare(win.securityBox.currentIndex, 3)
        compare(win.securityBox.currentText, "WPA2-PSK TKIP / WPA2-PSK AES")
        verify(!win.password.enabled, "no key for the current network")
        win.netBox.currentIndex = 2; win.netBox.activated(2)
        compare(win.securityBox.currentIndex, 1)
        win.password.inputText = "ab#de"
        verify(win.confirmEnabled, "a 5-character WEP-64 key")
        win.netBox.currentIndex = 1; win.netBox.activated(1)
        compare(win.password.inputText, "", "choosing clears the key")
        win.password.inputText = "1234567"
        verify(!win.confirmEnabled)
        win.password.inputText = "12345678"
        waitForRendering(win)
        mouseClick(findChild(win, "confirmButton"))
        compare(lastJson("kMsgSetWifiList"), { ssid: "Lab", encrypt: 4, level: 2, pwd: "12345678" })
        reply("kMsgSetWifiList", { errorCode: 0 })
        compare(testBridge.countOf("kMsgGetNetwork"), 2)
    }

    function test_failedWifiOnANetworkPrinterReturnsToTheList() {
        w.mainStackView.push(Qt.createComponent("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWLANPage.qml"), {}, StackView.Immediate)
        page = null
        var p = w.mainStackView.currentItem
        tryVerify(function () { return testBridge.countOf("kMsgGetNetwork") === 1 })
        reply("kMsgGetNetwork", { errorCode: 0, wifiName: "Home" })
        p.send("kMsgSetWifiList", "{}")
        reply("kMsgSetWifiList", { errorCode: 8 })
        compare(w.mainStackView.depth, 1)
        compare(testBridge.countOf("kMsgGetNetwork"), 1, "no reload")
    }

    function test_kasoCopy() {
        use(printer("KC", "Zelmar KC62"))
        w.mainStackView.push(Qt.createComponent("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCopyPage.qml"), {}, StackView.Immediate)
        var p = w.mainStackView.currentItem
        p.initPage()
        waitForRendering(p)
        p.copies.value = 3; p.colorBox.currentIndex = 1; p.sizeBox.currentIndex = 2; p.qualityBox.currentIndex = 1
        mouseClick(p.startButton)
        verify(!p.startButton.enabled)
        compare(lastJson("kMsgKasoCopy"), { copies: 3, color: 1, copySize: 2, copyQuality: 1 })
        reply("kMsgKasoCopy", { errorCode: 4 })
        compare(w.messageBox2.messageText, StatusText.getZShellErrorString(4))
        verify(p.startButton.enabled, "a retry after a reply")
        w.messageBox2.close(); wait(0)
        mouseClick(p.startButton)
        reply("kMsgKasoCopy", { errorCode: 0 })
        compare(w.mainStackView.depth, 1)
    }

    function test_kasoIDCardCopyGoesThroughTheGuide() {
        use(printer("KC", "Zelmar KC61"))
        w.mainStackView.push(Qt.createComponent("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoIDCardCopyPage.qml"), {}, StackView.Immediate)
        var p = w.mainStackView.currentItem
        p.initPage()
        p.copies.value = 2
        waitForRendering(p)
        mouseClick(findChild(p, "nextButton"))
        var g = w.mainStackView.currentItem
        compare(g.objectName, "idcGuidePage")
        waitForRendering(g)
        mouseClick(findChild(g, "readyButton"))
        compare(lastJson("kMsgKasoIDCardCopy"), { copies: 2 })
        compare(testBridge.countOf("kMsgStartIDCardCopy"), 0, "each opener sends its own message")
        verify(!findChild(g, "readyButton").enabled)
        reply("kMsgKasoIDCardCopy", { errorCode: 0 })
        compare(w.mainStackView.depth, 1)
    }
}
