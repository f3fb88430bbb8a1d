import QtQuick 2.15
import "."

// A visible, application-modal window with a rounded page below its title bar.
ZWindow {
    id: window
    visible: true
    modality: Qt.ApplicationModal
    default property alias pageContent: page.data
    Rectangle {
        id: page
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        color: "#FFF1F3F5"
        radius: 20
    }
}
