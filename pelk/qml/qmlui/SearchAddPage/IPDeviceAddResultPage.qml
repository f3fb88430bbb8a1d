import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the added-printer report (printer set-up): targetName, modelName, ipAddress;
// updateButtonLayout(supportWiFi); closing().
Rectangle {
    id: page
    property string targetName: ""
    property string modelName: ""
    property string ipAddress: ""
    property bool wifiButtonVisible: false
    signal closing()
    function updateButtonLayout(supportWiFi) { wifiButtonVisible = supportWiFi === true }
    width: 400; height: 200; radius: 16; color: "white"
    Column {
        anchors.centerIn: parent
        spacing: 8
        Text { text: page.targetName; font.pixelSize: 16 }
        Text { text: page.modelName + "  " + page.ipAddress; font.pixelSize: 12; color: "#FFA7A7A7" }
        Row {
            spacing: 12
            ZPushButton { objectName: "okButton"; width: 100; text: qsTr("OK"); onClicked: page.closing() }
            ZPushButton { objectName: "wifiButton"; width: 100; visible: page.wifiButtonVisible; text: qsTr("Wi-Fi"); onClicked: page.closing() }
        }
    }
}
