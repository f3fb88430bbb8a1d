import QtQuick 2.15
import QtQuick.Controls 2.15
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "NetworkRules.js" as Rules

// Edits the IPv4 and IPv6 models of one interface; the tab's "Apply" sends them.
Rectangle {
    id: dlg
    objectName: "ipInfoSetting"
    property bool wifiSettings: true
    property string ctrlPosition: ""
    readonly property var v4: wifiSettings ? NetConfigs.wifiConfigsV4 : NetConfigs.ethernetConfigsV4
    readonly property var v6: wifiSettings ? NetConfigs.wifiConfigsV6 : NetConfigs.ethernetConfigsV6
    property alias v4Mode: v4Mode
    property alias v6Mode: v6Mode
    property alias ipField: ipField
    property alias maskField: maskField
    property alias gatewayField: gatewayField
    property alias dnsField: dnsField
    property alias v6Address: v6Address
    property alias v6Gateway: v6Gateway
    property alias v6Prefix: v6Prefix
    property alias confirmButton: confirmButton
    property alias cancelButton: cancelButton
    property alias errorText: errorText
    signal closing()

    width: ZConfig.ui_windows_width * 0.65
    height: ZConfig.ui_windows_height * 0.75
    radius: ZConfig.ui_background_radius
    color: "white"

    function markV4() {
        var m = v4Mode.currentIndex
        ipField.textValid = !Rules.addressEditable(m) || NetConfigs.validateAddrV4(ipField.text)
        maskField.textValid = !Rules.addressEditable(m) || NetConfigs.validateNetMaskV4(maskField.text)
        gatewayField.textValid = !Rules.addressEditable(m) || NetConfigs.validateAddrV4(gatewayField.text)
        dnsField.textValid = !Rules.dnsEditable(m) || NetConfigs.validateAddrV4(dnsField.text)
    }
    function loadV4() {
        ipField.text = v4.IPAddress
        maskField.text = v4.SubnetMask
        gatewayField.text = v4.GatewayAddress
        dnsField.text = v4.DNSAddress
        markV4()
    }
    function markV6() {
        var manual = v6Mode.currentIndex === 1
        v6Address.textValid = !manual || NetConfigs.validateAddrV6(v6Address.text)
        v6Gateway.textValid = !manual || NetConfigs.validateAddrV6(v6Gateway.text)
        v6Prefix.textValid = !manual || Rules.prefixAccepted(v6Prefix.text)
    }
    function loadV6() {
        var m = v6Mode.currentIndex
        if (m === 0) { v6Address.text = v6.autoStatefulAddress; v6Gateway.text = v6.autoGatewayAddress; v6Prefix.text = "" }
        else if (m === 1) { v6Address.text = v6.manualAddress; v6Gateway.text = v6.manualGatewayAddress; v6Prefix.text = v6.manualMask }
        else { v6Address.text = v6.linkLocalAddress; v6Gateway.text = ""; v6Prefix.text = "" }
        markV6()
    }
    function fill() {
        v4Mode.currentIndex = Rules.ipv4Mode(v4.UseManualDNS, v4.IPAddressMode)
        loadV4()
        v6Mode.currentIndex = Rules.ipv6Mode(v6.dhcpV6, v6.useManualAddress)
        loadV6()
        errorText.visible = false
    }
    function accepted() {
        return Rules.settingsAccepted(v4Mode.currentIndex,
                                      { address: ipField.text, mask: maskField.text, gateway: gatewayField.text, dns: dnsField.text },
                                      v6Mode.currentIndex,
                                      { address: v6Address.text, gateway: v6Gateway.text, prefix: v6Prefix.text }, NetConfigs)
    }
    function confirm() {
        if (!accepted()) { errorText.visible = true; return }
        console.log("old configs v4, " + v4.desc())
        var f = Rules.ipv4Fields(v4Mode.currentIndex)
        v4.UseManualDNS = f.useManualDNS
        v4.IPAddressMode = f.ipAddressMode
        v4.IPAddress = ipField.text
        v4.SubnetMask = maskField.text
        v4.GatewayAddress = gatewayField.text
        v4.DNSAddress = dnsField.text
        console.log("new configs v4, " + v4.desc())
        console.log("old configs v6:" + v6.desc())
        var m6 = v6Mode.currentIndex
        v6.dhcpV6 = m6 === 0 ? 1 : 0
        v6.useManualAddress = m6 === 1
        if (m6 === 1) {
            v6.manualAddress = v6Address.text
            v6.manualMask = v6Prefix.text
            v6.manualGatewayAddress = v6Gateway.text
        }
        console.log("new configs v6:" + v6.desc())
        closing()
    }

    Component.onCompleted: Qt.callLater(fill)

    Flickable {
        id: flick
        x: 24; y: 16
        width: dlg.width - 48
        height: dlg.height - 90
        contentHeight: col.height
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: col
            width: flick.width - 12
            spacing: 10
            Text { text: qsTr("IPv4"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
            Row {
                spacing: 10
                Text { width: 150; text: qsTr("Configure"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
                ZComboBox {
                    id: v4Mode; objectName: "v4Mode"
                    width: col.width - 160
                    model: [qsTr("DHCP"), qsTr("Manual Address"), qsTr("Manual DNS"), qsTr("Manual")]
                    onActivated: dlg.loadV4()
                }
            }
            ZDynamicTextInput {
                id: ipField; objectName: "ipField"; width: col.width; name: qsTr("IP Address")
                enabled: Rules.addressEditable(v4Mode.currentIndex)
                validator: RegularExpressionValidator { regularExpression: /^[0-9.]{0,15}$/ }
                onTextChanged: dlg.markV4()
            }
            ZDynamicTextInput {
                id: maskField; objectName: "maskField"; width: col.width; name: qsTr("Subnet Mask")
                enabled: Rules.addressEditable(v4Mode.currentIndex)
                validator: RegularExpressionValidator { regularExpression: /^[0-9.]{0,15}$/ }
                onTextChanged: dlg.markV4()
            }
            ZDynamicTextInput {
                id: gatewayField; objectName: "gatewayField"; width: col.width; name: qsTr("Gateway")
                enabled: Rules.addressEditable(v4Mode.currentIndex)
                validator: RegularExpressionValidator { regularExpression: /^[0-9.]{0,15}$/ }
                onTextChanged: dlg.markV4()
            }
            ZDynamicTextInput {
                id: dnsField; objectName: "dnsField"; width: col.width; name: qsTr("DNS")
                enabled: Rules.dnsEditable(v4Mode.currentIndex)
                validator: RegularExpressionValidator { regularExpression: /^[0-9.]{0,15}$/ }
                onTextChanged: dlg.markV4()
            }
            Text { text: qsTr("IPv6"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
            Row {
                spacing: 10
                Text { width: 150; text: qsTr("Configure"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
                ZComboBox {
                    id: v6Mode; objectName: "v6Mode"
                    width: col.width - 160
                    model: [qsTr("Automatically"), qsTr("Manual"), qsTr("Link-local only")]
                    onActivated: dlg.loadV6()
                }
            }
            ZDynamicTextInput {
                id: v6Address; objectName: "v6Address"; width: col.width; name: qsTr("Address")
                enabled: v6Mode.currentIndex === 1
                validator: RegularExpressionValidator { regularExpression: /^[A-Za-z0-9.:%\[\]\/]*$/ }
                onTextChanged: dlg.markV6()
            }
            ZDynamicTextInput {
                id: v6Gateway; objectName: "v6Gateway"; width: col.width; name: qsTr("Gateway")
                visible: v6Mode.currentIndex !== 2
                enabled: v6Mode.currentIndex === 1
                validator: RegularExpressionValidator { regularExpression: /^[A-Za-z0-9.:%\[\]\/]*$/ }
                onTextChanged: dlg.markV6()
            }
            ZDynamicTextInput {
                id: v6Prefix; objectName: "v6Prefix"; width: col.width; name: qsTr("Prefix Length")
                visible: v6Mode.currentIndex === 1
                textMaxLength: 3
                validator: RegularExpressionValidator { regularExpression: /^[0-9]{0,3}$/ }
                onTextChanged: dlg.markV6()
            }
            Column {
                objectName: "v6List"
                visible: v6Mode.currentIndex === 0
                width: col.width
                spacing: 4
                Text { text: qsTr("IPv6 Address List"); font.pixelSize: 14; color: ZConfig.textColor }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Stateless Address 1"); text: dlg.v6.statelessAddress1 }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Stateless Address 2"); text: dlg.v6.statelessAddress2 }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Stateless Address 3"); text: dlg.v6.statelessAddress3 }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Automatic Address"); text: dlg.v6.autoStatefulAddress }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Link-Local Address"); text: dlg.v6.linkLocalAddress }
                ZLabelText { width: col.width; textWidth: col.width - 200; name: qsTr("Automatic Gateway"); text: dlg.v6.autoGatewayAddress }
            }
        }
    }
    Text {
        id: errorText; objectName: "errorText"
        visible: false
        x: 24; anchors.bottom: parent.bottom; anchors.bottomMargin: 64
        width: dlg.width - 48; wrapMode: Text.WordWrap
        text: qsTr("Incorrect IP settings. Check it and try again.")
        font.pixelSize: 12; color: ZConfig.accentColor
    }
    Row {
        anchors.right: parent.right; anchors.rightMargin: 24
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        spacing: 12
        ZPushButton { id: cancelButton; objectName: "cancelButton"; width: 120; text: qsTr("Cancel"); onClicked: dlg.closing() }
        ZPushButton { id: confirmButton; objectName: "confirmButton"; width: 120; text: qsTr("Confirm"); onClicked: dlg.confirm() }
    }
}
