import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The card that reports an added network printer, loaded into the main
// window's mask: targetName (queue name), modelName, ipAddress;
// updateButtonLayout(supportWiFi); closing().
Rectangle {
    id: page
    property string targetName: ""
    property string modelName: ""
    property string ipAddress: ""
    property bool wifiButtonVisible: false
    signal closing()
    signal configureWifi()
    function updateButtonLayout(supportWiFi) { wifiButtonVisible = supportWiFi === true }
    // The window's share; the mask's loader takes the card's own size.
    width: ZConfig.ui_windows_width * 0.325
    height: ZConfig.ui_windows_height * 0.6875
    radius: 16; color: "white"

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 10
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96; height: 96; fillMode: Image.PreserveAspectFit
            source: DeviceInfo.getPrinterIconFromName(page.modelName)
        }
        Text {
            objectName: "addedText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Added"); font.pixelSize: 18; font.bold: true; color: "#FF32333C"
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
            text: page.targetName; font.pixelSize: 14; color: "#FF32333C"
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
            text: page.ipAddress; font.pixelSize: 13; color: "#FFA7A7A7"
        }
        Item { width: 1; height: 6 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            ZPushButton {
                objectName: "okButton"
                width: page.wifiButtonVisible ? 110 : 160
                text: qsTr("Start using")
                onClicked: {
                    page.closing()
                    NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
                }
            }
            ZPushButton {
                objectName: "wifiButton"
                width: 110
                visible: page.wifiButtonVisible
                text: qsTr("Configure Wi-Fi")
                onClicked: page.configureWifi()
            }
        }
    }
}
