import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../qmlcontrols"

// The search-type selection page (owned by printer set-up); pushed by the main window.
Rectangle {
    id: page
    signal back()
    color: "#FFF1F3F5"
    Column {
        anchors.centerIn: parent
        spacing: 16
        Text { text: qsTr("Choose how to search for your device."); font.pixelSize: 16; color: "#FF32333C" }
        ZPushButton { objectName: "backButton"; anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Back"); onClicked: page.back() }
    }
}
