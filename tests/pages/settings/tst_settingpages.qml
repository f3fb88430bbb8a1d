import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The settings pages in the main window, fed and recorded by the bridge double.
TestCase {
    name: "SettingPages"
    when: windowShown
    property var w: null
    property var page: null

    function printer(name, model, prop, extra) {
        var p = { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: "socket://127.0.0.2:9100",
                  connectTo: "127.0.0.2", status: 0, isConnected: true, serialNumber: "", jsonProperty: prop }
        if (extra) for (var k in extra) p[k] = extra[k]
        return p
    }
    function setPrinters(list, current) {
        DeviceInfo.printerListJson = list
        DeviceInfo.currentPrinterModelName = list[current].makeAndModel
        DeviceInfo.currentPrinterName = list[current].name
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Ready
    }
    function init() {
        testHost.setContextProperty("OEM_BRAND", undefined)
        DeviceInfo.printerListJson = []
        DeviceInfo.currentPrinterName = ""
        DeviceInfo.currentPrinterModelName = ""
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        if (page) page.destroy()
        page = null
        w.messageBox2.close(); w.destroy(); w = null; wait(0)
    }
    function open(url, props) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var p = props || {}
        p.window = w
        page = c.createObject(w.contentItem, p)
        verify(page)
        return page
    }
    function reply(name, msgID, obj) { testBridge.emitMessage(name, msgID, JSON.stringify(obj)) }
    function lastJson(msgID) { var s = testBridge.sentOf(msgID); return JSON.parse(s[s.length - 1].json) }
    function waitSent(msgID, n) { tryVerify(function () { return testBridge.countOf(msgID) >= (n || 1) }) }

    // ---- DeviceSettingPage
    function test_tabsFollowThePrinter_data() {
        return [
            { tag: "laser with both networks", model: "Zelmar MZ1004DN", prop: { hasWiFi: true, hasWiredNetwork: true, type: "MFP" },
              tabs: ["DeviceInfo", "WLAN", "Ethernet", "PowerSave", "Maint", "Advanced"],
              texts: ["Device Info", "WLAN", "Ethernet", "Power Save", "Maint.", "Advanced"] },
            { tag: "laser without Wi-Fi", model: "Zelmar MZ1004DN", prop: { type: "MFP" },
              tabs: ["DeviceInfo", "PowerSave", "Maint", "Advanced"], texts: ["Device Info", "Power Save", "Maint.", "Advanced"] },
            { tag: "Kaso", model: "Zelmar KC61", prop: { hasWiFi: true, type: "MFP" },
              tabs: ["DeviceInfo", "WLAN", "PowerSave", "Maint"], texts: ["Device Info", "WLAN", "Power Save", "Maint."] }
        ]
    }
    function test_tabsFollowThePrinter(d) {
        setPrinters([printer("P1", d.model, d.prop)], 0)
        open("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        page.initPage()
        var got = [], texts = []
        for (var i = 0; i < page.tabModel.count; ++i) { got.push(page.tabModel.get(i).subType); texts.push(page.tabModel.get(i).name) }
        compare(got, d.tabs)
        compare(texts, d.texts)
        compare(page.tabModel.get(0).checked, true)
        compare(page.subPage.source.toString(), "qrc:/qmlui/DeviceSettingPage/OTAUpgrade/DeviceInfoPage.qml")
        compare(testBridge.countOf("kMsgGetFWInfo"), 1, "the information tab asks for the firmware information")
    }

    function test_tabClicksLoadTheirPages() {
        setPrinters([printer("K1", "Zelmar KS61", { hasWiFi: true })], 0)
        open("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        page.initPage()
        waitForRendering(page)
        mouseClick(findChild(page, "tab_Maint"))
        compare(page.subPage.source.toString(), "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoMaintenancePage.qml")
        compare(page.tabModel.get(0).checked, false)
        compare(page.tabModel.get(3).checked, true)
        mouseClick(findChild(page, "tab_WLAN"))
        compare(page.subPage.source.toString(), "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWLANPage.qml")
        mouseClick(findChild(page, "tab_PowerSave"))
        verify(page.subPage.item)
        compare(page.subPage.item.preset.value, 5, "initPage(model) gave the Kaso preset")
        var backs = 0
        page.backMain.connect(function () { ++backs })
        mouseClick(findChild(page, "backButton"))
        compare(backs, 1)
        compare(page.subPage.source.toString(), "")
    }

    function test_deviceInfoShowsTheReply() {
        setPrinters([printer("P1", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/DeviceInfoPage.qml")
        waitSent("kMsgGetFWInfo")
        reply("Other", "kMsgGetFWInfo", { errorCode: 0, deviceModel: "X", SerialNumber: "NOPE", FWVersion: "0" })
        compare(findChild(page, "serialLabel").text, "-", "another printer's reply is not shown")
        reply("P1", "kMsgGetFWInfo", { errorCode: 0, deviceModel: "Zelmar MZ1004DN", SerialNumber: "SN42", FWVersion: "V1.9" })
        compare(findChild(page, "modelLabel").text, "Zelmar MZ1004DN")
        compare(findChild(page, "serialLabel").text, "SN42")
        compare(findChild(page, "firmwareLabel").text, "Firmware version: V1.9")
    }

    // ---- PowerSavePage
    function test_sleepReadSelects_data() {
        return [
            { tag: "254 on a laser", model: "Zelmar PZ9999", v: 254, custom: false },
            { tag: "R72 1", model: "Zelmar MZ1004DN", v: 1, custom: false },
            { tag: "R72 7", model: "Zelmar MZ1004DN", v: 7, custom: true, slider: 7 },
            { tag: "Kaso 5", model: "Zelmar KC62", v: 5, custom: false }
        ]
    }
    function test_sleepReadSelects(d) {
        setPrinters([printer("P1", d.model, {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/PowerSavePage.qml")
        page.initPage(d.model)
        waitSent("kMsgGetPowerSaveTime")
        verify(w.maskRectId.visible, "the mask is open while reading")
        reply("P1", "kMsgGetPowerSaveTime", { errorCode: 0, powerSaveTime: d.v })
        verify(!w.maskRectId.visible)
        compare(page.modeBox.currentIndex, d.custom ? 1 : 0)
        compare(findChild(page, "customRow").visible, d.custom)
        if (d.custom) compare(page.slider.value, d.slider)
    }

    function test_sleepTypedClampsAndApplies() {
        setPrinters([printer("P1", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/PowerSavePage.qml")
        page.initPage("Zelmar MZ1004DN")
        waitSent("kMsgGetPowerSaveTime")
        reply("P1", "kMsgGetPowerSaveTime", { errorCode: 0, powerSaveTime: 7 })
        waitForRendering(page)
        var f = page.valueField
        mouseClick(f)
        keyClick(Qt.Key_A, Qt.ControlModifier); keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_7); keyClick(Qt.Key_5)
        compare(f.text, "60", "75 over a maximum of 60")
        compare(page.slider.value, 60)
        keyClick(Qt.Key_A, Qt.ControlModifier); keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Tab)
        f.focus = false
        compare(f.text, "60", "an empty field takes the slider's value")
        mouseClick(findChild(page, "applyButton"))
        compare(lastJson("kMsgSetPowerSaveTime"), { powerSaveTime: 60 })
        reply("P1", "kMsgSetPowerSaveTime", { errorCode: 0 })
        verify(w.messageBox2.msgBox === null)
    }

    function test_sleepDefaultSendsThePreset_data() {
        return [{ tag: "laser", model: "Zelmar PZ9999", v: 254 }, { tag: "R72", model: "Zelmar MZ1004DN", v: 1 },
                { tag: "Kaso", model: "Zelmar KS61", v: 5 }]
    }
    function test_sleepDefaultSendsThePreset(d) {
        setPrinters([printer("P1", d.model, {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/PowerSavePage.qml")
        page.initPage(d.model)
        waitSent("kMsgGetPowerSaveTime")
        reply("P1", "kMsgGetPowerSaveTime", { errorCode: 5 })
        compare(page.modeBox.currentIndex, 0, "a failed read leaves the default")
        mouseClick(findChild(page, "applyButton"))
        compare(lastJson("kMsgSetPowerSaveTime"), { powerSaveTime: d.v })
        reply("P1", "kMsgSetPowerSaveTime", { errorCode: 3 })
        verify(w.messageBox2.msgBox !== null)
        compare(w.messageBox2.messageText, "Operation failed!")
    }

    function test_sleepUnansweredFailsAfterItsTime() {
        setPrinters([printer("P1", "Zelmar PZ9999", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/PowerSavePage.qml", { replyTimeoutMs: 50 })
        waitSent("kMsgGetPowerSaveTime")
        tryVerify(function () { return !w.maskRectId.visible }, 5000, "the mask does not lock the window")
        verify(findChild(page, "applyButton").enabled)
    }

    function test_sleepPrinterChangeReadsAgain() {
        setPrinters([printer("P1", "Zelmar PZ9999", {}), printer("K", "Zelmar KC61", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/PowerSavePage.qml")
        page.initPage("Zelmar PZ9999")
        waitSent("kMsgGetPowerSaveTime")
        DeviceInfo.currentPrinterModelName = "Zelmar KC61"
        DeviceInfo.currentPrinterName = "K"
        compare(testBridge.sentOf("kMsgGetPowerSaveTime")[1].deviceID, "K")
        compare(page.preset.value, 5)
        reply("P1", "kMsgGetPowerSaveTime", { errorCode: 0, powerSaveTime: 9 })
        compare(page.modeBox.currentIndex, 0, "the first printer's late reply is not shown")
        reply("K", "kMsgGetPowerSaveTime", { errorCode: 0, powerSaveTime: 9 })
        compare(page.modeBox.currentIndex, 1)
        mouseClick(findChild(page, "applyButton"))
        compare(testBridge.sentOf("kMsgSetPowerSaveTime")[0].deviceID, "K")
    }

    // ---- AdvancedPage
    function test_advancedReadsAndWritesBack_data() {
        return [
            { tag: "brand shows the switch", brand: "ZELMAR_GROUP", shown: true, low: 0 },
            { tag: "other brand keeps the value read", brand: "ZELMAR", shown: false, low: 1 }
        ]
    }
    function test_advancedReadsAndWritesBack(d) {
        testHost.setContextProperty("OEM_BRAND", d.brand)
        setPrinters([printer("P1", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/AdvancedPage.qml")
        waitSent("kMsgGetUserConfig")
        compare(page.humidity.visible, d.shown)
        verify(!findChild(page, "applyButton").enabled, "no Apply before a read")
        reply("P1", "kMsgGetUserConfig", { errorCode: 0, leadingEdge: 1, sideToSide: -4, imageDensity: 2, lowHumidityMode: 1,
                                           plateControlMode: 6, primaryCoolingMode: 3 })
        compare([page.topMargin.value, page.leftMargin.value, page.density.value], [1, -4, 2])
        compare(page.humidity.checked, true)
        if (d.shown) mouseClick(findChild(page.humidity, "switch"))
        mouseClick(findChild(page.topMargin, "plus"))
        mouseClick(findChild(page, "applyButton"))
        compare(lastJson("kMsgSetUserConfig"), { leadingEdge: 2, sideToSide: -4, imageDensity: 2, lowHumidityMode: d.low,
                                                  plateControlMode: 6, primaryCoolingMode: 3 })
        reply("P1", "kMsgSetUserConfig", { errorCode: 0 })
        verify(w.messageBox2.msgBox === null)
    }

    function test_advancedFailedReadKeepsApplyOff() {
        setPrinters([printer("P1", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/AdvancedPage.qml")
        waitSent("kMsgGetUserConfig")
        reply("P1", "kMsgGetUserConfig", { errorCode: 12 })
        verify(!w.maskRectId.visible)
        verify(!findChild(page, "applyButton").enabled)
        compare([page.topMargin.value, page.leftMargin.value, page.density.value], [0, 0, 0])
    }

    function test_advancedPrinterChangeReadsAgain() {
        setPrinters([printer("P1", "Zelmar MZ1004DN", {}), printer("P2", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/AdvancedPage.qml")
        waitSent("kMsgGetUserConfig")
        reply("P1", "kMsgGetUserConfig", { errorCode: 0, leadingEdge: 1, sideToSide: 1, imageDensity: 1, lowHumidityMode: 0,
                                           plateControlMode: 2, primaryCoolingMode: 0 })
        DeviceInfo.currentPrinterName = "P2"
        compare(testBridge.countOf("kMsgGetUserConfig"), 2)
        compare(testBridge.sentOf("kMsgGetUserConfig")[1].deviceID, "P2")
        verify(!findChild(page, "applyButton").enabled, "P1's values are never written to P2")
        reply("P1", "kMsgGetUserConfig", { errorCode: 0, leadingEdge: -1, sideToSide: 0, imageDensity: 0, lowHumidityMode: 0,
                                           plateControlMode: 2, primaryCoolingMode: 0 })
        verify(!findChild(page, "applyButton").enabled, "a reply for the other printer is not this page's")
        reply("P2", "kMsgGetUserConfig", { errorCode: 0, leadingEdge: 0, sideToSide: 2, imageDensity: -1, lowHumidityMode: 0,
                                           plateControlMode: 9, primaryCoolingMode: 1 })
        mouseClick(findChild(page, "applyButton"))
        var s = testBridge.sentOf("kMsgSetUserConfig")
        compare(s[0].deviceID, "P2")
        compare(JSON.parse(s[0].json).plateControlMode, 9)
    }

    // ---- MaintenancePage
    function test_maintenanceStatesFollowThePrinter() {
        setPrinters([printer("A", "Zelmar PZ9999", { hasIDChip: true, tonerWithDrum: false, type: "MFP" }),
                     printer("B", "Zelmar PZ9999", { type: "SFP" }),
                     printer("C", "Zelmar MZ1004DN", { type: "MFP" })], 0)
        open("qrc:/qmlui/DeviceSettingPage/MaintenancePage.qml")
        compare(findChild(page, "resetToner").enabled, false)
        compare(findChild(page, "resetDrum").enabled, true)
        compare(findChild(page, "calibrate").parent.visible, true)
        DeviceInfo.currentPrinterName = "B"
        compare(findChild(page, "resetToner").enabled, true, "an absent key is false")
        compare(findChild(page, "calibrate").parent.visible, false)
        DeviceInfo.currentPrinterModelName = "Zelmar MZ1004DN"
        DeviceInfo.currentPrinterName = "C"
        compare(findChild(page, "resetToner").parent.visible, false, "R72 hides the consumables")
    }

    function boxButton(text) {
        var found = null
        function walk(o) {
            if (found || !o) return
            if (o.text === text && o.clicked !== undefined) { found = o; return }
            var ch = o.children
            for (var i = 0; ch && i < ch.length; ++i) walk(ch[i])
        }
        walk(w.messageBox2.msgBox)
        return found
    }

    function test_clearWhileAsleepWaitsThroughSleepAndBusy() {
        setPrinters([printer("P1", "Zelmar PZ9999", { type: "MFP" })], 0)
        open("qrc:/qmlui/DeviceSettingPage/MaintenancePage.qml", { wakeShortMs: 20, wakeLongMs: 40 })
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Sleep
        mouseClick(findChild(page, "clearFuser"))
        compare(testBridge.countOf("kMsgPrinterWakeup"), 1, "the wake-up goes at once")
        compare(page.wakeTimer.interval, 40, "the long wait from sleep")
        var ticks = 0
        page.wakeTimer.triggered.connect(function () { ++ticks })
        tryVerify(function () { return ticks >= 2 })
        compare(testBridge.countOf("kMsgClearFusingError"), 0, "waits while asleep")
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Busy
        var t = ticks
        tryVerify(function () { return ticks >= t + 2 })
        compare(testBridge.countOf("kMsgClearFusingError"), 0, "waits while busy")
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Ready
        waitSent("kMsgClearFusingError")
        verify(!page.wakeTimer.running)
        var order = testBridge.sent().map(function (m) { return m.msgID })
        verify(order.indexOf("kMsgPrinterWakeup") < order.indexOf("kMsgClearFusingError"))
        reply("P1", "kMsgClearFusingError", { errorCode: 0 })
        verify(w.messageBox2.msgBox !== null)
        compare(w.messageBox2.messageText, "Turn off the printer and let it cool to room temperature before turning it on again.")
    }

    function test_resetConfirmsAndWakesWithTheShortTick() {
        setPrinters([printer("P1", "Zelmar PZ9999", { type: "MFP" })], 0)
        open("qrc:/qmlui/DeviceSettingPage/MaintenancePage.qml", { wakeShortMs: 20, wakeLongMs: 100000 })
        mouseClick(findChild(page, "resetToner"))
        verify(w.messageBox2.msgBox !== null)
        compare(w.messageBox2.messageText, "This operation will reset the toner to 100%. Please confirm the new toner cartridge has been replaced before performing this.  Do you want to continue?")
        compare(testBridge.countOf("kMsgPrinterWakeup"), 0, "nothing before OK")
        mouseClick(boxButton("OK"))
        compare(page.wakeTimer.interval, 20)
        waitSent("kMsgResetTonerCounter")
        reply("P1", "kMsgResetTonerCounter", { errorCode: 0 })
        verify(w.messageBox2.msgBox === null, "success shows nothing")
        mouseClick(findChild(page, "resetDrum"))
        mouseClick(boxButton("Cancel"))
        wait(60)
        compare(testBridge.countOf("kMsgResetDrumCounter"), 0)
        compare(testBridge.countOf("kMsgPrinterWakeup"), 1)
    }

    function test_calibrationDoesNotWake() {
        setPrinters([printer("P1", "Zelmar PZ9999", { type: "MFP" })], 0)
        open("qrc:/qmlui/DeviceSettingPage/MaintenancePage.qml")
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Sleep
        mouseClick(findChild(page, "calibrate"))
        mouseClick(boxButton("OK"))
        compare(testBridge.countOf("kMsgCalibrateScannerColor"), 1)
        compare(testBridge.countOf("kMsgPrinterWakeup"), 0)
        reply("P1", "kMsgCalibrateScannerColor", { errorCode: 9 })
        compare(w.messageBox2.messageText, "Operation failed!")
    }

    function test_waitingActionIsDroppedOnPrinterChange() {
        setPrinters([printer("P1", "Zelmar PZ9999", { type: "MFP" }), printer("P2", "Zelmar PZ9999", { type: "MFP" })], 0)
        open("qrc:/qmlui/DeviceSettingPage/MaintenancePage.qml", { wakeShortMs: 20 })
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Busy
        mouseClick(findChild(page, "clearFuser"))
        DeviceInfo.currentPrinterName = "P2"
        DeviceInfo.currentPrinterStatusCategorization = StatusText.StatusCategorization.Status_Ready
        wait(80)
        compare(testBridge.countOf("kMsgClearFusingError"), 0, "P1's action never reaches P2")
        verify(!page.wakeTimer.running)
        mouseClick(findChild(page, "clearFuser"))
        mouseClick(findChild(page, "clearFuser"))
        waitSent("kMsgClearFusingError")
        wait(80)
        compare(testBridge.countOf("kMsgClearFusingError"), 1, "one waits at a time")
        compare(testBridge.sentOf("kMsgClearFusingError")[0].deviceID, "P2")
    }
}
