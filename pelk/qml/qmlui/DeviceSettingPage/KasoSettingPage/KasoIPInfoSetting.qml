import QtQuick 2.15
import "../../../qmlcontrols"
import "KasoRules.js" as Rules

// IPv4 settings of the inkjet models: DHCP, or complete static addresses.
Rectangle {
    id: dlg
    objectName: "kasoIPInfoSetting"
    signal closing(string networkParamsStr)
    readonly property bool dhcp: configure.currentIndex === 0
    readonly property var fields: ({ ip: ip.inputText, mask: mask.inputText, gateway: gateway.inputText, dns1: dns1.inputText,
                                     dns2: dns2.inputText, wins1: wins1.inputText, wins2: wins2.inputText })
    readonly property bool confirmEnabled: Rules.ipConfirmEnabled(dhcp, fields)
    property alias configure: configure
    width: 480; height: 440; radius: 16; color: "white"
    anchors.centerIn: parent

    function initPage(wifiInfo) {
        var f = wifiInfo || {}
        configure.currentIndex = f.dhcp === false ? 1 : 0
        ip.inputText = f.ip || ""; mask.inputText = f.mask || ""; gateway.inputText = f.gateway || ""
        dns1.inputText = f.dns1 || ""; dns2.inputText = f.dns2 || ""; wins1.inputText = f.wins1 || ""; wins2.inputText = f.wins2 || ""
    }
    component Field: Row {
        property alias label: lbl.text
        property alias inputText: input.inputText
        spacing: 10
        Text { id: lbl; width: 120; height: 32; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14; color: ZConfig.textColor }
        ZTextInputAndTips { id: input; width: 280; textTipsVisible: false; enabled: !dlg.dhcp; opacity: enabled ? 1 : 0.5
            textInput.maximumLength: 15
            textInput.validator: RegularExpressionValidator { regularExpression: /^[0-9.]{0,15}$/ } }
    }
    Column {
        x: 28; y: 20
        spacing: 8
        Text { text: qsTr("Network settings (IPv4/IPv6)"); font.pixelSize: 17; font.bold: true; color: ZConfig.textColor }
        Row { spacing: 10
            Text { width: 120; height: 32; verticalAlignment: Text.AlignVCenter; text: qsTr("Configure"); font.pixelSize: 14; color: ZConfig.textColor }
            ZComboBox { id: configure; objectName: "configure"; width: 280; model: [qsTr("DHCP"), qsTr("Static")] } }
        Field { id: ip; objectName: "ip"; label: qsTr("IP Address:") }
        Field { id: mask; objectName: "mask"; label: qsTr("Subnet Mask:") }
        Field { id: gateway; objectName: "gateway"; label: qsTr("Gateway:") }
        Field { id: dns1; objectName: "dns1"; label: qsTr("DNS 1:") }
        Field { id: dns2; objectName: "dns2"; label: qsTr("DNS 2:") }
        Field { id: wins1; objectName: "wins1"; label: qsTr("WINS 1:") }
        Field { id: wins2; objectName: "wins2"; label: qsTr("WINS 2:") }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        spacing: 20
        ZPushButton { objectName: "cancelButton"; width: 150; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: dlg.closing("") }
        ZPushButton { objectName: "confirmButton"; width: 150; text: qsTr("Confirm"); enabled: dlg.confirmEnabled
                      onClicked: dlg.closing(JSON.stringify(Rules.ipJson(dlg.dhcp, dlg.fields))) }
    }
}
