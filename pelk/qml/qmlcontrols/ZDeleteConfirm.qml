import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// The confirmation a page loads into a mask; it never closes itself.
Rectangle {
    id: root
    property int rectWidth: 400
    property int rectHeight: 140
    property int titleType: 0
    property string message: ""
    signal confirm(var buttonType)

    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height
    color: "#4D32333C"
    radius: 20

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    Rectangle {
        anchors.centerIn: parent
        width: root.rectWidth
        height: root.rectHeight
        radius: 16
        color: "white"
        Column {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Text {
                objectName: "title"
                anchors.horizontalCenter: parent.horizontalCenter
                text: MessageTexts.titleText(root.titleType)
                font.bold: true
                font.pixelSize: 14
                color: "#FF32333C"
            }
            Text {
                objectName: "message"
                width: parent.width
                text: root.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                color: "#FF32333C"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                ZPushButton {
                    objectName: "cancelButton"
                    width: 80; height: 32
                    btnType: ZPushButton.BtnType.Cancel
                    text: qsTr("Cancel")
                    onClicked: root.confirm("No")
                }
                ZPushButton {
                    objectName: "confirmButton"
                    width: 80; height: 32
                    btnType: ZPushButton.BtnType.Confirm
                    text: qsTr("Confirm")
                    onClicked: root.confirm("Yes")
                }
            }
        }
    }
}
