import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box drawn by its state pictures, text at the right.
CheckBox {
    id: control
    property int iconWidth: 22
    property int iconHeight: 22
    property bool textVisble: true
    property int textFontSize: 15
    hoverEnabled: true

    indicator: Image {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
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
        color: "#333333"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
