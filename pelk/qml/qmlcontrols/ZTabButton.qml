import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A tab with an icon at the left and its text; the tooltip shows after 1 s for 5 s.
TabButton {
    id: control
    property url normalImage
    property url activedImage
    property url hoveredImage
    property int imageWidth: 24
    property int imageX: 12
    property color backgroudColor: "transparent"
    property int borderWidth: 0
    property color borderColor: "transparent"
    property int radius: 13

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    readonly property url currentImage: hovered ? hoveredImage : checked ? activedImage : normalImage

    contentItem: Item {
        Image {
            id: icon
            x: control.imageX - control.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            width: control.imageWidth
            height: control.imageWidth
            source: control.currentImage
            fillMode: Image.PreserveAspectFit
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            visible: text !== ""
            font.pixelSize: 14
            elide: Text.ElideRight
            color: control.checked && !control.hovered ? ZConfig.accentColor : "#32333C"
        }
    }
    background: Rectangle {
        radius: control.radius
        color: control.backgroudColor
        border.width: control.borderWidth
        border.color: control.borderColor
    }
    ZTooltip {
        objectName: "tooltip"
        text: control.ToolTip.text
        visible: control.hovered && text !== ""
        delay: 1000
        timeout: 5000
    }
}
