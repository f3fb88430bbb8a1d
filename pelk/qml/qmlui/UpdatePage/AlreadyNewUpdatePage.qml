import QtQuick 2.15
import "../../qmlcontrols"

// The check found nothing newer.
Rectangle {
    id: page
    objectName: "alreadyNewUpdatePage"
    property string curVersion: ""
    signal backMain()
    color: "#FFF1F3F5"
    UpdateHeader { id: header; onBack: page.backMain() }
    Column {
        anchors.top: header.bottom; anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("This is already the latest version!"); font.pixelSize: 16; color: "#FF32333C" }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text { text: qsTr("Current version"); font.pixelSize: 13; color: "#FF7A7B80" }
            Text { objectName: "curVersion"; text: page.curVersion; font.pixelSize: 13; color: "#FF7A7B80" }
        }
    }
}
