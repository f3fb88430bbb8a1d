import QtQuick 2.15

// One resize handle of the crop overlay: a dot that reports its drag.
Rectangle {
    id: handle
    property int cursor: Qt.SizeFDiagCursor
    property var callback: null
    signal sigPosChanged(point pos)
    width: 6; height: 6; radius: 3
    color: "#FFFC602B"
    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        hoverEnabled: true
        cursorShape: handle.cursor
        onPositionChanged: if (pressed) handle.sigPosChanged(mapToItem(handle.parent, mouse.x, mouse.y))
        onReleased: if (handle.callback) handle.callback()
    }
}
