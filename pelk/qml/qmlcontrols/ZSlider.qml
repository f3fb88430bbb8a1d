import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A flat track with a round accent handle.
Slider {
    id: control
    property bool smallToLarge: false
    value: 0.5
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 8
        radius: 4
        color: "#FFF1F3F5"
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 20
        height: 20
        radius: 10
        color: ZConfig.accentColor
    }
}
