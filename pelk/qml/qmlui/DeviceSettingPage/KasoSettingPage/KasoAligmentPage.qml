import QtQuick 2.15
import "../../../qmlcontrols"

// Stands in for the inkjet alignment page: aligType, initPage(), closing().
Rectangle {
    id: page
    property int aligType: 0
    signal closing()
    function initPage() {}
    width: 400; height: 180; radius: 16; color: "white"
    Text { anchors.centerIn: parent; text: qsTr("Print head alignment"); font.pixelSize: 14 }
    ZPushButton { objectName: "closeButton"; anchors.bottom: parent.bottom; anchors.bottomMargin: 16; anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Close"); onClicked: page.closing() }
}
