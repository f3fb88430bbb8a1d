import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A label elided at the right; its full text shows as a tooltip while hovered when cut.
Label {
    id: label
    color: "#FF32333C"
    elide: Text.ElideRight
    readonly property bool elided: truncated
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    ZTooltip {
        objectName: "tooltip"
        text: label.text
        visible: hover.containsMouse && label.truncated
    }
}
