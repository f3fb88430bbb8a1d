import QtQuick 2.15
import "scanresult.js" as Rules

// The crop overlay: press and drag a selection, move it from inside, resize it
// by its handles; the action image under it closes or cuts.
Item {
    id: root
    objectName: "cropOverlay"
    signal closing()
    signal cut(int x, int y, int width, int height)
    property point startPoint: Qt.point(0, 0)
    property point endPoint: Qt.point(0, 0)
    property var sel: Rules.normalised(startPoint.x, startPoint.y, endPoint.x, endPoint.y)
    property bool selecting: false
    property bool moving: false
    property point moveFrom: Qt.point(0, 0)
    property var moveSel: null
    property int moveMargin: 24
    readonly property bool hasSelection: sel.width > 0 && sel.height > 0

    function setSelection(s) {
        startPoint = Qt.point(s.x, s.y)
        endPoint = Qt.point(s.x + s.width, s.y + s.height)
    }
    // A handle moved: its corner or edge follows, clamped; the selection stays positive.
    function dragEdge(edges, p) {
        var c = Rules.clampPoint(p.x, p.y, width, height)
        var x1 = sel.x, y1 = sel.y, x2 = sel.x + sel.width, y2 = sel.y + sel.height
        if (edges.indexOf("l") >= 0) x1 = c.x
        if (edges.indexOf("r") >= 0) x2 = c.x
        if (edges.indexOf("t") >= 0) y1 = c.y
        if (edges.indexOf("b") >= 0) y2 = c.y
        setSelection(Rules.normalised(x1, y1, x2, y2))
    }

    // darkened outside
    Rectangle { color: "#4D000000"; x: 0; y: 0; width: root.width; height: root.sel.y }
    Rectangle { color: "#4D000000"; x: 0; y: root.sel.y + root.sel.height; width: root.width; height: root.height - y }
    Rectangle { color: "#4D000000"; x: 0; y: root.sel.y; width: root.sel.x; height: root.sel.height }
    Rectangle { color: "#4D000000"; x: root.sel.x + root.sel.width; y: root.sel.y; width: root.width - x; height: root.sel.height }
    Rectangle {
        objectName: "selection"
        x: root.sel.x; y: root.sel.y; width: root.sel.width; height: root.sel.height
        color: "transparent"; border.width: 1; border.color: "#FFFC602B"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: {
            if (root.hasSelection && Rules.isMoveGrip(root.sel, mouse.x, mouse.y, root.moveMargin)) {
                root.moving = true
                root.moveFrom = Qt.point(mouse.x, mouse.y)
                root.moveSel = root.sel
                return
            }
            var p = Rules.clampPoint(mouse.x, mouse.y, root.width, root.height)
            root.selecting = true
            root.startPoint = Qt.point(p.x, p.y)
            root.endPoint = Qt.point(p.x, p.y)
        }
        onPositionChanged: {
            if (root.moving) {
                root.setSelection(Rules.moved(root.moveSel, mouse.x - root.moveFrom.x, mouse.y - root.moveFrom.y, root.width, root.height))
            } else if (root.selecting) {
                var p = Rules.clampPoint(mouse.x, mouse.y, root.width, root.height)
                root.endPoint = Qt.point(p.x, p.y)
            }
        }
        onReleased: {
            if (root.selecting) root.setSelection(root.sel)
            root.selecting = false
            root.moving = false
        }
    }

    Repeater {
        model: [{ e: "lt", c: Qt.SizeFDiagCursor }, { e: "t", c: Qt.SizeVerCursor }, { e: "rt", c: Qt.SizeBDiagCursor },
                { e: "r", c: Qt.SizeHorCursor }, { e: "rb", c: Qt.SizeFDiagCursor }, { e: "b", c: Qt.SizeVerCursor },
                { e: "lb", c: Qt.SizeBDiagCursor }, { e: "l", c: Qt.SizeHorCursor }]
        delegate: CusDragRect {
            objectName: "handle_" + modelData.e
            visible: root.hasSelection && !root.selecting
            cursor: modelData.c
            readonly property string e: modelData.e
            x: (e.indexOf("l") >= 0 ? root.sel.x - 3 : e.indexOf("r") >= 0 ? root.sel.x + root.sel.width + 3 : root.sel.x + root.sel.width / 2) - width / 2
            y: (e.indexOf("t") >= 0 ? root.sel.y - 3 : e.indexOf("b") >= 0 ? root.sel.y + root.sel.height + 3 : root.sel.y + root.sel.height / 2) - height / 2
            onSigPosChanged: root.dragEdge(e, pos)
            callback: function () { root.setSelection(root.sel) }
        }
    }

    Image {
        id: actions
        objectName: "cropActions"
        visible: root.hasSelection && !root.selecting && !root.moving
        source: "qrc:/image/imageEditBtn.png"
        width: 132; height: 36
        x: Math.max(0, root.sel.x + root.sel.width - width)
        y: root.sel.y + root.sel.height + 3
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (mouse.x < width / 2) { root.closing(); return }
                root.cut(root.sel.x, root.sel.y, root.sel.width, root.sel.height)
                root.closing()
            }
        }
    }
}
