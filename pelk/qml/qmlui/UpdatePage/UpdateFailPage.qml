import QtQuick 2.15
import "../../qmlcontrols"

// A failed check or download.
Rectangle {
    id: page
    objectName: "updateFailPage"
    property string curVersion: ""
    signal backMain()
    signal returnHome()
    color: "#FFF1F3F5"
    UpdateHeader { id: header; showLogo: false; onBack: page.backMain() }
    Column {
        anchors.centerIn: parent
        spacing: 14
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 64; height: 64; fillMode: Image.PreserveAspectFit; source: "qrc:/image/msg/error.png" }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Update failed!"); font.pixelSize: 18; font.bold: true; color: "#FF32333C" }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Check network and retry."); font.pixelSize: 13; color: "#FF7A7B80" }
        ZPushButton { objectName: "homeButton"; anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 36
                      text: qsTr("Return Home"); onClicked: page.returnHome() }
    }
}
