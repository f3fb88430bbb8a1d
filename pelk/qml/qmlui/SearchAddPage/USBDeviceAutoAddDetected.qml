import QtQuick 2.15
import "../../qmlcontrols"

// The USB auto-add window (owned by printer set-up), shown over the window.
Rectangle {
    id: win
    color: "#4D32333C"
    visible: false
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    Rectangle {
        anchors.centerIn: parent
        width: 360; height: 140; radius: 16; color: "white"
        Column {
            anchors.centerIn: parent
            spacing: 10
            Text { text: qsTr("A new USB printer was found."); font.pixelSize: 14 }
            Text { text: qsTr("Setting up the printer..."); font.pixelSize: 12; color: "#FFA7A7A7" }
        }
    }
}
