import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The outcome of the USB flow over the whole window: the Wi-Fi and the USB
// queue, the printer, and the network address after a Wi-Fi success.
Rectangle {
    id: overlay
    property var window: null
    property bool wifiSuccess: false
    property bool usbSuccess: false
    property string printerName: ""
    property string modelName: ""
    property string ipAddress: ""
    color: "#4D32333C"
    radius: 12
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: wheel.accepted = true }

    function startUsing() {
        overlay.visible = false
        if (window && window.mainStackView) window.mainStackView.pop(null, StackView.Immediate)
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
        overlay.destroy()
    }

    Rectangle {
        anchors.centerIn: parent
        width: 320; height: 360
        radius: 16; color: "white"
        Column {
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 10
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96; height: 96; fillMode: Image.PreserveAspectFit
                source: DeviceInfo.getPrinterIconFromName(overlay.modelName !== "" ? overlay.modelName : overlay.printerName)
            }
            Repeater {
                model: [
                    { name: "wifiRow", ok: overlay.wifiSuccess, text: overlay.wifiSuccess ? qsTr("WI-FI add success") : qsTr("WI-FI add failed") },
                    { name: "usbRow", ok: overlay.usbSuccess, text: overlay.usbSuccess ? qsTr("USB add success") : qsTr("USB add failed") }
                ]
                delegate: Row {
                    objectName: modelData.name
                    property string text: modelData.text
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    Image {
                        width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter
                        source: modelData.ok ? "qrc:/image/status/ready.png" : "qrc:/image/msg/error.png"
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: modelData.text; font.pixelSize: 14
                           color: modelData.ok ? "#FF32333C" : "#FFE04B4B" }
                }
            }
            Text {
                objectName: "printerNameText"
                width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
                text: overlay.printerName; font.pixelSize: 14; font.bold: true; color: "#FF32333C"
            }
            Text {
                objectName: "addressText"
                width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle
                visible: overlay.wifiSuccess && overlay.ipAddress !== ""
                text: overlay.ipAddress; font.pixelSize: 13; color: "#FFA7A7A7"
            }
            Item { width: 1; height: 6 }
            ZPushButton {
                objectName: "startButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                text: qsTr("Start Using")
                onClicked: overlay.startUsing()
            }
        }
    }
}
