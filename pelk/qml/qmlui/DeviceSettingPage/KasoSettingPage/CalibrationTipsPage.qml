import QtQuick 2.15
import "../../../qmlcontrols"

// Before a calibration: the blank A4 sheet must be loaded.
Rectangle {
    id: page
    objectName: "calibrationTipsPage"
    signal start()
    signal closing()
    property string titleText: qsTr("Print head calibration")
    property string tipText: qsTr("By calibrating the print head, enhance the print quality.")
    property string subTipText: ""
    property string buttonText: qsTr("Begin calibration.")
    width: 460; height: 330; radius: 16; color: "white"
    anchors.centerIn: parent
    Text { x: 24; y: 20; text: page.titleText; font.pixelSize: 17; font.bold: true; color: ZConfig.textColor }
    Text {
        objectName: "closeButton"
        anchors.right: parent.right; anchors.rightMargin: 18; y: 18
        text: "\u2715"; font.pixelSize: 16; color: "#FF7A7B80"
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: page.closing() }
    }
    Column {
        x: 24; y: 56
        width: parent.width - 48
        spacing: 10
        Text { width: parent.width; wrapMode: Text.WordWrap; text: page.tipText; font.pixelSize: 14; color: ZConfig.textColor }
        Text { width: parent.width; wrapMode: Text.WordWrap; text: page.subTipText; visible: text !== ""; font.pixelSize: 13; color: "#FF7A7B80" }
        AnimatedGuide { anchors.horizontalCenter: parent.horizontalCenter }
        ZCheckBox { id: loaded; objectName: "loadedBox"; text: qsTr("I have loaded a blank A4 paper.") }
    }
    ZPushButton {
        objectName: "startButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 18
        width: 220
        text: page.buttonText
        enabled: loaded.checked
        onClicked: page.start()
    }
}
