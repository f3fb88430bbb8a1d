import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A name and a right-aligned field whose border warns of unacceptable input.
Rectangle {
    id: root
    property string name: ""
    property alias text: field.text
    property url normalImage: "qrc:/image/input/eye_closed.png"
    property url activedImage: "qrc:/image/input/eye_open.png"
    property int echoMode: TextInput.Normal
    property int textMaxLength: 56
    property bool textReadOnly: !enabled
    property bool textValid: true
    property alias validator: field.validator
    readonly property bool acceptableInput: field.acceptableInput
    property int leftMarginSize: 10
    property int rightMarginSize: 10
    property bool revealed: false
    // enabled only makes the field read-only; the control stays interactive
    property bool enabled: true

    function resetFocusToLeft() { field.ensureVisible(0); field.cursorPosition = 0 }

    implicitWidth: 400
    implicitHeight: 36
    radius: ZConfig.ui_input_box_radius
    color: "white"
    border.width: 1
    readonly property bool showsWarning: root.enabled && (!field.acceptableInput || !root.textValid)
    border.color: showsWarning ? ZConfig.accentColor : "white"

    Label {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: root.leftMarginSize
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        font.pixelSize: 14
        color: "#FF32333C"
    }
    TextInput {
        id: field
        objectName: "field"
        anchors.left: label.right
        anchors.leftMargin: 10
        anchors.right: eye.visible ? eye.left : parent.right
        anchors.rightMargin: root.rightMarginSize
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: TextInput.AlignRight
        font.pixelSize: 14
        maximumLength: root.textMaxLength
        readOnly: root.textReadOnly
        echoMode: root.echoMode === TextInput.Password && root.revealed ? TextInput.Normal : root.echoMode
        color: ZConfig.ui_input_font_normal_color
        clip: true
        selectByMouse: true
        onTextChanged: if (readOnly) root.resetFocusToLeft()
    }
    Image {
        id: eye
        objectName: "eye"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        visible: root.echoMode === TextInput.Password && field.text !== ""
        source: root.revealed ? root.activedImage : root.normalImage
        MouseArea { anchors.fill: parent; onClicked: root.revealed = !root.revealed }
    }
}
