import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A label at the left and a pill switch at the right; checked follows it both ways.
Item {
    id: root
    property string text: ""
    property bool checked: false
    property int swtichWidth: 45
    property int swtichHeight: 24
    property int swtichRightMargin: 0
    property int labelLeftMargin: 10
    property alias m_label: label

    implicitHeight: Math.max(swtichHeight, label.implicitHeight)
    implicitWidth: 300

    Label {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: root.labelLeftMargin
        anchors.right: pill.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.pixelSize: 14
        color: "#FF32333C"
        elide: Text.ElideRight
    }
    Rectangle {
        id: pill
        objectName: "switch"
        anchors.right: parent.right
        anchors.rightMargin: root.swtichRightMargin
        anchors.verticalCenter: parent.verticalCenter
        width: root.swtichWidth
        height: root.swtichHeight
        radius: height / 2
        color: root.enabled ? (root.checked ? ZConfig.ui_switch_checked_norma_color : ZConfig.ui_switch_normal_color)
                            : (root.checked ? ZConfig.ui_switch_checked_disabled_color : ZConfig.ui_switch_disabled_color)
        Rectangle {
            id: knob
            objectName: "knob"
            width: pill.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.checked ? pill.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: 200 } }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: root.checked = !root.checked
        }
    }
}
