import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A label at the left and a list-style button at the right.
Item {
    id: root
    property string labelText: ""
    property string buttonText: ""
    property int rightPadding: 0
    property real buttonWidth: ZConfig.ui_windows_width * 0.1375
    signal clicked()

    implicitHeight: 32
    opacity: enabled ? 1 : 0.3

    Label {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: button.left
        text: root.labelText
        font.pixelSize: 14
        color: "#FF32333C"
        elide: Text.ElideRight
    }
    ZPushButton {
        id: button
        objectName: "button"
        anchors.right: parent.right
        anchors.rightMargin: root.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        width: root.buttonWidth
        height: 32
        btnType: ZPushButton.BtnType.ListBtn
        text: root.buttonText
        onClicked: {
            console.log("ZLabePushButton clicked:", root.labelText)
            root.clicked()
        }
    }
}
