import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A name and a password field shown as "*", with an eye that reveals it.
Item {
    id: root
    property alias text: field.text
    property string name: ""
    property url normalImage: "qrc:/image/input/eye_closed.png"
    property url activedImage: "qrc:/image/input/eye_open.png"
    property color textBackgroundColor: "white"
    property int normalEchoMode: TextInput.Password
    property int activedEchoMode: TextInput.Normal
    property int textMaxLength: 32
    property bool readOnly: false
    property string placeHoldText: qsTr("Input password")
    property alias validator: field.validator
    property alias m_label: label
    readonly property bool acceptableInput: field.acceptableInput
    property bool revealed: false

    function clear() { field.text = ""; revealed = false }

    implicitWidth: 400
    implicitHeight: 32

    Label {
        id: label
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font.pixelSize: 14
        color: "#FF32333C"
    }
    Rectangle {
        anchors.right: parent.right
        width: parent.width * 0.6
        height: parent.height
        radius: ZConfig.ui_input_box_radius
        color: root.textBackgroundColor
        border.color: field.activeFocus ? ZConfig.ui_input_box_Highlight_color : ZConfig.ui_input_box_normal_color
        TextInput {
            id: field
            objectName: "field"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: eye.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 14
            maximumLength: root.textMaxLength
            readOnly: root.readOnly
            passwordCharacter: "*"
            echoMode: root.revealed ? root.activedEchoMode : root.normalEchoMode
            clip: true
            selectByMouse: true
        }
        Text {
            objectName: "placeholder"
            anchors.fill: field
            verticalAlignment: Text.AlignVCenter
            text: root.placeHoldText
            color: "#FFA7A7A7"
            font.pixelSize: 14
            visible: field.text === ""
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
            source: root.revealed ? root.activedImage : root.normalImage
            MouseArea {
                anchors.fill: parent
                onClicked: root.revealed = !root.revealed
            }
        }
    }
}
