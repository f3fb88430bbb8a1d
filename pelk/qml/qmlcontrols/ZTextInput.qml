import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A name and an input field (itemIndex 0), or a bare field (itemIndex 1).
Item {
    id: root
    property string text: ""
    property string name: ""
    property bool readOnly: false
    property int echoMode: TextInput.Normal
    property int itemIndex: 0
    property int maxLength: 128
    readonly property string currentText: itemIndex === 0 ? namedField.text : bareField.text

    implicitHeight: 32
    implicitWidth: 300

    Row {
        visible: root.itemIndex === 0
        anchors.fill: parent
        spacing: 10
        Label {
            id: nameLabel
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            font.pixelSize: 14
            color: "#FF32333C"
        }
        Rectangle {
            width: parent.width - nameLabel.width - 10
            height: parent.height
            radius: ZConfig.ui_input_box_radius
            border.color: ZConfig.ui_input_box_normal_color
            TextInput {
                id: namedField
                objectName: "namedField"
                anchors.fill: parent
                anchors.margins: 6
                verticalAlignment: TextInput.AlignVCenter
                font.family: "Arial"
                font.pixelSize: 14
                maximumLength: 128
                readOnly: root.readOnly
                echoMode: root.echoMode
                text: root.text
                clip: true
                selectByMouse: true
            }
        }
    }
    Rectangle {
        visible: root.itemIndex === 1
        anchors.fill: parent
        radius: ZConfig.ui_input_box_radius
        border.color: ZConfig.ui_input_box_normal_color
        TextInput {
            id: bareField
            objectName: "bareField"
            anchors.fill: parent
            anchors.margins: 6
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 14
            maximumLength: root.maxLength
            readOnly: root.readOnly
            echoMode: root.echoMode
            text: root.text
            clip: true
            selectByMouse: true
        }
    }
}
