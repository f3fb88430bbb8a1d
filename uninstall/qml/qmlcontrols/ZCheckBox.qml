import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box drawn by its state pictures, its text at the right in textColor.
CheckBox {
    id: control
    property int iconWidth: 22
    property int iconHeight: 22
    property bool textVisble: true
    property int textFontSize: 15
    property color textColor: "#333333"
    hoverEnabled: true
    padding: 0

    indicator: Image {
        x: control.leftPadding
        y: (control.height - height) / 2
        width: control.iconWidth
        height: control.iconHeight
        source: "qrc:/image/check/" + (!control.enabled ? (control.checked ? "checked_disabled" : "disabled")
                                       : control.checked ? (control.hovered ? "checked_hover" : "checked")
                                       : control.hovered ? "hover" : "normal") + ".png"
    }
    contentItem: Text {
        leftPadding: control.indicator.width + 8
        text: control.text
        visible: control.textVisble
        font.pixelSize: control.textFontSize
        color: control.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
