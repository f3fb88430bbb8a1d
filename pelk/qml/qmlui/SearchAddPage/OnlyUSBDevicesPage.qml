import QtQuick 2.15
import QtQuick.Controls 2.15
import com.adddevice 1.0
import com.VeKitBridge 1.0
import com.PlatformInfo 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "SearchAddRules.js" as Rules

// USB only: the system usually adds an attached printer by itself; the page
// waits for that and adds the queue itself when it does not happen in time.
Rectangle {
    id: page
    property var window: null
    // The wait, shortened in tests: 5 ticks of 3000 ms.
    property int waitInterval: 3000
    property int waitTicks: 5
    property var platform: platformInfo  // existSysPrinterList(serial)
    property var device: null
    property int ticks: 0
    property alias addDeviceObject: addDevice
    signal back()
    color: "#FFF1F3F5"

    PlatformInfo { id: platformInfo }
    AddDevice {
        id: addDevice
        objectName: "addDevice"
        onUsbDeviceListChanged: page.listArrived(printerDeviceInfo)
        onPrinterAdded: page.added(result, PrinterNameOrErrorMessage)
    }

    function mask() { return page.window ? page.window.maskRectId : null }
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
    function loading(msg1, msg2) {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        m.loaderItem.msg1Text = msg1
        m.loaderItem.msg2Text = msg2
        m.open()
    }
    function startSearch() {
        ticks = 0
        addDevice.searchDevice(1)
    }
    function stopSearch() { addDevice.quitDeviceSearch() }
    function toRoot() {
        if (page.window && page.window.mainStackView) page.window.mainStackView.pop(null, StackView.Immediate)
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
    }
    function listArrived(text) {
        if (waitTimer.running) return   // one printer at a time
        var list = []
        try { list = JSON.parse(text) } catch (e) { list = [] }
        var c = Rules.onlyUsbEntries(list, existingQueues(), function (n) { return VeKitBridge.getDeviceNameFromSupportList(n) })
        var choice = Rules.usbChoice(c)
        if (choice === "none") return
        if (choice === "multiple") {
            if (!page.window) return
            var mb = page.window.messageBox2
            mb.titleType = ZMessageBox2.TitleType.TT_Tip
            mb.titleText = ""
            mb.messageText = qsTr("MULTIPLE_DEVICES")
            mb.buttonTypes = [ZMessageBox2.ButtonType.BT_OK]
            mb.show("OnlyUSBDevicesPage")
            return
        }
        device = c[0]
        AppSettings.usbDevDetectedWinCtrl = false
        loading(qsTr("In configuration..."), qsTr("Please wait"))
        ticks = 0
        waitTimer.start()
    }
    Timer {
        id: waitTimer
        objectName: "waitTimer"
        interval: page.waitInterval
        repeat: true
        onTriggered: {
            page.ticks += 1
            VeKitBridge.updatePrinterWatchListManual()
            var step = Rules.usbWaitStep(page.ticks, page.waitTicks, page.platform.existSysPrinterList(page.device.serial))
            if (step === "wait") return
            stop()
            if (step === "done") { if (page.mask()) page.mask().close(); return }
            addDevice.addPrinter(page.device.name, page.device.name, page.device.url, 0)
        }
    }
    function added(result, text) {
        if (mask()) mask().close()
        if (!result) console.log("Add printer failed:", text)
        if (page.window) page.window.toast.show(result ? qsTr("USB device add success") : qsTr("USB device add failed"), result)
    }

    onVisibleChanged: if (visible) startSearch()
    Component.onCompleted: if (visible) startSearch()
    Component.onDestruction: waitTimer.stop()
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
        text: qsTr("ONLY_USB")
    }
    UsbSteps {
        anchors.centerIn: parent
        lines: [qsTr("· The printer is already turned on"),
                qsTr("· Connect the printer to the computer using the printer USB cable"),
                qsTr("RETURN_HOMEPAGE_WAIT_ADD_RESULT")]
    }
    ZPushButton {
        objectName: "homeButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 40
        width: 160
        text: qsTr("Back to home")
        onClicked: { page.stopSearch(); page.toRoot() }
    }
}
