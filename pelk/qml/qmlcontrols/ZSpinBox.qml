import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "ZSpinBoxRules.js" as Rules

// A spin box typed in a centred digits-only field, with a unit after the number.
SpinBox {
    id: control
    property alias inputText: input.text
    property string inputMask: ""
    property string unitText: ""
    property color fontColor: "black"
    property bool selectByMouse: true
    editable: true
    implicitWidth: 120
    implicitHeight: 36

    function apply(r) {
        if (r.value !== null && r.value !== control.value) control.value = r.value
        if (r.rewrite !== null && input.text !== r.rewrite) input.text = r.rewrite
    }
    onValueChanged: if (!input.activeFocus && input.text !== String(value)) input.text = String(value)

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            TextInput {
                id: input
                objectName: "input"
                text: String(control.value)
                font.pixelSize: 14
                color: control.enabled ? control.fontColor : "#FFA7A7A7"
                horizontalAlignment: TextInput.AlignHCenter
                validator: RegularExpressionValidator { regularExpression: /^[0-9]*$/ }
                inputMask: control.inputMask
                selectByMouse: control.selectByMouse
                readOnly: !control.enabled
                onTextEdited: control.apply(Rules.onTyped(text, control.from, control.to))
                onAccepted: control.apply(Rules.onFinished(text, control.from, control.to))
                onActiveFocusChanged: if (!activeFocus) control.apply(Rules.onFinished(text, control.from, control.to))
            }
            Text {
                text: control.unitText
                font.pixelSize: 14
                color: input.color
                visible: text !== ""
            }
        }
    }
    down.indicator: Image {
        objectName: "minus"
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        source: "qrc:/image/input/minus" + (control.value <= control.from || !control.enabled ? "_disabled"
                                            : control.down.hovered ? "_hover" : "") + ".png"
    }
    up.indicator: Image {
        objectName: "plus"
        x: control.width - width - 6
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        source: "qrc:/image/input/plus" + (control.value >= control.to || !control.enabled ? "_disabled"
                                           : control.up.hovered ? "_hover" : "") + ".png"
    }
    background: Rectangle {
        radius: 20
        color: control.enabled ? "white" : "#D8D8D8"
    }
}
