import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A name and a read-only, selectable value; a new value scrolls back to its start.
Item {
    id: root
    property string text: ""
    property string name: ""
    property color textBackgroundColor: "white"
    property int echoMode: TextInput.Normal
    property real textWidth: ZConfig.ui_windows_width * 0.3
    property int textLeftMargin: 20
    property int labelLeftPadding: 10

    implicitHeight: 32
    implicitWidth: nameLabel.implicitWidth + textLeftMargin + textWidth

    Label {
        id: nameLabel
        anchors.left: parent.left
        anchors.leftMargin: root.labelLeftPadding
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font.pixelSize: 14
        color: "#FF32333C"
    }
    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.textWidth
        height: parent.height
        radius: ZConfig.ui_input_box_radius
        color: root.textBackgroundColor
        clip: true
        TextInput {
            id: valueField
            objectName: "value"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignRight
            readOnly: true
            selectByMouse: true
            maximumLength: 128
            echoMode: root.echoMode
            text: root.text
            font.pixelSize: 14
            color: ZConfig.ui_input_font_normal_color
            clip: true
            onTextChanged: { cursorPosition = 0; ensureVisible(0) }
        }
    }
}
