import QtQuick 2.15
import "../../../qmlcontrols"

// Leaving a calibration half-way: asked once.
Rectangle {
    id: page
    objectName: "kasoExitCaliPage"
    signal exit()
    signal cancel()
    width: 400; height: 200; radius: 16; color: "white"
    anchors.centerIn: parent
    border.color: "#FFD1D3D6"
    Column {
        x: 24; y: 24
        width: parent.width - 48
        spacing: 10
        Text { width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 15; font.bold: true; color: ZConfig.textColor
               text: qsTr("Are you sure you want to exit the print head calibration process?") }
        Text { width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"; text: qsTr("The printer cannot be used normally.") }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 18
        spacing: 20
        ZPushButton { objectName: "cancelButton"; width: 140; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: page.cancel() }
        ZPushButton { objectName: "exitButton"; width: 140; text: qsTr("Exit"); onClicked: page.exit() }
    }
}
