import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A 32 px field with a placeholder, an optional eye toggle and a hint below it.
Item {
    id: root
    property url normalImage: "qrc:/image/input/eye_closed.png"
    property url activedImage: "qrc:/image/input/eye_open.png"
    property int normalEchoMode: TextInput.Normal
    property int activedEchoMode: TextInput.Password
    property string tipsText: ""
    property string textTips: ""
    property bool textTipsVisible: true
    property bool passwordVisible: false
    property alias echoMode: field.echoMode
    property alias inputText: field.text
    property alias textInput: field
    property bool revealed: false

    implicitWidth: 300
    implicitHeight: textTipsVisible ? 52 : 32

    Rectangle {
        id: box
        width: parent.width
        height: 32
        radius: ZConfig.ui_input_box_radius
        color: root.enabled ? "white" : "#FFEFF0F1"
        border.color: field.activeFocus ? ZConfig.ui_input_box_Highlight_color : ZConfig.ui_input_box_normal_color
        TextInput {
            id: field
            objectName: "field"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: eye.visible ? eye.left : parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14
            maximumLength: 64
            color: root.enabled ? ZConfig.ui_input_font_normal_color : "#FFA7A7A7"
            echoMode: root.passwordVisible ? (root.revealed ? root.normalEchoMode : root.activedEchoMode) : root.normalEchoMode
            clip: true
            selectByMouse: true
        }
        Text {
            objectName: "placeholder"
            anchors.fill: field
            verticalAlignment: Text.AlignVCenter
            text: root.tipsText
            color: "#FFA7A7A7"
            font.pixelSize: 14
            visible: field.text === "" && !field.activeFocus
            elide: Text.ElideRight
        }
        Image {
            id: eye
            objectName: "eye"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: root.passwordVisible
            opacity: root.enabled ? 1 : 0.4
            source: root.revealed ? root.activedImage : root.normalImage
            MouseArea {
                anchors.fill: parent
                enabled: root.enabled
                onClicked: root.revealed = !root.revealed
            }
        }
    }
    Text {
        anchors.top: box.bottom
        anchors.topMargin: 4
        width: parent.width
        text: root.textTips
        visible: root.textTipsVisible
        font.pixelSize: 10
        color: "#FFA7A7A7"
        elide: Text.ElideRight
    }
}
