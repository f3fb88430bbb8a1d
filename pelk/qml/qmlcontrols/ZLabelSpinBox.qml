import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A label, the allowed range after it, and a spin box bound to value both ways.
Item {
    id: root
    property string labelText: ""
    property string unitText: ""
    property int min: 0
    property int max: 100
    property int value: 0
    property real lSpinBoxWidth: ZConfig.ui_windows_width * 0.1075
    property int lSpinBoxRightMargin: 0
    property string rangeText: "(" + min + "~" + max + unitText + ")"

    implicitHeight: 36
    implicitWidth: 400

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Label { text: root.labelText; font.pixelSize: 14; color: "#FF32333C" }
        Label { text: root.rangeText; font.pixelSize: 12; color: "#FFA7A7A7"; anchors.baseline: parent.children[0].baseline }
    }
    ZSpinBox {
        id: spin
        objectName: "spinBox"
        anchors.right: parent.right
        anchors.rightMargin: root.lSpinBoxRightMargin
        anchors.verticalCenter: parent.verticalCenter
        width: root.lSpinBoxWidth
        from: root.min
        to: root.max
        stepSize: 1
        selectByMouse: false
        unitText: root.unitText
        value: root.value
        onValueChanged: if (root.value !== value) root.value = value
    }
}
