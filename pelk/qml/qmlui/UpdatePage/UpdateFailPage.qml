import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the failed-update page (updates): curVersion; backMain(), returnHome().
Rectangle {
    id: page
    property string curVersion: ""
    signal backMain()
    signal returnHome()
    color: "#FFF1F3F5"
    Text { anchors.centerIn: parent; text: qsTr("The update failed."); font.pixelSize: 16 }
    ZPushButton { objectName: "backButton"; x: 20; y: 20; text: qsTr("Back"); onClicked: page.backMain() }
    ZPushButton { objectName: "homeButton"; x: 200; y: 20; text: qsTr("Home"); onClicked: page.returnHome() }
}
