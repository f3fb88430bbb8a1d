import QtQuick 2.15
import "../../../qmlcontrols"

// Stands in for the calibration tips (inkjet pages): start() or closing().
Rectangle {
    id: page
    signal start()
    signal closing()
    width: 400; height: 180; radius: 16; color: "white"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text { text: qsTr("Print the calibration page to align the print head."); font.pixelSize: 14 }
        Row {
            spacing: 20
            ZPushButton { objectName: "cancelButton"; width: 100; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: page.closing() }
            ZPushButton { objectName: "startButton"; width: 100; text: qsTr("Start"); onClicked: page.start() }
        }
    }
}
