import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "ZPushButtonStyles.js" as ZPushButtonStyles

// The standard button; its colours come from its style once it is complete.
ZButton {
    id: control
    enum BtnType { Confirm, Cancel, ListBtn }

    property int btnType: ZPushButton.BtnType.Confirm
    property int btnRadius: ZConfig.ui_button_radius
    property color normalColor
    property color hoverColor
    property color pressedColor
    property color disabledColor
    property color borderNormalColor: "transparent"
    property color borderHoverColor: "transparent"
    property color textNormalColor
    property color textHoverColor
    property color textPressedColor
    property color textDisabledColor
    property int textFontPixelSize: 14

    implicitWidth: ZConfig.ui_windows_width * 0.223
    implicitHeight: ZConfig.ui_windows_width * 0.04

    function applyStyle(type) {
        var s = ZPushButtonStyles.style(type)
        normalColor = s.normal; hoverColor = s.hover; pressedColor = s.pressed; disabledColor = s.disabled
        textNormalColor = s.text; textHoverColor = s.textHover; textPressedColor = s.textHover; textDisabledColor = s.text
    }
    Component.onCompleted: applyStyle(btnType)
    onBtnTypeChanged: applyStyle(btnType)

    readonly property color currentBackground: !enabled ? disabledColor : pressed ? pressedColor
                                               : hovered ? hoverColor : normalColor
    readonly property color currentText: !enabled ? textDisabledColor : pressed ? textPressedColor
                                         : hovered ? textHoverColor : textNormalColor

    contentItem: Text {
        text: control.text
        font.pixelSize: control.textFontPixelSize
        color: control.currentText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: control.btnRadius
        color: control.currentBackground
        border.width: 1
        border.color: control.hovered ? control.borderHoverColor : control.borderNormalColor
    }
}
