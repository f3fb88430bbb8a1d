import QtQuick 2.15
import "../../../qmlcontrols"

// Why and how to calibrate the print head.
Rectangle {
    id: page
    objectName: "kasoCalibrationGuide"
    signal closing()
    width: 520; height: 400; radius: 16; color: "white"
    anchors.centerIn: parent
    Text { x: 24; y: 18; text: qsTr("Tips"); font.pixelSize: 17; font.bold: true; color: ZConfig.textColor }
    Text {
        objectName: "closeButton"
        anchors.right: parent.right; anchors.rightMargin: 18; y: 18
        text: "\u2715"; font.pixelSize: 16; color: "#FF7A7B80"
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: page.closing() }
    }
    Flickable {
        x: 24; y: 52
        width: parent.width - 48; height: parent.height - 70
        clip: true
        contentHeight: body.height
        Column {
            id: body
            width: parent.width
            spacing: 10
            component Para: Text { width: body.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80" }
            component Head: Text { width: body.width; wrapMode: Text.WordWrap; font.pixelSize: 15; font.bold: true; color: ZConfig.textColor }
            component Pics: Row {
                property string a: ""
                property string b: ""
                spacing: 12
                Image { width: (body.width - 12) / 2; height: 110; fillMode: Image.PreserveAspectFit; source: parent.a }
                Image { width: (body.width - 12) / 2; height: 110; fillMode: Image.PreserveAspectFit; source: parent.b }
            }
            Head { text: qsTr("1. Why print head calibration?") }
            Para { text: qsTr("By calibrating the print head, the print quality can be improved.") }
            Pics { a: "qrc:/image/guide/help_ks61.png"; b: "qrc:/image/guide/help_kc62.png" }
            Head { text: qsTr("How to calibrate a spray head?") }
            Para { text: qsTr("Step 1: Print the calibration page.") }
            Para { text: qsTr("Step 2: Select the correct sample numbers for each item.") }
            Pics { a: "qrc:/image/guide/help_kc61.png"; b: "qrc:/image/guide/help_ks61.png" }
            Para { text: qsTr("Step 3: Submit results and return to main page post-calibration.") }
        }
    }
}
