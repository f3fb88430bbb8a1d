import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the device search (printer set-up): isAddDevice; back().
Rectangle {
    id: page
    property bool isAddDevice: false
    signal back()
    color: "#FFF1F3F5"
    Text { anchors.centerIn: parent; text: qsTr("Search Device"); font.pixelSize: 16 }
    ZPushButton { objectName: "backButton"; x: 20; y: 20; text: qsTr("Back"); onClicked: page.back() }
}
