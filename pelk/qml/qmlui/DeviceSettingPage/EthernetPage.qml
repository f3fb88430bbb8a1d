import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "NetworkRules.js" as Rules

// The wired tab: the interface's IP settings.
Item {
    id: page
    objectName: "ethernetPage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property string position: "settingEthernet"
    property int frequency: 1
    property int triggerCount: 0
    property int retryIntervalMs: 2000
    property alias retryTimer: retryTimer
    property alias editButton: editButton
    property alias applyButton: applyButton

    function mask() { return win && win.maskRectId ? win.maskRectId : null }
    function closeMask() { var m = mask(); if (m) m.close() }
    function closeLoading() {
        var m = mask()
        if (m && m.visible && m.loaderItem && m.loaderItem.objectName !== "ipInfoSetting") closeMask()
    }
    function openLoading() {
        if (settingPage && settingPage.loadingToast) { settingPage.loadingToast(); return }
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (m.loaderItem) m.loaderItem.msg1Text = qsTr("Loading")
        m.open()
    }
    function showError(text) {
        closeMask()
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = text
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("EthernetPage")
    }
    function readBoth() {
        NetConfigs.targetPrinter = DeviceInfo.currentPrinterName
        NetConfigs.readConfigsV4(false, position)
        NetConfigs.readConfigsV6(false, position)
    }
    function loadWired() { openLoading(); readBoth() }
    function openIpSettings() {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/IPInfoSetting.qml")
        if (!m.loaderItem) return
        m.loaderItem.wifiSettings = false
        m.loaderItem.ctrlPosition = position
        m.loaderItem.closing.connect(function () { page.closeMask() })
        m.open()
        m.loaderItem.fill()
    }
    function apply() {
        console.log("Apply Ethernet settings...")
        NetConfigs.sendConfigsV4(false)
        NetConfigs.sendConfigsV6(false)
    }

    Component.onCompleted: {
        var p = DeviceInfo.getCurrentPrinterProperty()
        if (!p || p.hasWiredNetwork !== true) return
        frequency = 1
        loadWired()
    }
    Component.onDestruction: { retryTimer.stop(); closeMask() }

    Connections {
        target: NetConfigs
        function onConfigsV4Changed(wifi, tag) {
            if (wifi || tag !== page.position) return
            page.closeLoading()
            if (NetConfigs.validateAddrV4(NetConfigs.ethernetConfigsV4.IPAddress)) {
                retryTimer.stop()
                page.triggerCount = 0
            } else if (page.triggerCount >= page.frequency) {
                page.triggerCount = 0
            } else {
                console.log("Ethernet:Start the loop read timer")
                retryTimer.start()
            }
        }
        function onReadConfigsV4Finished(wifi, result, tag) {
            if (tag !== page.position) return
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) page.showError(qsTr("Operation failed!"))
        }
        function onReadConfigsV6Finished(wifi, result, tag) {
            if (tag === page.position) page.closeLoading()
        }
        function onSendConfigsV6Finished(wifi, result) {
            if (wifi) return
            if (result === StatusText.ZShellErrorCode.ERR_ACK) {
                page.frequency = Rules.retriesAfterSend(NetConfigs.ethernetConfigsV4.IPAddressMode)
                page.loadWired()
            } else {
                page.showError(qsTr("Operation failed!"))
            }
        }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgSetEthernet") return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            if (r.errorCode === StatusText.ZShellErrorCode.ERR_ACK) { if (win && win.toast) win.toast.show(qsTr("Save_set_success"), true) }
            else page.showError(qsTr("Operation failed!"))
        }
    }
    Timer {
        id: retryTimer
        interval: page.retryIntervalMs
        repeat: true
        onTriggered: {
            page.triggerCount++
            if (page.triggerCount === page.frequency) stop()
            page.readBoth()
        }
    }

    Column {
        x: 30; y: 24
        width: page.width - 60
        spacing: 14
        Text { text: qsTr("Network cable connection"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Item {
            width: parent.width; height: 40
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Network settings (IPv4/IPv6)")
                font.pixelSize: 14; color: ZConfig.textColor
            }
            ZButton {
                id: editButton; objectName: "editButton"
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                width: 160
                text: qsTr("Edit")
                onClicked: page.openIpSettings()
            }
        }
    }
    ZPushButton {
        id: applyButton; objectName: "applyButton"
        anchors.right: parent.right; anchors.rightMargin: 30
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        width: 140
        text: qsTr("Apply")
        enabled: NetConfigs.ethernetConfigsReady
        onClicked: page.apply()
    }
}
