import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "../../../qmlcommon/UpdateRules.js" as UpdateRules

// The device information tab: model, serial number, firmware version with its update
// entry, and the removal of the current device.
Item {
    id: page
    objectName: "deviceInfoPage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property bool isUpgrading: false
    property bool loading: false
    property string printer: ""         // the printer the information was asked of
    property string model: "-"
    property string serial: "-"
    property string firmware: "-"
    // FWUpgrading's timers, settable for tests.
    property int fwFinishMs: 5 * 60 * 1000
    property int fwStateMs: 3000
    property int fwRebootMs: 60 * 1000
    // An unanswered read gives the window back after this long.
    property int replyTimeoutMs: 60000
    readonly property bool showsInspect: UpdateRules.showsInspect(DeviceInfo.currentPrinterModelName,
                                                                 VeKitBridge.isBelongsToR72Series(DeviceInfo.currentPrinterModelName))

    function mask() { return win && win.maskRectId ? win.maskRectId : null }
    function reset() { model = "-"; serial = "-"; firmware = "-" }
    function load() {
        reset()
        loading = true
        printer = DeviceInfo.currentPrinterName
        VeKitBridge.msgSlotHandler(printer, "kMsgGetFWInfo", "")
        loadingTimer.start()            // the window is known once the tab is in place
        replyTimer.restart()
    }
    function showLoading() {
        var m = mask()
        if (!loading || !m) return
        m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (m.loaderItem) m.loaderItem.msg1Text = qsTr("Loading")
        m.open()
    }
    function endLoading() {
        replyTimer.stop()
        if (!loading) return
        loading = false
        var m = mask()
        if (m && m.visible && m.loaderId.source.toString().indexOf("ZLoadingToast") >= 0) m.close()
    }
    function inspect() {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/CheckFWVersion.qml")
        var c = m.loaderItem
        c.curVersion = page.firmware
        c.close.connect(function () { m.close() })
        c.upgrade.connect(function (url) { m.close(); page.upgrade(url) })
        c.initOTAPage(page.serial, VeKitBridge.isBelongsToR72Series(DeviceInfo.currentPrinterModelName))
        m.open()
    }
    function upgrade(url) {
        var m = mask()
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/FWUpgrading.qml")
        var u = m.loaderItem
        u.finishMs = page.fwFinishMs
        u.stateMs = page.fwStateMs
        u.rebootMs = page.fwRebootMs
        u.toast = win && win.toast ? win.toast : null
        u.curVersion = page.firmware
        u.close.connect(function (v) {
            if (v !== "") page.firmware = v
            else m.close()
            page.isUpgrading = false
        })
        u.upgradingFW(url)
        page.isUpgrading = true
        m.open()
    }
    function askRemove() {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlcontrols/ZDeleteConfirm.qml")
        m.loaderItem.message = qsTr("Are you sure you want to delete this device?")
        m.loaderItem.confirm.connect(function (b) {
            if (b !== "Yes") { m.close(); return }
            if (win.allDevicesListPage) win.allDevicesListPage.deleteCurrent()
            if (win.mainStackView) win.mainStackView.pop(win.rootId, StackView.Immediate)
        })
        m.open()
    }

    Timer { id: loadingTimer; interval: 0; onTriggered: page.showLoading() }
    Timer { id: replyTimer; interval: page.replyTimeoutMs; onTriggered: page.endLoading() }
    Component.onCompleted: load()
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.reset(); page.printer = DeviceInfo.currentPrinterName }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            // Another printer's late answer is not this one's information.
            if (msgID !== "kMsgGetFWInfo" || page.isUpgrading || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = {} }
            page.endLoading()
            if (r.errorCode !== StatusText.ZShellErrorCode.ERR_ACK) return
            var dm = r.deviceModel === undefined ? "" : String(r.deviceModel)
            page.model = dm !== "" ? dm : DeviceInfo.currentPrinterModelName
            page.serial = String(r.SerialNumber === undefined ? "" : r.SerialNumber)
            page.firmware = String(r.FWVersion === undefined ? "" : r.FWVersion)
        }
    }

    Column {
        x: 30; y: 24
        width: parent.width - 60
        spacing: 14
        Text { text: qsTr("Device information"); font.pixelSize: 18; font.bold: true; color: "#FF32333C" }
        Rectangle {
            width: parent.width; height: 92; radius: 10; color: "#FFF7F8FA"
            Column {
                x: 16; y: 14; spacing: 18
                width: parent.width - 32
                Row {
                    spacing: 10
                    Text { width: 150; text: qsTr("Device model"); font.pixelSize: 14; color: "#FF7A7B80" }
                    Text { objectName: "modelLabel"; width: 280; elide: Text.ElideRight; text: page.model; font.pixelSize: 14; color: "#FF32333C" }
                }
                Row {
                    spacing: 10
                    Text { width: 150; text: qsTr("Serial number"); font.pixelSize: 14; color: "#FF7A7B80" }
                    Text { objectName: "serialLabel"; width: 280; elide: Text.ElideRight; text: page.serial; font.pixelSize: 14; color: "#FF32333C" }
                }
            }
        }
        Text { text: qsTr("Firmware update"); font.pixelSize: 16; font.bold: true; color: "#FF32333C" }
        Rectangle {
            width: parent.width; height: 56; radius: 10; color: "#FFF7F8FA"
            Text {
                objectName: "firmwareLabel"
                x: 16; anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 150; elide: Text.ElideRight
                text: qsTr("Firmware version: ") + page.firmware; font.pixelSize: 14; color: "#FF32333C"
            }
            ZPushButton {
                objectName: "inspectButton"
                visible: page.showsInspect
                anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
                width: 100; height: 32; text: qsTr("Inspect"); onClicked: page.inspect()
            }
        }
        Text { text: qsTr("Delete device"); font.pixelSize: 16; font.bold: true; color: "#FF32333C" }
        Rectangle {
            width: parent.width; height: 56; radius: 10; color: "#FFF7F8FA"
            Text { x: 16; anchors.verticalCenter: parent.verticalCenter; width: parent.width - 150; elide: Text.ElideRight
                   text: qsTr("Remove current device"); font.pixelSize: 14; color: "#FF32333C" }
            ZPushButton {
                objectName: "removeButton"
                anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
                width: 100; height: 32; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Remove"); onClicked: page.askRemove()
            }
        }
    }
}
