import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../qmlcontrols"
import "../../qmlcommon"
import "SNMPSettingPage.js" as Rules

// Per-printer SNMP settings, keyed by the queue's one SNMP key.
Item {
    id: page
    property string _selectedPrinterIP: ""
    property bool _initialized: false
    ListModel { id: printers }
    property alias printers: printers

    function load(ip) {
        var c = gAppSettingsM.snmpConfigForPrinter(ip)
        version.currentIndex = c.snmpVersion === 1 ? 1 : 0
        community.inputText = c.communityName ? c.communityName : "public"
        security.currentIndex = c.securityLevel === 3 ? 1 : 0
        user.inputText = c.userName || ""
        auth.inputText = c.authPassword || ""
        priv.inputText = c.privPassword || ""
    }
    Component.onCompleted: {
        var list = DeviceInfo.getCurrntNetPrinterLists()
        for (var i = 0; i < list.length; ++i)
            printers.append({ text: String(list[i].queueName || list[i].name), ip: gAppSettingsM.snmpKey(String(list[i].deviceUri || ""), String(list[i].connectTo || "")) })
        if (printers.count > 0) {
            printerBox.currentIndex = 0
            _selectedPrinterIP = printers.get(0).ip
            load(_selectedPrinterIP)
        }
        _initialized = true
    }
    readonly property bool confirmEnabled: printerBox.currentIndex >= 0 &&
        Rules.confirmEnabled(_selectedPrinterIP !== "", version.currentIndex, community.inputText, security.currentIndex, user.inputText, auth.inputText, priv.inputText)

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 40
        clip: true
        Column {
            id: content
            x: 20; y: 20
            width: 470
            spacing: 12
            Text { text: qsTr("SNMP Protocol version"); font.bold: true; font.pixelSize: 20; color: "#FF32333C" }
            Row {
                spacing: 10
                Text { width: 140; text: qsTr("printer list"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZComboBox {
                    id: printerBox
                    objectName: "printerBox"
                    width: 320
                    model: printers
                    textRole: "text"
                    onActivated: {
                        page._selectedPrinterIP = printers.get(index).ip
                        console.log("[SNMP] 选中打印机:", page._selectedPrinterIP)
                        page.load(page._selectedPrinterIP)
                    }
                }
            }
            Row {
                spacing: 10
                Text { width: 140; text: qsTr("SNMP version"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZComboBox {
                    id: version
                    objectName: "versionBox"
                    width: 320
                    model: [qsTr("SNMPv1/2"), qsTr("SNMPv3")]
                    onActivated: console.log("[SNMP] SNMP 版本切换:", index === 0 ? "v1/v2c" : "v3")
                }
            }
            Row {
                visible: version.currentIndex === 0
                spacing: 10
                Text { width: 140; text: qsTr("Community Name"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZTextInputAndTips { id: community; objectName: "community"; width: 320; textTipsVisible: false; textInput.maximumLength: 32 }
            }
            Row {
                visible: version.currentIndex === 1
                spacing: 10
                Text { width: 140; text: qsTr("Security level"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZComboBox { id: security; objectName: "securityBox"; width: 320; model: [qsTr("None"), qsTr("Encrypted")] }
            }
            Row {
                visible: version.currentIndex === 1
                spacing: 10
                Text { width: 140; text: qsTr("Username:"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZTextInputAndTips {
                    id: user; objectName: "user"; width: 320; textTipsVisible: false
                    textInput.maximumLength: 32
                    textInput.validator: RegularExpressionValidator { regularExpression: /^[a-zA-Z0-9_.@-]{0,32}$/ }
                    
                }
            }
            Row {
                visible: version.currentIndex === 1
                spacing: 10
                Text { width: 140; text: qsTr("AuthPassword:"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZTextInputAndTips {
                    id: auth; objectName: "auth"; width: 320; textTipsVisible: false; passwordVisible: true
                    enabled: security.currentIndex === 1; opacity: enabled ? 1 : 0.4
                    textInput.maximumLength: 32
                    textInput.validator: RegularExpressionValidator { regularExpression: /^[a-zA-Z0-9_.@-]{0,32}$/ }
                    
                }
            }
            Row {
                visible: version.currentIndex === 1
                spacing: 10
                Text { width: 140; text: qsTr("PrivPassword:"); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                ZTextInputAndTips {
                    id: priv; objectName: "priv"; width: 320; textTipsVisible: false; passwordVisible: true
                    enabled: security.currentIndex === 1; opacity: enabled ? 1 : 0.4
                    textInput.maximumLength: 32
                    textInput.validator: RegularExpressionValidator { regularExpression: /^[a-zA-Z0-9_.@-]{0,32}$/ }
                    
                }
            }
            Row {
                spacing: 6
                Image { width: 16; height: 16; source: "qrc:/image/msg/notice.png" }
                Text { width: 448; text: qsTr("CAUTIOUS_MODIFICATION_TIPS"); font.pixelSize: 12; color: "#FFED9050"; wrapMode: Text.Wrap }
            }
            ZPushButton {
                objectName: "confirmButton"
                text: qsTr("Confirm")
                enabled: page.confirmEnabled
                onClicked: {
                    if (page._selectedPrinterIP === "") { console.warn("[SNMP] 未选择打印机"); return }
                    var level = Rules.securityLevel(security.currentIndex, user.inputText, auth.inputText, priv.inputText)
                    console.log("[SNMP] save", page._selectedPrinterIP, "version", version.currentIndex, "securityLevel", level)
                    gAppSettingsM.updateSnmpConfigForPrinter(page._selectedPrinterIP, version.currentIndex,
                        community.inputText === "" ? "public" : community.inputText, level, user.inputText, auth.inputText, priv.inputText)
                }
            }
        }
    }
    property alias community: community
    property alias user: user
    property alias auth: auth
    property alias priv: priv
    property alias version: version
    property alias security: security
}
