import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../qmlcontrols"
import "../qmlcommon"

// Tells the user that a newly attached USB printer is being set up; the main
// window shows and hides it from the USB monitor's reports.
Rectangle {
    id: win
    property var window: null
    readonly property var host: window ? window : Window.window
    color: "#4D32333C"
    visible: false
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: wheel.accepted = true }

    function closeClicked() {
        // Left on a page of the add flow, the window may not pop up again.
        if (host && host.mainStackView && host.rootId && host.mainStackView.currentItem !== host.rootId)
            AppSettings.usbDevDetectedWinCtrl = false
        win.visible = false
    }

    Rectangle {
        objectName: "card"
        anchors.centerIn: parent
        width: 400; height: 122; radius: 12; color: "white"
        Item {
            id: titleBar
            width: parent.width; height: 30
            Image {
                objectName: "closeButton"
                anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16
                source: closeArea.containsMouse ? "qrc:/image/window/close_hover.png" : "qrc:/image/window/close.png"
                MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; onClicked: win.closeClicked() }
            }
        }
        Column {
            anchors.top: titleBar.bottom; anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 60
            spacing: 16
            Text {
                objectName: "message"
                width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight
                text: qsTr("Automatically add USB devices ..."); font.pixelSize: 16; color: "#FF32333C"
            }
            // The loading bar: a block running along a track while shown.
            Rectangle {
                id: track
                width: parent.width; height: 6; radius: 3; color: "#FFE6E8EB"; clip: true
                Rectangle {
                    id: runner
                    width: track.width / 3; height: track.height; radius: 3; color: "#FF2F6FED"
                    NumberAnimation on x {
                        running: win.visible
                        from: -runner.width; to: track.width
                        duration: 1400; loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
