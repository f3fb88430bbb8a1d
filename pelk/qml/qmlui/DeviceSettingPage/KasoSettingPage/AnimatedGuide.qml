import QtQuick 2.15
import "../../../qmlcontrols"

// A sheet sliding into a tray: drawn, not a picture.
Item {
    id: guide
    width: 200; height: 90
    property int periodMs: 1600
    Rectangle { x: 20; y: 56; width: 160; height: 26; radius: 6; color: "#FFD1D3D6" }
    Rectangle {
        id: sheet
        x: 60; width: 80; height: 54; radius: 2
        color: "white"; border.color: "#FFA7A7A7"
        SequentialAnimation on y {
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 22; duration: guide.periodMs / 2 }
            NumberAnimation { from: 22; to: 0; duration: guide.periodMs / 2 }
        }
    }
}
