import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A radio button drawn by its state pictures, with a label.
RadioButton {
    id: control
    property string textString: ""
    property color textColor: "#FF32333C"
    property int textFontPixelSize: 14
    property int btnImageSize: 22
    property int imageLeftMargin: 0
    property int textLeftMargin: 10
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    readonly property string stateName: (control.checked ? "checked" : "") +
        (!control.enabled ? (control.checked ? "_disabled" : "disabled")
         : control.hovered ? (control.checked ? "_hover" : "hover") : (control.checked ? "" : "normal"))
    indicator: Image {
        x: control.imageLeftMargin
        anchors.verticalCenter: parent.verticalCenter
        width: control.btnImageSize
        height: control.btnImageSize
        source: "qrc:/image/radio/" + control.stateName + ".png"
    }
    contentItem: ZLabel {
        leftPadding: control.imageLeftMargin + control.btnImageSize + control.textLeftMargin - control.leftPadding
        text: control.textString
        color: control.textColor
        font.pixelSize: control.textFontPixelSize
        verticalAlignment: Text.AlignVCenter
    }
}
