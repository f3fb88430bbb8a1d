import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "KasoRules.js" as Rules

// The inkjet models' wireless network: the joined network and its IPv4 settings.
Item {
    id: page
    objectName: "kasoWLANPage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property string wifiName: ""
    property var ipFields: Rules.ipFieldsFromReply({})
    property string waiting: ""
    property string printer: ""
    property int replyTimeoutMs: 60000

    function openLoading() {
        if (!win || !win.maskRectId) return
        win.maskRectId.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (win.maskRectId.loaderItem) win.maskRectId.loaderItem.msg1Text = qsTr("Loading")
        win.maskRectId.open()
    }
    function closeMask() { if (win && win.maskRectId) win.maskRectId.close() }
    function send(msgID, json) {
        printer = DeviceInfo.currentPrinterName
        waiting = msgID
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, msgID, json)
    }
    function reload() { openLoading(); send("kMsgGetNetwork", "") }
    function toast(text) { if (win && win.toast) win.toast.show(text, false) }
    function chooseNetwork() {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoWiFiSettingWindow.qml")
        var w = mask.loaderItem
        w.currentWifi = page.wifiName
        w.closing.connect(function (result) {
            mask.close()
            if (result === false || result === "" || result === undefined) return
            page.openLoading()
            page.send("kMsgSetWifiList", String(result))
        })
        mask.open()
        w.getALLWIFIinfo()
    }
    function editIp() {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoIPInfoSetting.qml")
        var d = mask.loaderItem
        d.initPage(page.ipFields)
        d.closing.connect(function (params) {
            mask.close()
            if (String(params) !== "") page.send("kMsgSetNetwork", String(params))
        })
        mask.open()
    }
    function handle(msgID, r) {
        waiting = ""
        replyTimer.stop()
        closeMask()
        var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
        if (msgID === "kMsgGetNetwork") {
            if (!ok) { toast(qsTr("Get Wifi Network Failed!")); return }
            wifiName = String(r.wifiName || "")
            ipFields = Rules.ipFieldsFromReply(r)
        } else if (msgID === "kMsgSetNetwork") {
            if (ok) reload(); else toast(qsTr("Set Wifi Network Failed!"))
        } else if (msgID === "kMsgSetWifiList") {
            if (ok) { reload(); return }
            if (DeviceInfo.getCurrentPrinterConnectionType() === 0) { toast(qsTr("Set Wifi Network Failed!")); reload(); return }
            // The printer left this network: back to the device list, silently.
            if (win && win.mainStackView) win.mainStackView.pop(null, StackView.Immediate)
            NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
        }
    }
    Component.onCompleted: Qt.callLater(reload)
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.reload() }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.handle(msgID, r)
        }
    }
    Timer { id: replyTimer; interval: page.replyTimeoutMs; onTriggered: { var m = page.waiting; if (m !== "") page.handle(m, { errorCode: -1 }) } }

    Column {
        x: 30; y: 24
        width: Math.min(540, page.width - 60)
        spacing: 18
        Text { text: qsTr("Wireless Network"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Item {
            width: parent.width; height: 36
            Row {
                anchors.verticalCenter: parent.verticalCenter
                Text { text: qsTr("Wireless Name: "); font.pixelSize: 14; color: ZConfig.textColor }
                Text { objectName: "wifiName"; width: 220; elide: Text.ElideRight; font.pixelSize: 14; color: page.wifiName === "" ? "#FFA7A7A7" : ZConfig.textColor
                       text: page.wifiName === "" ? qsTr("Not connected to the network") : page.wifiName }
            }
            ZPushButton { objectName: "networkButton"; anchors.right: parent.right; width: 170
                          text: page.wifiName === "" ? qsTr("Connect Network") : qsTr("Replace Network"); onClicked: page.chooseNetwork() }
        }
        Item {
            width: parent.width; height: 36
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Network settings (IPv4/IPv6)"); font.pixelSize: 14; color: ZConfig.textColor }
            ZPushButton { objectName: "editButton"; anchors.right: parent.right; width: 170; text: qsTr("Edit"); onClicked: page.editIp() }
        }
    }
}
