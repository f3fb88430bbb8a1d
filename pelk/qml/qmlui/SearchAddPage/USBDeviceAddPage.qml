import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The card that asks whether a found USB printer is to be put on Wi-Fi too;
// loaded into the main window's mask.
Rectangle {
    id: card
    property string printerName: ""
    signal startConnecting()
    signal addUSBDevice()
    width: 420; height: 330
    radius: 16; color: "white"

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96; height: 96; fillMode: Image.PreserveAspectFit
            source: DeviceInfo.getPrinterIconFromName(card.printerName)
        }
        Text {
            objectName: "printerNameText"
            width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
            text: card.printerName; font.pixelSize: 16; font.bold: true; color: "#FF32333C"
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
            text: qsTr("Discovered a USB device") + "\n" + qsTr("Is it connected to WI-FI")
            font.pixelSize: 14; color: "#FF32333C"
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
            text: qsTr("After success connect to WI-FI, WI-FI and USB devices will be added") + "\n"
                  + qsTr("Click \"Cancel\" only add USB devices to list")
            font.pixelSize: 12; color: "#FFFF8C00"
        }
        Item { width: 1; height: 4 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            ZPushButton {
                objectName: "cancelButton"
                width: 140
                btnType: ZPushButton.BtnType.Cancel
                text: qsTr("Cancel")
                onClicked: card.addUSBDevice()
            }
            ZPushButton {
                objectName: "connectButton"
                width: 140
                text: qsTr("Start Connect")
                onClicked: card.startConnecting()
            }
        }
    }
}
