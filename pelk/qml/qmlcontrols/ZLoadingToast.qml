import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// The waiting overlay of long operations.
Item {
    id: root
    property string msg1Text: ""
    property string msg2Text: ""
    property int rWidth: 92
    property int rHeight: 60
    property color rColor: "#80000000"
    property color textColor: "White"
    function show() { visible = true }
    function hide() { visible = false }
    function close() { visible = false }

    anchors.fill: parent
    z: 10000
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
    Loader {
        anchors.centerIn: parent
        asynchronous: true
        sourceComponent: Rectangle {
            width: Math.max(root.rWidth, l1.implicitWidth + 16, l2.implicitWidth + 16)
            height: root.rHeight + (l1.text !== "" ? l1.height : 0) + (l2.text !== "" ? l2.height : 0)
            radius: 10
            color: root.rColor
            Column {
                anchors.centerIn: parent
                spacing: 4
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 46; height: 46
                    source: Qt.colorEqual(root.rColor, "#80000000") ? "qrc:/image/loading/loading_light.png"
                                                                     : "qrc:/image/loading/loading_dark.png"
                    RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: root.visible }
                }
                Text { id: l1; objectName: "msg1"; text: root.msg1Text; visible: text !== ""; font.pixelSize: 12; color: root.textColor; wrapMode: Text.WrapAnywhere; anchors.horizontalCenter: parent.horizontalCenter }
                Text { id: l2; objectName: "msg2"; text: root.msg2Text; visible: text !== ""; font.pixelSize: 12; color: root.textColor; wrapMode: Text.WrapAnywhere; anchors.horizontalCenter: parent.horizontalCenter }
            }
        }
    }
}
