import QtQuick 2.15
import QtQuick.Controls 2.15
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"

// WPA2/WPA3-Enterprise settings of the network chosen in the Wi-Fi window.
ZWindow {
    id: ent
    objectName: "enterpriseWifiPage"
    property var wifiWindow: null
    property string caName: ""
    property string clientName: ""
    property string keyName: ""
    // The user certificate or key last sent, and the password it went with.
    property string pickedCertPath: ""
    property string pickedKeyPath: ""
    property string pickedPassword: ""
    readonly property bool tls: eapBox.currentIndex === 1
    readonly property bool manualAdd: manualRadio.checked
    property alias eapBox: eapBox
    property alias anonymousField: anonymousField
    property alias userIdField: userIdField
    property alias passwordField: passwordField
    property alias serverIdField: serverIdField
    property alias serverDomainField: serverDomainField
    property alias manualName: manualName
    property alias manualRadio: manualRadio
    property alias selectRadio: selectRadio
    property alias confirmButton: confirmButton
    property alias cancelButton: cancelButton
    property alias userCertRow: userCertRow
    property alias userKeyRow: userKeyRow
    property alias radiusBox: radiusBox
    property alias caChooser: caChooser
    property alias certChooser: certChooser
    property alias keyChooser: keyChooser
    signal windowClosed()

    width: 500; height: 750
    minButtonVisible: false
    closeButtonVisible: false

    readonly property bool confirmEnabled: (tls ? (caName !== "" && clientName !== "")
                                                : (userIdField.inputText !== "" && passwordField.text !== ""))
                                           && (!manualAdd || manualName.text !== "")

    // Certificate chooser filters; "*cer" would match names without the dot.
    function certFilter(patterns) { return qsTr("Certificate Files") + patterns.replace(/(^|[ (])\*cer\b/g, "$1*.cer") }
    function stateText(known, otherwise) { return known ? qsTr("(Installed)") : otherwise }
    function caState() { return caName !== "" ? qsTr("(Installed)") : (tls ? qsTr("(Noinstalled)") : qsTr("(Optional)")) }

    function followSelection(row) { if (!manualAdd) ssidBox.currentIndex = row }
    function clearAll() {
        eapBox.currentIndex = 0
        anonymousField.inputText = ""; userIdField.inputText = ""; passwordField.clear()
        serverIdField.inputText = ""; serverDomainField.inputText = ""
        caName = ""; clientName = ""; keyName = ""
        pickedCertPath = ""; pickedKeyPath = ""; pickedPassword = ""
        caChooser.fileName = ""; certChooser.fileName = ""; keyChooser.fileName = ""
    }
    function scan() {
        ssidBox.indicatorIndex = ssidBox.index_loading
        contentEnabled = false
        NetConfigs.targetPrinter = wifiWindow.targetPrinter
        NetConfigs.readAPsList()
    }
    property bool contentEnabled: true
    function chooseCa(path) {
        if (path === "") { console.warn("no CA certificate chosen"); return }
        NetConfigs.setWifiCer({ caCerFilePath: path })
    }
    function chooseCert(path) {
        if (path === "") { console.warn("no user certificate chosen"); return }
        pickedCertPath = path
        pickedKeyPath = ""
        keyChooser.fileName = ""
        pickedPassword = passwordField.text
        NetConfigs.setWifiCer({ userCerFilePath: path, userKeyPassword: passwordField.text })
    }
    function chooseKey(path) {
        if (path === "") { console.warn("no user key chosen"); return }
        pickedKeyPath = path
        pickedPassword = passwordField.text
        NetConfigs.setWifiCer({ userKeyFilePath: path, userKeyPassword: passwordField.text })
    }
    function request() {
        var w = wifiWindow
        var name = manualAdd ? manualName.text : (ssidBox.currentIndex >= 0 && w.ssidModel.count > 0 ? w.ssidModel.get(ssidBox.currentIndex).ssidName : "")
        return { ssid: name, password: passwordField.text, bssid: "", auth: w.curEncryptType > 0 ? w.curEncryptType : 0,
                 eap: eapBox.currentIndex, identity: userIdField.inputText, anonymous: anonymousField.inputText }
    }
    function confirm() {
        wifiWindow.configNetwork()
        if (!tls) {
            NetConfigs.setWifiServer({ serverId: serverIdField.inputText, serverDns: serverDomainField.inputText })
        } else if (passwordField.text !== pickedPassword) {
            // The key password changed after the pick: the device gets it with the file again.
            if (pickedKeyPath !== "") NetConfigs.setWifiCer({ userKeyFilePath: pickedKeyPath, userKeyPassword: passwordField.text })
            else if (pickedCertPath !== "") NetConfigs.setWifiCer({ userCerFilePath: pickedCertPath, userKeyPassword: passwordField.text })
            pickedPassword = passwordField.text
        }
        NetConfigs.changeWifi(request(), wifiWindow.ctrlPosition)
    }
    function cancel() { windowClosed(); visible = false }

    Connections {
        target: NetConfigs.aps
        function onApsListChanged() { if (ent.wifiWindow) ssidBox.currentIndex = ent.wifiWindow.selectionRule() }
    }
    Connections {
        target: NetConfigs
        function onReadAPsListFinished(result) {
            ssidBox.indicatorIndex = ssidBox.index_loaded
            ent.contentEnabled = true
        }
        function onReadWifiAdvancedResult(result, data) {
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { console.log("Get WiFi Advanced failed!"); return }
            eapBox.currentIndex = data.eap !== undefined ? data.eap : 0
            anonymousField.inputText = data.anonymous || ""
            userIdField.inputText = data.identity || ""
        }
        function onReadWifiCerFileResult(result, data) {
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { console.log("Get WiFi Cer failed!"); return }
            ent.caName = data.caCertName || ""
            ent.clientName = data.clientCertName || ""
            ent.keyName = data.clientKeyName || ""
        }
        function onReadWifiRadiusResult(result, data) {
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { console.log("Get WiFi Radius failed!"); return }
            serverIdField.inputText = data.serverId || ""
            serverDomainField.inputText = data.serverDns || ""
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        radius: ZConfig.ui_background_radius
        enabled: ent.contentEnabled
        Flickable {
            x: 24; y: 16
            width: parent.width - 48; height: parent.height - 90
            contentHeight: col.height
            clip: true
            Column {
                id: col
                width: parent.width
                spacing: 8
                Text { text: qsTr("Enterprise Wi-Fi Networking"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
                Text { width: col.width; wrapMode: Text.WordWrap; text: qsTr("Connect printer to WPA2/WPA3-Enterprise Wi-Fi."); font.pixelSize: 12; color: ZConfig.textColor }
                Text { text: qsTr("Basic network information"); font.pixelSize: 15; font.bold: true; color: ZConfig.textColor }
                Row {
                    spacing: 16
                    Text { width: 120; text: qsTr("Add Method"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
                    ZRadioTextButton {
                        id: selectRadio; objectName: "entSelectRadio"; height: 28
                        textString: qsTr("Select Add"); checked: true
                        onToggled: if (checked) {
                            ent.wifiWindow.updateEncryptTypeBySSID()
                            NetConfigs.readWifiAdvanced()
                            NetConfigs.readWifiCerFile()
                        }
                    }
                    ZRadioTextButton {
                        id: manualRadio; objectName: "entManualRadio"; height: 28
                        textString: qsTr("Manual Add")
                        onToggled: if (checked) ent.clearAll()
                    }
                }
                Row {
                    Text { width: 120; text: qsTr("Network Name"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
                    ZLoadingComboBox {
                        id: ssidBox; objectName: "entSsidBox"
                        visible: !ent.manualAdd
                        width: col.width - 120; height: 32
                        model: ent.wifiWindow ? ent.wifiWindow.ssidModel : null
                        listViewHeaderText: NetConfigs.wifiInfo.ssid
                        onActivated: {
                            ent.wifiWindow.comboSSID.currentIndex = currentIndex
                            ent.wifiWindow.selectionChanged()
                        }
                        onRefreshList: ent.scan()
                    }
                    Rectangle {
                        visible: ent.manualAdd
                        width: col.width - 120; height: 32
                        radius: ZConfig.ui_input_box_radius
                        border.color: ZConfig.ui_input_box_normal_color
                        TextInput { id: manualName; objectName: "entManualName"; anchors.fill: parent; anchors.leftMargin: 8; verticalAlignment: TextInput.AlignVCenter; font.pixelSize: 14; maximumLength: 32; clip: true }
                    }
                }
                Row {
                    Text { width: 120; text: qsTr("EAP"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
                    ZComboBox { id: eapBox; objectName: "eapBox"; width: col.width - 120; model: ["PEAP", "TLS", "TTLS"] }
                }
                Text { text: qsTr("Authentication information"); font.pixelSize: 15; font.bold: true; color: ZConfig.textColor }
                Text { text: qsTr("Anonymous ID"); font.pixelSize: 14; color: ZConfig.textColor }
                ZTextInputAndTips {
                    id: anonymousField; objectName: "anonymousField"; width: col.width
                    tipsText: qsTr("Enter anonymous identifier (optional)")
                    textTips: qsTr("Anonymous ID for initial auth (leave blank or use anonymous")
                }
                Text { text: qsTr("User ID"); font.pixelSize: 14; color: ZConfig.textColor }
                ZTextInputAndTips {
                    id: userIdField; objectName: "userIdField"; width: col.width
                    tipsText: ent.tls ? qsTr("Enter user ID (optional)") : qsTr("Enter user ID")
                    textTipsVisible: false
                }
                Text { text: ent.tls ? qsTr("KeyPassword") : qsTr("Password"); font.pixelSize: 14; color: ZConfig.textColor }
                ZLabelPassword {
                    id: passwordField; objectName: "entPasswordField"; width: col.width; height: 36
                    textMaxLength: 64
                    placeHoldText: ent.tls ? qsTr("Enter certificate password (optional).") : qsTr("Enter certificate password")
                }
                Text {
                    visible: ent.tls; width: col.width; wrapMode: Text.WordWrap
                    text: qsTr("TLS: password for user's private key (if cert/key is protected).")
                    font.pixelSize: 12; color: "#FF8A8A8A"
                }
                Column {
                    id: radiusBox; objectName: "radiusBox"
                    visible: !ent.tls && ent.caName !== ""
                    width: col.width; spacing: 8
                    Text { text: qsTr("Server ID"); font.pixelSize: 14; color: ZConfig.textColor }
                    ZTextInputAndTips {
                        id: serverIdField; objectName: "serverIdField"; width: col.width
                        tipsText: qsTr("Enter server identity (optional)")
                        textTips: qsTr("Server identity for RADIUS auth (usually CN/SAN from cert)")
                    }
                    Text { text: qsTr("Server Domain"); font.pixelSize: 14; color: ZConfig.textColor }
                    ZTextInputAndTips {
                        id: serverDomainField; objectName: "serverDomainField"; width: col.width
                        tipsText: qsTr("Enter server domain name (optional)")
                        textTips: qsTr("RADIUS server identity (typically DNS.1 from cert)")
                    }
                }
                Text { text: qsTr("Certificate Configuration"); font.pixelSize: 15; font.bold: true; color: ZConfig.textColor }
                Row {
                    spacing: 8
                    Text { text: qsTr("CA Certificate"); font.pixelSize: 14; color: ZConfig.textColor }
                    Text { objectName: "caState"; text: ent.caState(); font.pixelSize: 14; color: ent.tls && ent.caName === "" ? "red" : ZConfig.textColor }
                }
                ZFileDialog {
                    id: caChooser; objectName: "caChooser"; width: col.width
                    fileName: ent.caName
                    fileFilters: [ent.certFilter("(*.pem *.crt *cer *.der)")]
                    onFileSelected: ent.chooseCa(filePath)
                }
                Column {
                    id: userCertRow; objectName: "userCertRow"
                    visible: ent.tls; width: col.width; spacing: 8
                    Row {
                        spacing: 8
                        Text { text: qsTr("User Certificate"); font.pixelSize: 14; color: ZConfig.textColor }
                        Text { objectName: "certState"; text: ent.clientName !== "" ? qsTr("(Installed)") : qsTr("(Noinstalled)"); font.pixelSize: 14; color: ZConfig.textColor }
                    }
                    ZFileDialog {
                        id: certChooser; objectName: "certChooser"; width: col.width
                        fileName: ent.clientName
                        fileFilters: [ent.certFilter(" (*.pem *.crt *cer *.der *.p12 *.pfx)")]
                        onFileSelected: ent.chooseCert(filePath)
                    }
                }
                Column {
                    id: userKeyRow; objectName: "userKeyRow"
                    visible: ent.tls; width: col.width; spacing: 8
                    Row {
                        spacing: 8
                        Text { text: qsTr("User Key"); font.pixelSize: 14; color: ZConfig.textColor }
                        Text { objectName: "keyState"; text: ent.keyName !== "" ? qsTr("(Installed)") : qsTr("(Optional)"); font.pixelSize: 14; color: ZConfig.textColor }
                    }
                    ZFileDialog {
                        id: keyChooser; objectName: "keyChooser"; width: col.width
                        enabled: ent.clientName !== ""
                        fileName: ent.keyName
                        fileFilters: [ent.certFilter(" (*.pem *.key *.der)")]
                        onFileSelected: ent.chooseKey(filePath)
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right; anchors.rightMargin: 24
            anchors.bottom: parent.bottom; anchors.bottomMargin: 16
            spacing: 12
            ZPushButton { id: cancelButton; objectName: "entCancelButton"; width: 120; text: qsTr("Cancel"); onClicked: ent.cancel() }
            ZPushButton { id: confirmButton; objectName: "entConfirmButton"; width: 120; text: qsTr("Confirm"); enabled: ent.confirmEnabled; onClicked: ent.confirm() }
        }
    }
}
