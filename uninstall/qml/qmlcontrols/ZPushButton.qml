import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// The uninstaller's standard button: Normal or Confirm colours, set once complete.
ZButton {
    id: control
    enum BtnType { Normal, Confirm }
    property int btnType: ZPushButton.BtnType.Normal
    property int btnRadius: ZConfig.ui_button_radius
    property color normalColor: "#FFF3F4F6"
    property color hoverColor: "#FFE4E5E8"
    property color pressedColor: "#FFD8DADC"
    property color disabledColor: "#FFF1F3F5"
    property color textColor: "#FF333333"
    property int textFontPixelSize: 14

    implicitWidth: ZConfig.ui_windows_width * 0.223
    implicitHeight: ZConfig.ui_windows_width * 0.04
    hoverEnabled: true

    Component.onCompleted: {
        if (btnType === ZPushButton.BtnType.Confirm) {
            normalColor = "#EF4444"; hoverColor = "#D74943"; pressedColor = "#B91C1C"
            disabledColor = "#FCA5A5"; textColor = "#FFFFFFFF"
        } else {
            normalColor = "#FFF3F4F6"; hoverColor = "#FFE4E5E8"; pressedColor = "#FFD8DADC"
            disabledColor = "#FFF1F3F5"
            textColor = btnType === ZPushButton.BtnType.Normal ? "#FF333333" : "#FFFFFFFF"
        }
    }

    background: Rectangle {
        radius: control.btnRadius
        border.width: 1
        border.color: "transparent"
        color: !control.enabled ? control.disabledColor
             : control.pressed ? control.pressedColor
             : control.hovered ? control.hoverColor : control.normalColor
    }
    contentItem: Text {
        text: control.text
        font.pixelSize: control.textFontPixelSize
        color: control.textColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
