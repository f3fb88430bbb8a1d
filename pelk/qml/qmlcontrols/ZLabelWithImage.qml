import QtQuick 2.15
import QtQuick.Controls 2.15

// A square picture with a word-wrapped label at its right.
Item {
    id: root
    property url imageSource
    property string text: ""
    property int textFontPixelSize: 14
    property int imageHeight: 20
    implicitHeight: Math.max(imageHeight, label.implicitHeight)
    implicitWidth: 200
    Image {
        id: image
        width: root.imageHeight
        height: root.imageHeight
        source: root.imageSource
    }
    Label {
        id: label
        anchors.left: image.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        text: root.text
        wrapMode: Text.Wrap
        font.pixelSize: root.textFontPixelSize
        color: "#FF32333C"
    }
}
