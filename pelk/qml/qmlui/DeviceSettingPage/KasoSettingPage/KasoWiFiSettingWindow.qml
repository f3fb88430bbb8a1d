import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "KasoRules.js" as Rules

// Choose a detected network or type one; closes with the JSON text, or false on Cancel.
Rectangle {
    id: win_
    objectName: "kasoWiFiSettingWindow"
    signal closing(var result)
    property var window: null
    readonly property var win: window ? window : Window.window
    property string currentWifi: ""
    property bool manual: false
    property bool loading: false
    property var networks: []            // { ssid, encrypt, level }
    property string printer: ""
    readonly property var chosen: !manual && netBox.currentIndex >= 0 && netBox.currentIndex < networks.length ? networks[netBox.currentIndex] : null
    readonly property bool isCurrent: chosen !== null && chosen.ssid === currentWifi
    readonly property int security: manual ? Rules.securityValueAt(securityBox.currentIndex) : (chosen ? Number(chosen.encrypt) : 0)
    readonly property string name: manual ? nameField.inputText : (chosen ? chosen.ssid : "")
    readonly property bool confirmEnabled: !loading && Rules.wifiConfirmEnabled(name, security, password.inputText, isCurrent)
    property alias netBox: netBox
    property alias securityBox: securityBox
    property alias password: password
    property alias nameField: nameField
    width: 500; height: 400; radius: 16; color: "white"
    anchors.centerIn: parent
    enabled: !loading

    function getALLWIFIinfo() {
        password.inputText = ""
        manual = false
        loading = true
        netBox.indicatorIndex = netBox.index_loading
        printer = DeviceInfo.currentPrinterName
        VeKitBridge.msgSlotHandler(printer, "kMsgGetWifiList", "")
    }
    function listed(r) {
        loading = false
        netBox.indicatorIndex = netBox.index_loaded
        if (r.errorCode !== StatusText.ZShellErrorCode.ERR_ACK || !Array.isArray(r.data)) {
            networks = []
            if (win && win.toast) win.toast.show(qsTr("GetWifiList_Fail"), false)
            return
        }
        networks = r.data.map(function (d) { return { ssid: String(d.ssid || ""), encrypt: Number(d.encrypt) || 0, level: Number(d.level) || 0 } })
        var sel = -1
        for (var i = 0; i < networks.length; ++i) if (networks[i].ssid === currentWifi) sel = i
        netBox.currentIndex = sel
        picked()
    }
    function picked() {
        password.inputText = ""
        if (chosen) securityBox.currentIndex = Rules.securityIndexFor(chosen.encrypt)
    }
    function setManual(m) {
        manual = m
        password.inputText = ""
        if (m) { nameField.inputText = ""; securityBox.currentIndex = 0 }
        else picked()
    }
    function confirm() {
        if (!confirmEnabled) return
        var j = manual ? Rules.wifiJson(name, security, 0, password.inputText)
                       : Rules.wifiJson(chosen.ssid, Number(chosen.encrypt), chosen.level, password.inputText)
        closing(JSON.stringify(j))
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgGetWifiList" || !win_.loading || deviceID !== win_.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            win_.listed(r)
        }
    }
    component RowLabel: Text { width: 120; height: 32; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14; color: ZConfig.textColor }
    Column {
        x: 28; y: 20
        width: parent.width - 56
        spacing: 12
        Row {
            spacing: 10
            Image { width: 28; height: 28; source: "qrc:/image/connection/wifi_checked.png" }
            Text { text: qsTr("Wi-Fi"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
        }
        Text { width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("Select the detected Wi-Fi or manually add a wireless network.") }
        Row { spacing: 10; RowLabel { text: qsTr("Add Method") }
            ZRadioTextButton { objectName: "selectAdd"; textString: qsTr("Select Add"); checked: !win_.manual; onClicked: win_.setManual(false) }
            ZRadioTextButton { objectName: "manualAdd"; textString: qsTr("Manual Add"); checked: win_.manual; onClicked: win_.setManual(true) } }
        Row { spacing: 10; RowLabel { text: qsTr("Network Name") }
            ZLoadingComboBox { id: netBox; objectName: "netBox"; visible: !win_.manual; width: 300
                model: win_.networks.map(function (n) { return { ssidName: n.ssid } })
                onActivated: win_.picked()
                onRefreshList: win_.getALLWIFIinfo() }
            ZTextInputAndTips { id: nameField; objectName: "nameField"; visible: win_.manual; width: 300; textTipsVisible: false
                textInput.maximumLength: 32 } }
        Row { spacing: 10; RowLabel { text: qsTr("Security") }
            ZComboBox { id: securityBox; objectName: "securityBox"; width: 300; enabled: win_.manual
                model: [qsTr("NO_Securty"), qsTr("WEP-64/WEP-128"), qsTr("WPA-PSK TKIP / WPA-PSK AES"), qsTr("WPA2-PSK TKIP / WPA2-PSK AES "), qsTr("WPA3")]
                onActivated: password.inputText = "" } }
        Row { spacing: 10; RowLabel { text: qsTr("Password") }
            ZTextInputAndTips { id: password; objectName: "password"; width: 300; textTipsVisible: false; passwordVisible: true
                enabled: win_.security !== 0 && !win_.isCurrent; opacity: enabled ? 1 : 0.4
                textInput.maximumLength: 64 } }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20
        spacing: 20
        ZPushButton { objectName: "cancelButton"; width: 150; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: win_.closing(false) }
        ZPushButton { objectName: "confirmButton"; width: 150; text: qsTr("Confirm"); enabled: win_.confirmEnabled; onClicked: win_.confirm() }
    }
}
