import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the up-to-date page (updates): curVersion; backMain().
Rectangle {
    id: page
    property string curVersion: ""
    signal backMain()
    color: "#FFF1F3F5"
    Text { anchors.centerIn: parent; text: qsTr("PELK is up to date.") + " " + page.curVersion; font.pixelSize: 16 }
    ZPushButton { objectName: "backButton"; x: 20; y: 20; text: qsTr("Back"); onClicked: page.backMain() }
}
