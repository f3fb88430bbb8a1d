import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import com.VeKitBridge 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// Run by test_pages_devsim on the real bridge: the main window over a private cupsd
// whose queues lead to simulated devices. The pages are driven by clicks; what reached
// each device is checked by the program afterwards. With PELK_SHOT_DIR set (under Xvfb)
// each state is also grabbed.
//   R72-V19, R72-V213  a laser MFP of the R72 series on V1.9 and V2.1.3
//   NoChip             an MFP without ID chip (V2.1.3): the copies
//   Faulty             the same model whose copy order is refused with a status
//   Kaso, Kaso-S       inkjet models (KC61, KS61): the worker's placeholder, no frame on the wire
TestCase {
    name: "PagesOnDevsim"
    when: windowShown
    readonly property string dir: pelkTestEnv.PELK_SHOT_DIR || ""
    property var w: null
    property var replies: ({})          // message id -> the bridge's last errorCode for it

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (deviceID !== DeviceInfo.currentPrinterName) return
            var r
            try { r = JSON.parse(msgJsonContent) } catch (e) { return }
            if (r.errorCode === undefined) return
            var m = replies
            m[msgID] = r.errorCode
            replies = m
        }
    }

    function entryIndex(queue) {
        var m = w.allDevicesListPage.printerModel
        for (var i = 0; i < m.count; ++i) if (m.get(i).queueName === queue) return i
        return -1
    }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        var queues = ["R72-V19", "R72-V213", "NoChip", "Faulty", "Kaso", "Kaso-S"]
        tryVerify(function () { return queues.every(function (q) { return entryIndex(q) >= 0 }) }, 30000, "the queues of the private cupsd")
    }
    function cleanupTestCase() { if (w) w.destroy() }
    function init() { replies = {} }
    // Toasts outlive their page for seconds: gone before the next picture.
    function clearToasts() {
        for (var i = w.toast.children.length - 1; i >= 0; --i) w.toast.children[i].destroy()
        wait(0)
    }
    function cleanup() {
        clearToasts()
        w.maskRectId.close()
        w.messageBox2.close()
        if (w.mainStackView.depth > 1) w.mainStackView.pop(null, StackView.Immediate)
        wait(0)
    }

    function select(queue, ready) {
        w.allDevicesListPage.choose(entryIndex(queue))
        compare(DeviceInfo.currentPrinterName, queue)
        if (ready)
            tryVerify(function () { return DeviceInfo.currentPrinterStatusCategorization === StatusText.StatusCategorization.Status_Ready },
                      60000, queue + " reports ready over SNMP")
    }
    function push(url) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var p = w.mainStackView.push(c, {}, StackView.Immediate)
        if (p.initPage) p.initPage()
        waitForRendering(p)
        return p
    }
    function grab(file) {
        if (dir === "") return
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 5000, file)
    }
    function awaitReply(msgID) {
        tryVerify(function () { return replies[msgID] !== undefined }, 30000, msgID + " answered")
        return replies[msgID]
    }
    function boxButton(type) {
        tryVerify(function () { return w.messageBox2.msgBox !== null })
        var b = findChild(w.messageBox2.msgBox, "button_" + type)
        verify(b, "button " + type)
        waitForRendering(w.contentItem)
        return b
    }
    function clickTab(settings, name) {
        mouseClick(findChild(settings, "tab_" + name))
        tryVerify(function () { return settings.subPage.status === Loader.Ready && settings.subPage.item !== null })
        waitForRendering(settings)
        return settings.subPage.item
    }
    function clickIn(page, name) {
        var item = findChild(page, name)
        var flick = findChild(page, "settingsFlick")
        var p = item.mapToItem(flick.contentItem, 0, 0)
        flick.contentY = Math.max(0, Math.min(p.y - 10, flick.contentHeight - flick.height))
        waitForRendering(page)
        mouseClick(item)
    }

    // ---- the stored bytes, Apply, Clear and Calibration on both protocol versions
    function test_1_advancedAndMaintenance_data() {
        return [{ tag: "V1.9", queue: "R72-V19", serial: "ZL19000001", fw: "FW-1.9.0" },
                { tag: "V2.1.3", queue: "R72-V213", serial: "ZL21300002", fw: "FW-2.1.3" }]
    }
    function test_1_advancedAndMaintenance(d) {
        select(d.queue, true)
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        tryVerify(function () { return s.subPage.item.objectName === "deviceInfoPage" && s.subPage.item.firmware === d.fw },
                  30000, "the firmware version the device reports")
        compare(findChild(s.subPage.item, "modelLabel").text, "Zelmar MZ1004DN")
        compare(findChild(s.subPage.item, "serialLabel").text, d.serial)
        grab("devsim-deviceinfo-" + d.tag + ".png")

        var a = clickTab(s, "Advanced")
        compare(a.objectName, "advancedPage")
        tryVerify(function () { return a.lastRead !== null }, 30000, "the stored bytes read")
        compare([a.topMargin.value, a.leftMargin.value, a.density.value], [1, -2, 2])
        verify(!a.humidity.visible, "this brand hides the switch")
        compare([a.lastRead.lowHumidityMode, a.lastRead.plateControlMode, a.lastRead.primaryCoolingMode], [1, 7, 3])
        verify(findChild(a, "applyButton").enabled, "enabled once read")
        grab("devsim-advanced-" + d.tag + ".png")
        a.topMargin.value = -1
        a.density.value = 3
        mouseClick(findChild(a, "applyButton"))
        compare(awaitReply("kMsgSetUserConfig"), 0)
        tryCompare(a, "waiting", "")
        compare(a.lastRead.leadingEdge, -1)
        grab("devsim-advanced-applied-" + d.tag + ".png")
        clearToasts()

        var m = clickTab(s, "Maint")
        compare(m.objectName, "maintenancePage")
        m.wakeShortMs = 50
        verify(!findChild(m, "resetToner").parent.visible, "no counter resets on the R72 series")
        grab("devsim-maintenance-" + d.tag + ".png")
        mouseClick(findChild(m, "clearFuser"))
        compare(awaitReply("kMsgClearFusingError"), 0)
        tryVerify(function () { return w.messageBox2.msgBox !== null }, 5000, "the cool-down advice")
        compare(w.messageBox2.titleType, ZMessageBox2.TitleType.TT_Warning)
        grab("devsim-maintenance-cleared-" + d.tag + ".png")
        mouseClick(boxButton(ZMessageBox2.ButtonType.BT_OK))
        tryVerify(function () { return w.messageBox2.msgBox === null })
        wait(0)                           // the box's shade goes with the next turn of the loop
        waitForRendering(w.contentItem)

        mouseClick(findChild(m, "calibrate"))
        grab("devsim-maintenance-calibrate-" + d.tag + ".png")
        mouseClick(boxButton(ZMessageBox2.ButtonType.BT_OK))
        compare(awaitReply("kMsgCalibrateScannerColor"), 0)
        verify(replies.kMsgPrinterWakeup === undefined || replies.kMsgPrinterWakeup === 0)
    }

    // ---- a model without ID chip: its toner counter is reset (after the wake-up);
    // then a 4-in-1 copy and an ID-card copy
    function test_2_tonerResetAndCopies() {
        select("NoChip", true)
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        var m = clickTab(s, "Maint")
        compare(m.objectName, "maintenancePage")
        m.wakeShortMs = 50
        var prop = DeviceInfo.getCurrentPrinterProperty()
        verify(prop.hasIDChip !== true)
        verify(findChild(m, "resetToner").parent.visible)
        verify(findChild(m, "resetToner").enabled, "no ID chip: the toner counter can be reset")
        compare(findChild(m, "resetDrum").enabled, prop.tonerWithDrum !== true)
        grab("devsim-maintenance-nochip.png")
        mouseClick(findChild(m, "resetToner"))
        mouseClick(boxButton(ZMessageBox2.ButtonType.BT_OK))
        compare(awaitReply("kMsgResetTonerCounter"), 0)
        compare(w.messageBox2.msgBox, null, "success shows nothing")
        w.mainStackView.pop(null, StackView.Immediate)
        waitForRendering(w.contentItem)

        var p = push("qrc:/qmlui/CopyPage/CopyPage.qml")
        clickIn(p, "nup2")
        grab("devsim-copy-4in1.png")
        mouseClick(p.startButton)
        compare(awaitReply("kMsgCopyResult"), 0)
        tryCompare(w.mainStackView, "depth", 1, 5000, "a copy under way closes the page")

        var id = push("qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
        id.paperSize.currentIndex = 1
        id.paperSize.activated(1)
        compare(id.mode, 3, "A5 is the horizontal layout")
        grab("devsim-idcard-horizontal.png")
        mouseClick(findChild(id, "nextButton"))
        var guide = w.mainStackView.currentItem
        compare(guide.objectName, "idcGuidePage")
        waitForRendering(guide)
        grab("devsim-idcard-guide.png")
        mouseClick(findChild(guide, "readyButton"))
        compare(awaitReply("kMsgIDCardCopyResult"), 0)
        tryCompare(w.mainStackView, "depth", 1, 5000, "back to the main page")
    }

    // ---- a status fault: the code's text, the page stays
    function test_3_copyFault() {
        select("Faulty", true)
        var p = push("qrc:/qmlui/CopyPage/CopyPage.qml")
        mouseClick(p.startButton)
        // The command path sends a refused order once more, then reports the refusal as -1.
        var code = awaitReply("kMsgCopyResult")
        compare(code, -1, "the refusal reaches the page")
        tryVerify(function () { return w.messageBox2.msgBox !== null })
        compare(w.messageBox2.messageText, StatusText.getZShellErrorString(code))
        verify(w.messageBox2.messageText !== "")
        verify(w.mainStackView.currentItem === p, "the page stays for another try")
        verify(p.startButton.enabled)
        grab("devsim-copy-fault.png")
    }

    function startFromTips(name) {
        var tips = w.maskRectId.loaderItem
        compare(tips.objectName, name)
        waitForRendering(tips)
        mouseClick(findChild(tips, "loadedBox"))
        mouseClick(findChild(tips, "startButton"))
    }

    // ---- the inkjet model: reads fail, writes are accepted, nothing is sent
    function test_4_kaso() {
        select("Kaso", false)
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        var got = []
        for (var i = 0; i < s.tabModel.count; ++i) got.push(s.tabModel.get(i).subType)
        compare(got, ["DeviceInfo", "WLAN", "PowerSave", "Maint"])
        verify(awaitReply("kMsgGetFWInfo") !== 0, "the placeholder fails every read")
        compare(s.subPage.item.firmware, "-")
        grab("devsim-kaso-deviceinfo.png")

        var wlan = clickTab(s, "WLAN")
        compare(wlan.objectName, "kasoWLANPage")
        verify(awaitReply("kMsgGetNetwork") !== 0)
        tryCompare(wlan, "waiting", "")
        grab("devsim-kaso-wlan.png")
        clearToasts()

        var ps = clickTab(s, "PowerSave")
        compare(ps.objectName, "powerSavePage")
        verify(awaitReply("kMsgGetPowerSaveTime") !== 0)
        tryCompare(ps, "waiting", "")
        compare(w.messageBox2.msgBox, null, "a failed read keeps the model's preset quietly")
        mouseClick(findChild(ps, "applyButton"))
        compare(awaitReply("kMsgSetPowerSaveTime"), 0)
        tryVerify(function () { return w.toast.children.length > 0 }, 5000, "the saved toast")
        compare(w.messageBox2.msgBox, null)
        grab("devsim-kaso-powersave.png")
        clearToasts()

        var m = clickTab(s, "Maint")
        compare(m.objectName, "kasoMaintenancePage")
        // The automatic calibration: its sheet is printed, the page says what follows.
        mouseClick(findChild(m, "calibrate0"))
        startFromTips("calibrationTipsPage")
        compare(awaitReply("kMsgPrintAligPage"), 0)
        compare(w.maskRectId.loaderItem.objectName, "kasoAutoAligmentPage")
        waitForRendering(w.maskRectId.loaderItem)
        grab("devsim-kaso-autocalibration.png")
        mouseClick(findChild(w.maskRectId.loaderItem, "gotItButton"))
        tryVerify(function () { return !w.maskRectId.visible })
        waitForRendering(w.contentItem)

        mouseClick(findChild(m, "cleanButton"))
        startFromTips("kasoCleanTipsPage")
        compare(awaitReply("kMsgCleanPrint"), 0, "the placeholder accepts every write")
        grab("devsim-kaso-cleaned.png")
        clearToasts()
        w.mainStackView.pop(null, StackView.Immediate)

        var c = push("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCopyPage.qml")
        c.copies.value = 2
        grab("devsim-kaso-copy.png")
        mouseClick(c.startButton)
        compare(awaitReply("kMsgKasoCopy"), 0)
        tryCompare(w.mainStackView, "depth", 1, 5000)

        var id = push("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoIDCardCopyPage.qml")
        mouseClick(findChild(id, "nextButton"))
        var guide = w.mainStackView.currentItem
        compare(guide.objectName, "idcGuidePage")
        waitForRendering(guide)
        mouseClick(findChild(guide, "readyButton"))
        compare(awaitReply("kMsgKasoIDCardCopy"), 0)
        tryCompare(w.mainStackView, "depth", 1, 5000)
    }

    // ---- the single-function inkjet model: an alignment list submitted through the placeholder
    function test_5_kasoAlignment() {
        select("Kaso-S", false)
        var s = push("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml")
        var m = clickTab(s, "Maint")
        mouseClick(findChild(m, "calibrate1"))
        startFromTips("calibrationTipsPage")
        compare(awaitReply("kMsgPrintAligPage"), 0)
        var a = w.transparentMaskId.loaderItem
        compare(a.objectName, "kasoAligmentPage")
        waitForRendering(a)
        grab("devsim-kaso-alignment.png")
        var submit = findChild(a, "submitButton")
        verify(submit.visible)
        verify(!submit.enabled, "not before the list's end")
        findChild(a, "itemList").positionViewAtEnd()
        tryVerify(function () { return submit.enabled }, 5000, "at the list's end")
        waitForRendering(a)
        grab("devsim-kaso-alignment-end.png")
        mouseClick(submit)
        compare(awaitReply("kMsgSetAligList"), 0)
        var result = findChild(a, "overlay").item
        tryVerify(function () { return result !== null && result.objectName === "kasoAligmentResultPage" })
        verify(result.success)
        grab("devsim-kaso-alignment-result.png")
        mouseClick(findChild(result, "homeButton"))
        tryVerify(function () { return !w.transparentMaskId.visible })
    }
}
