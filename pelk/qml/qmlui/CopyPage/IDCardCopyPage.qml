import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for its area's page: initPage() and backMain().
Rectangle {
    id: page
    signal backMain()
    function initPage() {}
    color: "#FFF1F3F5"
    Text { anchors.centerIn: parent; text: qsTr("ID card copy page"); font.pixelSize: 16 }
    ZPushButton { objectName: "backButton"; x: 20; y: 20; text: qsTr("Back"); onClicked: page.backMain() }
}
