import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import pelk.wifi 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The USB pages in the main window with a scripted AddDevice, the bridge double
// and the network settings model answered by the test. Waits are shortened.
TestCase {
    name: "UsbPages"
    when: windowShown
    property var w: null
    property var page: null
    property bool systemHasQueue: false
    readonly property string pos: "configWIFI"

    function usb(name, serial) {
        return { name: name, url: "usb://Zelmar/" + name.split(" ")[1] + "?serial=" + serial, type: 0, serial: serial,
                 serviceName: "", vid: 0, pid: 0, mibOid: "" }
    }
    function queue(name, model, uri, serial) {
        return { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: uri, status: 0,
                 isConnected: true, serialNumber: serial, jsonProperty: { hasWiFi: true } }
    }
    // The bridge's printer list: the device list's queues and DeviceInfo's list.
    function setQueues(list) { testBridge.emitMessage("", "kMsgPrinterList", JSON.stringify(list)) }
    function calls(kind) {
        return testHost.addDeviceCalls().filter(function (c) { return c[0] === kind })
    }
    function open(url, queues) {
        testHost.clearAddDeviceCalls()
        testBridge.clear()
        systemHasQueue = false
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        setQueues(queues || [])
        var pc = Qt.createComponent(url)
        verify(pc.status === Component.Ready, pc.errorString())
        page = w.mainStackView.push(pc, { window: w, platform: { existSysPrinterList: function (sn) { return systemHasQueue } } },
                                    StackView.Immediate)
        verify(page)
        waitForRendering(w.contentItem)
        return page
    }
    function openWifiFlow(queues) {
        open("qrc:/qmlui/SearchAddPage/SearchUSBDevicesView.qml", queues)
        page.usbWaitInterval = 10; page.statusPollInterval = 10; page.addressPollInterval = 10
        page.scopeId = ""
    }
    function cleanup() {
        if (page && page.resultPage) page.resultPage.destroy()
        w.messageBox2.close(); w.maskRectId.close(); w.destroy(); w = null; page = null
        DeviceInfo.printerListJson = []
        NetConfigs.wifiConfigsV4.IPAddress = ""
        AppSettings.usbDevDetectedWinCtrl = false
        wait(0)
    }
    function boxText() { return w.messageBox2.messageText }
    function found(list) { page.addDeviceObject.usbDeviceListChanged(JSON.stringify(list)) }
    function card() { tryVerify(function () { return w.maskRectId.visible && w.maskRectId.loaderItem && w.maskRectId.loaderItem.startConnecting !== undefined }); return w.maskRectId.loaderItem }
    function wifiWindow() {
        tryVerify(function () { var i = w.maskRectId.loaderItem; return w.maskRectId.visible && i && i.objectName === "wifiSettingWindow" })
        return w.maskRectId.loaderItem
    }
    // Start Connect on the found printer; the system creates its USB queue in the wait.
    function toWifiWindow(model, serial) {
        found([usb(model, serial)])
        mouseClick(findChild(card(), "connectButton"))
        tryVerify(function () { return w.maskRectId.loaderItem && w.maskRectId.loaderItem.msg1Text === "Device adding" })
        setQueues([queue("Zelmar_PZ3004DW-USB", model, "usb://Zelmar/PZ3004DW?serial=" + serial, serial)])
        return wifiWindow()
    }

    function test_whatAUsbSearchFinds_data() {
        return [
            { tag: "nothing", list: [], text: "No USB devices found\n Please confirm that the device has been connected using a USB cable" },
            { tag: "two printers", list: [usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar PZ8584DW", "SN2")],
              text: "Multiple USB devices are currently recognized connected\n Please insert the USB in sequence to add devices" },
            { tag: "no Wi-Fi", list: [usb("Zelmar MZ1004DN", "SN3")],
              text: "This device does not support Wi-Fi configuration.\n Please return and choose 'USB Connection Only' to add." },
        ]
    }
    function test_whatAUsbSearchFinds(d) {
        openWifiFlow()
        compare(calls("searchDevice"), [["searchDevice", 1]])
        found(d.list)
        tryCompare(w.messageBox2, "messageText", d.text)
        compare(calls("addPrinter").length, 0)
        verify(!w.maskRectId.visible)
    }

    function test_cancelAddsOnlyTheUsbQueueAfterTheWait() {
        openWifiFlow()
        found([usb("Zelmar PZ3004DW", "SN1")])
        var c = card()
        compare(c.printerName, "Zelmar PZ3004DW")
        mouseClick(findChild(c, "cancelButton"))
        tryVerify(function () { return calls("addPrinter").length === 1 }, 5000)
        compare(calls("addPrinter")[0].slice(1), ["Zelmar PZ3004DW", "Zelmar PZ3004DW", "usb://Zelmar/PZ3004DW?serial=SN1", 0])
        compare(page.waitTicks, 3)
        verify(testBridge.updatePrinterWatchListManualCalls >= 4, "asked at the start and at each tick")
        page.addDeviceObject.printerAdded(true, "Zelmar_PZ3004DW-USB", 0)
        verify(page.resultPage)
        verify(page.resultPage.usbSuccess)
        verify(!page.resultPage.wifiSuccess)
        compare(findChild(page.resultPage, "usbRow").text, "USB add success")
        compare(findChild(page.resultPage, "wifiRow").text, "WI-FI add failed")
        verify(!findChild(page.resultPage, "addressText").visible)
        var tabs = []
        var seen = function (c, e, d) { if (e === "TabBarIndexChanged") tabs.push(d) }
        NotificationCenter.postEvent.connect(seen)
        mouseClick(findChild(page.resultPage, "startButton"))
        NotificationCenter.postEvent.disconnect(seen)
        compare(tabs, [0])
        compare(w.mainStackView.depth, 1)
        page = null
    }

    function test_aQueueTheSystemAddsInTheWaitIsNotAddedAgain() {
        openWifiFlow()
        page.usbWaitInterval = 100000  // the list change comes first
        toWifiWindow("Zelmar PZ3004DW", "SN1")
        compare(calls("addPrinter").length, 0, "no second USB queue")
        compare(AppSettings.currentPrinterName, "Zelmar_PZ3004DW-USB")
        var win = w.maskRectId.loaderItem
        compare(win.ctrlPosition, pos)
        compare(win.targetPrinter, "Zelmar_PZ3004DW-USB")
        verify(win.isSetWIFI)
        verify(win.isAddDevice)
        var current = testBridge.sentOf("kMsgSetCurrentPrinter")
        compare(current.length, 2, "the device list's choice and the page's")
        compare(current[1].deviceID, "Zelmar_PZ3004DW-USB")
        // The system's queue found when the wait ends: no add either.
        systemHasQueue = true
        wait(50)
        compare(calls("addPrinter").length, 0)
    }

    function test_anExistingUsbQueueGoesStraightToTheWifi() {
        openWifiFlow([queue("Zelmar_PZ3004DW-USB", "Zelmar PZ3004DW", "usb://Zelmar/PZ3004DW?serial=SN1", "SN1")])
        found([usb("Zelmar PZ3004DW", "SN1")])
        mouseClick(findChild(card(), "connectButton"))
        var win = wifiWindow()
        compare(win.targetPrinter, "Zelmar_PZ3004DW-USB")
        compare(calls("addPrinter").length, 0)
        verify(page.wifiSetupRunning)
        win.closing()   // the Wi-Fi window's Cancel
        verify(!page.wifiSetupRunning)
        verify(!w.maskRectId.visible)
        NetConfigs.wifiChanged(0, pos)
        verify(!findChild(page, "statusTimer").running, "a late answer starts nothing")
    }

    // An R72 model: Wi-Fi set, then status reads, then address rounds.
    function test_wifiStatuses_data() {
        return [
            { tag: "1", status: 1, text: "Connection failed, please try again." },
            { tag: "2", status: 2, text: "Connection failed, please try again." },
            { tag: "4", status: 4, text: "Connection failed, please try again." },
            { tag: "5 wrong key", status: 5, text: "The network security key is incorrect, Please try again." },
            { tag: "6", status: 6, text: "Operation failed!" },
            { tag: "read failed", status: -1, text: "Operation failed!" },
            { tag: "still connecting at the last read", status: 3, text: "Connection failed, please try again." },
            { tag: "set refused", status: null, text: "Operation failed!" },
        ]
    }
    function test_wifiStatuses(d) {
        openWifiFlow()
        page.statusPollInterval = 100000
        var win = toWifiWindow("Zelmar PZ3004DW", "SN1")
        win.configNetwork()
        tryVerify(function () { return w.maskRectId.loaderItem && w.maskRectId.loaderItem.msg1Text === "Verifying and connecting" })
        if (d.status === null) {
            NetConfigs.wifiChanged(3, pos)
        } else {
            NetConfigs.wifiChanged(0, pos)
            compare(findChild(page, "statusTimer").running, true)
            if (d.status === -1) {
                NetConfigs.readWiFiConfigStatusFinished(-1, pos)
            } else if (d.status === 3) {
                // 11 reads, each still connecting; the tick after the last ends it.
                page.statusPollInterval = 10
                tryVerify(function () { return !findChild(page, "statusTimer").running }, 5000)
                compare(page.statusReads, 11)
            } else {
                NetConfigs.wifiConfigStatusChanged(3, "settingWIFI")   // another page's read
                NetConfigs.wifiConfigStatusChanged(3, pos)
                verify(findChild(page, "statusTimer").running, "3: still connecting")
                NetConfigs.wifiConfigStatusChanged(d.status, pos)
            }
        }
        tryCompare(w.messageBox2, "messageText", d.text)
        verify(!findChild(page, "replyTimer").running)
        verify(!findChild(page, "statusTimer").running)
        verify(!findChild(page, "addressTimer").running)
        verify(!page.wifiSetupRunning)
        verify(!w.maskRectId.visible)
        compare(calls("addPrinter").length, 0)
    }

    function test_aConnectedR72PrinterGetsItsNetworkQueue() {
        openWifiFlow()
        page.statusPollInterval = 100000
        page.addressPollInterval = 100000
        toWifiWindow("Zelmar PZ3004DW", "SN1")
        NetConfigs.wifiChanged(0, pos)
        NetConfigs.wifiConfigStatusChanged(0, pos)
        verify(findChild(page, "addressTimer").running)
        page.addressPollInterval = 10
        tryVerify(function () { return page.addressRounds >= 1 })
        compare(NetConfigs.targetPrinter, "Zelmar_PZ3004DW-USB")
        NetConfigs.wifiConfigsV4.IPAddress = "0.0.0.0"
        NetConfigs.wifiConfigsV4.IPAddress = "198.51.100.9"
        NetConfigs.configsV4Changed(false, pos)   // the wired side counts for nothing
        compare(calls("addPrinter").length, 0)
        NetConfigs.configsV4Changed(true, pos)
        compare(calls("addPrinter").length, 1)
        compare(calls("addPrinter")[0].slice(1), ["Zelmar PZ3004DW", "Zelmar PZ3004DW", "198.51.100.9", 1])
        verify(!findChild(page, "addressTimer").running)
        page.addDeviceObject.printerAdded(true, "Zelmar_PZ3004DW-Network", 1)
        verify(page.resultPage)
        verify(page.resultPage.wifiSuccess && page.resultPage.usbSuccess)
        compare(findChild(page.resultPage, "addressText").text, "198.51.100.9")
        verify(findChild(page.resultPage, "addressText").visible)
        compare(AppSettings.currentPrinterName, "Zelmar_PZ3004DW-Network")
    }

    function test_aPrinterWithoutAnAddressEndsAfterSevenRounds() {
        openWifiFlow()
        toWifiWindow("Zelmar PZ8584DW", "SN2")   // not R72: straight to the address rounds
        NetConfigs.wifiChanged(0, pos)
        verify(!findChild(page, "statusTimer").running)
        tryVerify(function () { return page.resultPage !== null }, 5000)
        compare(page.addressRounds, 7)
        verify(!page.resultPage.wifiSuccess)
        verify(page.resultPage.usbSuccess)
        compare(calls("addPrinter").length, 0)
    }

    function test_aFailedNetworkAddShowsTheError() {
        openWifiFlow()
        page.addressPollInterval = 100000
        toWifiWindow("Zelmar PZ8584DW", "SN2")
        NetConfigs.wifiChanged(0, pos)
        NetConfigs.wifiConfigsV4.IPAddress = "198.51.100.9"
        NetConfigs.configsV4Changed(true, pos)
        compare(calls("addPrinter").length, 1)
        page.addDeviceObject.printerAdded(false, "Failed: lpadmin: no", 1)
        tryCompare(w.messageBox2, "messageText", "Added device failed!")
        verify(page.resultPage === null)
    }

    function test_anInkjetPrinterSetsItsWifiThroughTheBridge() {
        openWifiFlow()
        found([usb("Zelmar KC61", "SN5")])
        mouseClick(findChild(card(), "connectButton"))
        setQueues([queue("Zelmar_KC61-USB", "Zelmar KC61", "usb://Zelmar/KC61?serial=SN5", "SN5")])
        tryVerify(function () { var i = w.maskRectId.loaderItem; return i && i.objectName === "kasoWiFiSettingWindow" })
        compare(testBridge.sentOf("kMsgGetWifiList").length, 1)
        compare(testBridge.sentOf("kMsgSetCurrentPrinter").length, 1, "the device list's choice only")
        var choice = JSON.stringify({ ssid: "Office", password: "12345678", encrypt: 3 })
        w.maskRectId.loaderItem.closing(choice)
        var sent = testBridge.sentOf("kMsgSetWifiList")
        compare(sent.length, 1)
        compare(sent[0].json, choice)
        compare(sent[0].deviceID, "Zelmar_KC61-USB")
        testBridge.emitMessage("Zelmar_KC61-USB", "kMsgSetWifiList", JSON.stringify({ errorCode: 0 }))
        compare(testBridge.sentOf("kMsgGetNetwork").length, 1)
        testBridge.emitMessage("Zelmar_KC61-USB", "kMsgGetNetwork", JSON.stringify({ errorCode: 0, wifiName: "Office", IPAddress: "198.51.100.12" }))
        compare(calls("addPrinter").length, 1)
        compare(calls("addPrinter")[0].slice(1), ["Zelmar KC61", "Zelmar KC61", "198.51.100.12", 1])
    }

    function test_anInkjetWifiRefusalEndsTheSetUp() {
        openWifiFlow()
        found([usb("Zelmar KS61", "SN6")])
        mouseClick(findChild(card(), "connectButton"))
        setQueues([queue("Zelmar_KS61-USB", "Zelmar KS61", "usb://Zelmar/KS61?serial=SN6", "SN6")])
        tryVerify(function () { var i = w.maskRectId.loaderItem; return i && i.objectName === "kasoWiFiSettingWindow" })
        w.maskRectId.loaderItem.closing(JSON.stringify({ ssid: "Office" }))
        testBridge.emitMessage("Zelmar_KS61-USB", "kMsgSetWifiList", JSON.stringify({ errorCode: 4 }))
        verify(!page.wifiSetupRunning)
        compare(testBridge.sentOf("kMsgGetNetwork").length, 0)
        compare(calls("addPrinter").length, 0)
        verify(!w.maskRectId.visible)
    }

    function test_theBackArrowStopsTheUsbSearch() {
        openWifiFlow()
        var backs = 0
        page.back.connect(function () { ++backs })
        mouseClick(findChild(page, "backButton"))
        compare(backs, 1)
        compare(calls("quitDeviceSearch").length, 1)
    }

    // The USB-only page.
    function openOnlyUsb(queues) {
        open("qrc:/qmlui/SearchAddPage/OnlyUSBDevicesPage.qml", queues)
        page.waitInterval = 10
    }
    function test_usbOnlyAddsThePrinterAfterFiveTicks() {
        openOnlyUsb()
        compare(calls("searchDevice"), [["searchDevice", 1]])
        AppSettings.usbDevDetectedWinCtrl = true
        found([usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar KC61", "SN2")])
        verify(!AppSettings.usbDevDetectedWinCtrl, "its own add: no auto-add window")
        compare(w.maskRectId.loaderItem.msg1Text, "In configuration...")
        tryVerify(function () { return calls("addPrinter").length === 1 }, 5000)
        compare(page.ticks, 5)
        compare(calls("addPrinter")[0].slice(1), ["Zelmar PZ3004DW", "Zelmar PZ3004DW", "usb://Zelmar/PZ3004DW?serial=SN1", 0])
        page.addDeviceObject.printerAdded(true, "Zelmar_PZ3004DW-USB", 0)
        verify(!w.maskRectId.visible)
        tryVerify(function () { return findChild(w.toast, "") !== null })
    }
    function test_usbOnlyLeavesAQueueTheSystemAddedAlone() {
        openOnlyUsb()
        found([usb("Zelmar PZ3004DW", "SN1")])
        verify(w.maskRectId.visible)
        page.waitInterval = 100000
        systemHasQueue = true
        page.waitInterval = 10
        tryVerify(function () { return !w.maskRectId.visible }, 5000)
        compare(page.ticks, 1)
        wait(50)
        compare(calls("addPrinter").length, 0, "no second USB queue")
    }
    function test_usbOnlyListings_data() {
        return [
            { tag: "two printers", list: [usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar MZ1004DN", "SN2")], multiple: true },
            { tag: "only an inkjet model", list: [usb("Zelmar KC62", "SN2")], multiple: false },
            { tag: "already queued", list: [usb("Zelmar MZ1004DN", "SN9")], multiple: false },
        ]
    }
    function test_usbOnlyListings(d) {
        openOnlyUsb([queue("Zelmar_MZ1004DN-USB", "Zelmar MZ1004DN", "usb://Zelmar/MZ1004DN?serial=SN9", "SN9")])
        found(d.list)
        if (d.multiple)
            tryCompare(w.messageBox2, "messageText", "Multiple USB devices are currently recognized connected\n Please insert the USB in sequence to add devices")
        verify(!w.maskRectId.visible)
        verify(!findChild(page, "waitTimer").running)
        wait(30)
        compare(calls("addPrinter").length, 0)
    }
    function test_usbOnlyBackToHome() {
        openOnlyUsb()
        mouseClick(findChild(page, "homeButton"))
        compare(calls("quitDeviceSearch").length, 1)
        compare(w.mainStackView.depth, 1)
        page = null
    }

    // The auto-add window of the main window.
    function test_theAutoAddWindowsCloseButton() {
        openOnlyUsb()
        var win = w.usbDevAutoAddDetWin
        AppSettings.usbDevDetectedWinCtrl = true
        win.visible = true
        waitForRendering(w.contentItem)
        compare(findChild(win, "message").text, "Automatically add USB devices ...")
        compare(findChild(win, "card").width, 400)
        mouseClick(findChild(win, "closeButton"))
        verify(!win.visible)
        verify(!AppSettings.usbDevDetectedWinCtrl, "cleared off the root page")
        w.mainStackView.pop(null, StackView.Immediate)
        page = null
        AppSettings.usbDevDetectedWinCtrl = true
        win.visible = true
        mouseClick(findChild(win, "closeButton"))
        verify(!win.visible)
        verify(AppSettings.usbDevDetectedWinCtrl, "kept on the root page")
    }

    function test_unansweredSetUpRequestsEnd_data() {
        return [
            { tag: "Wi-Fi change", model: "Zelmar PZ3004DW", serial: "SN1", stage: "wifiChanged" },
            { tag: "inkjet Wi-Fi", model: "Zelmar KC61", serial: "SN5", stage: "kMsgSetWifiList" },
            { tag: "inkjet address", model: "Zelmar KC61", serial: "SN5", stage: "kMsgGetNetwork" },
        ]
    }
    function test_unansweredSetUpRequestsEnd(d) {
        openWifiFlow()
        page.replyTimeout = 100000
        found([usb(d.model, d.serial)])
        mouseClick(findChild(card(), "connectButton"))
        setQueues([queue("Q-USB", d.model, "usb://Zelmar/X?serial=" + d.serial, d.serial)])
        tryVerify(function () { var i = w.maskRectId.loaderItem; return i && (i.objectName === "wifiSettingWindow" || i.objectName === "kasoWiFiSettingWindow") })
        if (d.stage === "wifiChanged") {
            w.maskRectId.loaderItem.configNetwork()
        } else {
            w.maskRectId.loaderItem.closing(JSON.stringify({ ssid: "Office" }))
            if (d.stage === "kMsgGetNetwork") testBridge.emitMessage("Q-USB", "kMsgSetWifiList", JSON.stringify({ errorCode: 0 }))
        }
        compare(page.waiting, d.stage)
        // A reply to another request is no answer.
        testBridge.emitMessage("Q-USB", d.stage === "kMsgGetNetwork" ? "kMsgSetWifiList" : "kMsgGetNetwork", JSON.stringify({ errorCode: 0 }))
        compare(page.waiting, d.stage)
        page.replyTimeout = 10
        findChild(page, "replyTimer").restart()
        tryVerify(function () { return !page.wifiSetupRunning }, 5000)
        tryVerify(function () { return !w.maskRectId.visible })
        if (d.stage === "wifiChanged") compare(w.messageBox2.messageText, "Operation failed!")
        if (d.stage === "kMsgGetNetwork") { verify(page.resultPage); verify(!page.resultPage.wifiSuccess) }
        compare(calls("addPrinter").length, 0)
    }
}
