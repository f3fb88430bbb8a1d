import QtQuick 2.15
import "../../qmlcontrols"

// A newer application version: its number, what it brings, and the update button.
Rectangle {
    id: page
    objectName: "findNewUpdatePage"
    property string curVersion: ""
    property string newVersion: ""
    property string updateContent: ""
    signal backMain()
    signal updateNow()
    color: "#FFF1F3F5"
    UpdateHeader { id: header; onBack: page.backMain() }
    Column {
        anchors.top: header.bottom; anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 80, 560)
        spacing: 10
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("New version discovered!"); font.pixelSize: 16; color: "#FFFF8F6C" }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Text { text: qsTr("Current version"); font.pixelSize: 13; color: "#FF7A7B80" }
            Text { objectName: "curVersion"; text: page.curVersion; font.pixelSize: 13; color: "#FF7A7B80" }
        }
        Rectangle {
            width: parent.width; height: 150; radius: 10; color: "white"
            Column {
                x: 16; y: 12; width: parent.width - 32
                spacing: 6
                Row {
                    spacing: 8
                    Text { text: qsTr("New version discovered"); font.pixelSize: 14; font.bold: true; color: "#FF32333C" }
                    Text { objectName: "newVersion"; text: page.newVersion; font.pixelSize: 14; font.bold: true; color: "#FFFF8F6C" }
                }
                Flickable {
                    width: parent.width; height: 100; clip: true; contentHeight: content.height
                    Text { id: content; objectName: "updateContent"; width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText
                           text: page.updateContent; font.pixelSize: 12; color: "#FF7A7B80" }
                }
            }
        }
        ZPushButton { objectName: "updateButton"; anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 36
                      text: qsTr("Update Now"); onClicked: page.updateNow() }
    }
}
