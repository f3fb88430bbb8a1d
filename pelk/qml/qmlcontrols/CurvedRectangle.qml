import QtQuick 2.15
import QtQuick.Shapes 1.15

// A filled shape whose four corners each have a radius of their own
// (top-left, top-right, bottom-right, bottom-left).
Shape {
    id: shape
    property var cornersRadius: [0, 0, 0, 0]
    property color pressedColor: "white"
    property color borderColor: "transparent"
    property int borderWidth: 1

    anchors.fill: parent
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    function radiusAt(i) {
        var r = cornersRadius && cornersRadius.length > i ? Number(cornersRadius[i]) : 0
        if (!(r > 0)) return 0
        return Math.min(r, width / 2, height / 2)
    }
    readonly property real rTL: radiusAt(0)
    readonly property real rTR: radiusAt(1)
    readonly property real rBR: radiusAt(2)
    readonly property real rBL: radiusAt(3)

    ShapePath {
        fillColor: shape.pressedColor
        strokeColor: shape.borderColor
        strokeWidth: shape.borderWidth
        startX: shape.rTL; startY: 0
        PathLine { x: shape.width - shape.rTR; y: 0 }
        PathQuad { x: shape.width; y: shape.rTR; controlX: shape.width; controlY: 0 }
        PathLine { x: shape.width; y: shape.height - shape.rBR }
        PathQuad { x: shape.width - shape.rBR; y: shape.height; controlX: shape.width; controlY: shape.height }
        PathLine { x: shape.rBL; y: shape.height }
        PathQuad { x: 0; y: shape.height - shape.rBL; controlX: 0; controlY: shape.height }
        PathLine { x: 0; y: shape.rTL }
        PathQuad { x: shape.rTL; y: 0; controlX: 0; controlY: 0 }
    }
}
