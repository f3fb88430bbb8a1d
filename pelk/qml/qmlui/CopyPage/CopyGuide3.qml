import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The flip-direction tip: long-edge and short-edge flipping.
Rectangle {
    id: box
    objectName: "copyGuide3"
    signal closing()
    width: 554; height: 360
    anchors.centerIn: parent
    radius: ZConfig.ui_background_radius
    color: "white"
    Item {
        width: parent.width; height: 44
        Text { x: 20; anchors.verticalCenter: parent.verticalCenter; text: qsTr("Tip"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
        Text {
            objectName: "closeButton"
            anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
            text: "\u2715"; font.pixelSize: 16; color: "#FF7A7B80"
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: box.closing() }
        }
    }
    Row {
        x: 20; y: 54
        spacing: 20
        Repeater {
            model: [[qsTr("Long-edge flipping"), "qrc:/image/guide/duplex_a.png", qsTr("Flip on long edge (like turning the pages of a book)")],
                    [qsTr("Short-edge flipping"), "qrc:/image/guide/duplex_b.png", qsTr("Flip on short  edge (like flipping a notepad over the top)")]]
            Column {
                width: 247
                spacing: 8
                Text { text: "\u2022 " + modelData[0]; font.pixelSize: 14; font.bold: true; color: ZConfig.textColor }
                Image { width: parent.width; height: 170; fillMode: Image.PreserveAspectFit; source: modelData[1] }
                Text { width: parent.width; wrapMode: Text.WordWrap; text: modelData[2]; font.pixelSize: 13; color: "#FF7A7B80" }
            }
        }
    }
}
