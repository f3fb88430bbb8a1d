import QtQuick 2.15
import QtQuick.Controls 2.15
import com.adddevice 1.0
import com.VeKitBridge 1.0
import com.PlatformInfo 1.0
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "SearchAddRules.js" as Rules

// A USB printer whose Wi-Fi is to be set up: find it on USB, make sure it has
// a USB queue, put it on Wi-Fi and add its network queue too.
Rectangle {
    id: page
    property var window: null
    property string scopeId: NetConfigs.getIpv6ScopeId()
    // The waits, shortened in tests: USB queue (3 ticks), status reads (11), address rounds (7).
    property int usbWaitInterval: 5000
    property int usbWaitTicks: 3
    property int statusPollInterval: 2000
    property int statusReadLimit: 11
    property int addressPollInterval: 5000
    property int addressRoundLimit: 7
    // A reply the set-up waits for (the Wi-Fi change, the inkjet messages) that never comes.
    property int replyTimeout: 60000
    property string waiting: ""
    // existSysPrinterList(serial): whether a CUPS queue of that USB serial number exists.
    property var platform: platformInfo
    readonly property string ctrlPosition: "configWIFI"

    property var device: null            // the found USB listing
    property string printerName: ""      // the USB queue's name once known
    property string deviceUri: ""
    property string modelName: ""
    property bool configWifi: false
    property bool wifiSetupRunning: false
    property bool usbAdding: false
    property bool isR72: false
    property bool isKaso: false
    property int listLength: 0
    property int waitTicks: 0
    property int statusReads: 0
    property int addressRounds: 0
    property bool usbResult: false
    property var resultPage: null
    property alias addDeviceObject: addDevice
    signal back()
    color: "#FFF1F3F5"

    PlatformInfo { id: platformInfo }
    AddDevice {
        id: addDevice
        objectName: "addDevice"
        onUsbDeviceListChanged: page.listArrived(printerDeviceInfo)
        onPrinterAdded: page.added(result, PrinterNameOrErrorMessage, type)
    }

    function mask() { return page.window ? page.window.maskRectId : null }
    function loading(msg1, msg2) {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        m.loaderItem.msg1Text = msg1
        m.loaderItem.msg2Text = msg2
        m.open()
    }
    function closeMask() { var m = mask(); if (m) m.close() }
    function box(titleType, text) {
        if (!page.window) return
        var mb = page.window.messageBox2
        mb.titleType = titleType
        mb.titleText = ""
        mb.messageText = text
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_OK]
        mb.show("SearchUSBDevicesView")
    }
    function existingQueues() {
        var out = []
        var model = page.window && page.window.allDevicesListPage ? page.window.allDevicesListPage.connectedListModel : null
        if (!model) return out
        for (var i = 0; i < model.count; ++i) {
            var e = model.get(i)
            out.push({ name: e.name, path: e.path, connectionType: e.connectionType, serialNumber: e.serialNumber })
        }
        return out
    }
    function toRoot() {
        if (page.window && page.window.mainStackView) page.window.mainStackView.pop(null, StackView.Immediate)
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
    }
    function startSearch() {
        wifiSetupRunning = false
        listLength = (DeviceInfo.printerListJson || []).length
        addDevice.searchDevice(1)
    }
    function stopSearch() { addDevice.quitDeviceSearch() }

    function listArrived(text) {
        var list = []
        try { list = JSON.parse(text) } catch (e) { list = [] }
        var found = Rules.withSerial(list)
        var choice = Rules.usbChoice(found)
        if (choice === "none") { box(ZMessageBox2.TitleType.TT_Tip, qsTr("DEVICE_NOT_FOUND")); return }
        if (choice === "multiple") { box(ZMessageBox2.TitleType.TT_Tip, qsTr("MULTIPLE_DEVICES")); return }
        var d = found[0]
        var prop = DeviceInfo.propertyFromProductName(d.name)
        if (!(prop.jsonProperty && prop.jsonProperty.hasWiFi === true)) {
            box(ZMessageBox2.TitleType.TT_Tip, qsTr("NO_SUPPORT_WIFI"))
            return
        }
        device = d
        printerName = d.name
        modelName = d.name
        deviceUri = d.url
        isR72 = VeKitBridge.isBelongsToR72Series(d.name)
        isKaso = Rules.isKaso(VeKitBridge.getDeviceNameFromSupportList(d.name))
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlui/SearchAddPage/USBDeviceAddPage.qml")
        var card = m.loaderItem
        card.printerName = d.name
        card.startConnecting.connect(function () { page.configWifi = true; Qt.callLater(page.addUsbQueue) })
        card.addUSBDevice.connect(function () { page.configWifi = false; Qt.callLater(page.addUsbQueue) })
        m.open()
    }

    // The USB queue first: the system's own, else ours after the wait.
    function addUsbQueue() {
        closeMask()
        var queued = Rules.usbQueueName(existingQueues(), device.serial)
        if (queued !== "") {
            printerName = queued
            if (configWifi) usbReady()
            else toRoot()
            return
        }
        usbAdding = true
        loading(qsTr("Device adding"), qsTr("Please wait"))
        VeKitBridge.updatePrinterWatchListManual()
        waitTicks = 0
        usbWaitTimer.start()
    }
    function addOwnUsbQueue() {
        usbWaitTimer.stop()
        usbAdding = false
        loading(qsTr("Device adding"), qsTr("Please wait"))
        addDevice.addPrinter(modelName, modelName, deviceUri, 0)
    }
    Timer {
        id: usbWaitTimer
        objectName: "usbWaitTimer"
        interval: page.usbWaitInterval
        repeat: true
        onTriggered: {
            page.waitTicks += 1
            VeKitBridge.updatePrinterWatchListManual()
            if (page.waitTicks < page.usbWaitTicks) return
            if (!page.platform.existSysPrinterList(page.device.serial)) { page.addOwnUsbQueue(); return }
            // The system has the queue; its entry in the list ends the wait. A list
            // that never shows it must not leave the page waiting for good.
            if (page.waitTicks >= 2 * page.usbWaitTicks) {
                stop()
                page.usbAdding = false
                page.closeMask()
                page.box(ZMessageBox2.TitleType.TT_Error, qsTr("Added device failed!"))
            }
        }
    }
    Connections {
        target: DeviceInfo
        function onPrinterListJsonChanged() {
            var list = DeviceInfo.printerListJson || []
            if (list.length === page.listLength) return
            page.listLength = list.length
            usbWaitTimer.stop()
            if (!page.usbAdding) return
            page.closeMask()
            page.usbAdding = false
            var name = Rules.usbPrinterNamed(list, page.device ? page.device.serial : "")
            if (name === "") { page.addOwnUsbQueue(); return }
            page.printerName = name
            AppSettings.currentPrinterName = name
            page.usbReady()
        }
    }

    function added(result, text, type) {
        closeMask()
        if (!result) {
            console.log("Add printer failed:", text)
            box(ZMessageBox2.TitleType.TT_Error, qsTr("Added device failed!"))
            return
        }
        AppSettings.currentPrinterName = text
        if (type === 1 || type === 2) {
            showResult(true, pendingAddress)
            return
        }
        printerName = text
        usbReady()
    }
    property string pendingAddress: ""
    function addNetworkQueue(url, type) {
        pendingAddress = url
        loading(qsTr("Device adding"), qsTr("Please wait"))
        addDevice.addPrinter(modelName, modelName, url, type)
    }

    // The USB queue exists: Wi-Fi next, or the result.
    function usbReady() {
        usbResult = true
        if (!configWifi) { showResult(false, ""); return }
        configWifi = false
        wifiSetupRunning = true
        var m = mask()
        if (!m) return
        if (isKaso) {
            DeviceInfo.currentPrinterName = printerName
            m.loadingItem("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWiFiSettingWindow.qml")
            var k = m.loaderItem
            k.window = page.window
            k.closing.connect(function (choice) {
                page.closeMask()
                if (choice === false || choice === "" || choice === undefined) { page.wifiSetupRunning = false; return }
                page.loading(qsTr("Verifying and connecting"), qsTr("Please wait"))
                page.waitFor("kMsgSetWifiList")
                VeKitBridge.msgSlotHandler(page.printerName, "kMsgSetWifiList", String(choice))
            })
            m.open()
            k.getALLWIFIinfo()
            return
        }
        VeKitBridge.msgSlotHandler(printerName, "kMsgSetCurrentPrinter", "")
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/WiFiSettingWindow.qml")
        var w = m.loaderItem
        w.ctrlPosition = ctrlPosition
        w.targetPrinter = printerName
        w.isSetWIFI = true
        w.isAddDevice = true
        w.configNetwork.connect(function () {
            if (!page.wifiSetupRunning) return
            page.waitFor("wifiChanged")
            Qt.callLater(page.loading, qsTr("Verifying and connecting"), qsTr("Please wait"))
        })
        w.closing.connect(function () { page.wifiSetupRunning = false; page.closeMask() })
        m.open()
    }
    function waitFor(what) { waiting = what; replyTimer.restart() }
    function replied() { waiting = ""; replyTimer.stop() }
    Timer {
        id: replyTimer
        objectName: "replyTimer"
        interval: page.replyTimeout
        onTriggered: {
            var what = page.waiting
            page.waiting = ""
            if (!page.wifiSetupRunning) return
            if (what === "kMsgSetWifiList") {
                page.wifiSetupRunning = false
                page.closeMask()
                if (page.window) page.window.toast.show(qsTr("Set Wifi Network Failed!"), false)
            } else if (what === "kMsgGetNetwork") {
                page.closeMask()
                page.showResult(false, "")
            } else if (what === "wifiChanged") {
                page.wifiFailed(qsTr("Operation failed!"))
            }
        }
    }
    function wifiFailed(text) {
        replied()
        statusTimer.stop()
        addressTimer.stop()
        wifiSetupRunning = false
        closeMask()
        box(ZMessageBox2.TitleType.TT_Error, text)
    }
    function startAddressPoll() {
        NetConfigs.reset()
        addressRounds = 0
        addressTimer.start()
    }
    function showResult(wifiOk, address) {
        wifiSetupRunning = false
        if (!page.window) return
        var c = Qt.createComponent("qrc:/qmlui/SearchAddPage/USBDeviceAddResultPage.qml")
        if (c.status !== Component.Ready) { console.warn(c.errorString()); return }
        resultPage = c.createObject(page.window.contentItem, {
            window: page.window, wifiSuccess: wifiOk, usbSuccess: usbResult, printerName: printerName,
            modelName: modelName, ipAddress: address, z: 1100 })
        resultPage.anchors.fill = page.window.contentItem
    }

    Timer {
        id: statusTimer
        objectName: "statusTimer"
        interval: page.statusPollInterval
        repeat: true
        onTriggered: {
            // A tick after the last read: still not connected.
            if (page.statusReads >= page.statusReadLimit) {
                page.wifiFailed(qsTr("Connection failed, please try again."))
                return
            }
            page.statusReads += 1
            NetConfigs.readWifiConfigStatus(page.ctrlPosition)
        }
    }
    Timer {
        id: addressTimer
        objectName: "addressTimer"
        interval: page.addressPollInterval
        repeat: true
        onTriggered: {
            if (page.addressRounds >= page.addressRoundLimit) {
                // No address came back in time: the USB queue stays, the Wi-Fi failed.
                stop()
                page.closeMask()
                page.showResult(false, "")
                return
            }
            page.addressRounds += 1
            NetConfigs.targetPrinter = page.printerName
            NetConfigs.readConfigsV6(true, page.ctrlPosition)
            NetConfigs.readConfigsV4(true, page.ctrlPosition)
        }
    }
    Connections {
        target: NetConfigs
        function onWifiChanged(result, ctrlPosition) {
            if (ctrlPosition !== page.ctrlPosition || !page.wifiSetupRunning) return
            page.replied()
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { page.wifiFailed(qsTr("Operation failed!")); return }
            if (page.isR72) {
                page.statusReads = 0
                NetConfigs.targetPrinter = page.printerName
                statusTimer.start()
            } else {
                page.startAddressPoll()
            }
        }
        function onReadWiFiConfigStatusFinished(result, ctrlPosition) {
            if (ctrlPosition !== page.ctrlPosition || !page.wifiSetupRunning) return
            if (result === -1) page.wifiFailed(qsTr("Operation failed!"))
        }
        function onWifiConfigStatusChanged(configStatus, ctrlPosition) {
            if (ctrlPosition !== page.ctrlPosition || !page.wifiSetupRunning || addressTimer.running) return
            var o = Rules.wifiStatusOutcome(configStatus, page.statusReads, page.statusReadLimit)
            if (o === "poll") return
            statusTimer.stop()
            if (o === "address") page.startAddressPoll()
            else if (o === "connectFailed") page.wifiFailed(qsTr("Connection failed, please try again."))
            else if (o === "password") page.wifiFailed(qsTr("PASSWORD_ERROR"))
            else page.wifiFailed(qsTr("Operation failed!"))
        }
        function onConfigsV4Changed(wifi, ctrlPosition) {
            if (ctrlPosition !== page.ctrlPosition || !page.wifiSetupRunning || !wifi || !addressTimer.running) return
            var v4 = NetConfigs.wifiConfigsV4.IPAddress
            if (NetConfigs.validateAddrV4(v4)) {
                addressTimer.stop()
                page.wifiSetupRunning = false
                var v6 = NetConfigs.wifiConfigsV6
                var t = Rules.wifiQueueTarget(v4, { useManualAddress: v6.useManualAddress, manualAddress: v6.manualAddress,
                                                    linkLocalAddress: v6.linkLocalAddress }, page.scopeId)
                page.addNetworkQueue(t.url, t.type)
            } else if (page.addressRounds >= page.addressRoundLimit) {
                addressTimer.stop()
                page.closeMask()
                page.showResult(false, "")
            }
        }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (!page.wifiSetupRunning || !page.isKaso || deviceID !== page.printerName) return
            if (msgID !== "kMsgSetWifiList" && msgID !== "kMsgGetNetwork") return
            if (msgID !== page.waiting) return
            page.replied()
            var r
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
            page.closeMask()
            if (msgID === "kMsgSetWifiList") {
                if (ok) {
                    page.loading(qsTr("Verifying and connecting"), qsTr("Please wait"))
                    page.waitFor("kMsgGetNetwork")
                    VeKitBridge.msgSlotHandler(page.printerName, "kMsgGetNetwork", "")
                } else {
                    page.wifiSetupRunning = false
                    if (page.window) page.window.toast.show(qsTr("Set Wifi Network Failed!"), false)
                }
                return
            }
            page.wifiSetupRunning = false
            var ip = String(r.IPAddress || "")
            if (ok && NetConfigs.validateAddrV4(ip)) page.addNetworkQueue(ip, 1)
            else page.showResult(false, "")
        }
    }

    onVisibleChanged: if (visible) startSearch()
    Component.onCompleted: if (visible) startSearch()
    Component.onDestruction: { usbWaitTimer.stop(); statusTimer.stop(); addressTimer.stop(); replyTimer.stop() }
    Connections {
        target: page.window
        ignoreUnknownSignals: true
        function onClosing() { page.stopSearch() }
    }

    ZPushButton {
        objectName: "backButton"
        x: 20; y: 16; width: 80
        text: qsTr("Back")
        onClicked: { page.stopSearch(); page.back() }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        font.pixelSize: 20; font.bold: true; color: "#FF32333C"
        text: qsTr("USB_PRINTER_AND_CONFIG_NETWORK")
    }
    UsbSteps {
        anchors.centerIn: parent
        lines: [qsTr("· The printer is already turned on"),
                qsTr("· Connect the printer to the computer using the printer USB cable")]
    }
    ZPushButton {
        objectName: "searchAgainButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 40
        width: 160
        text: qsTr("Search again")
        onClicked: page.startSearch()
    }
}
