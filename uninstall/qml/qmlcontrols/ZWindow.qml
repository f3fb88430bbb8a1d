import QtQuick 2.15
import QtQuick.Window 2.15
import "."

// The uninstaller's frameless window of fixed size, with the platform's title bar.
Window {
    id: win
    property bool dragWindowEnable: true
    readonly property int titleBarHeight: ZConfig.ui_titleBar_height
    readonly property bool macStyle: Qt.platform.os === "osx"
    // Reference size of the title-bar layout.
    readonly property int newPELKW: 800
    readonly property int newPELKH: 480
    default property alias content: contentArea.data

    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    title: ZConfig.oemInfo.appTitle

    function minimise() {
        win.flags = win.flags | Qt.CustomizeWindowHint | Qt.WindowCloseButtonHint | Qt.WindowMinimizeButtonHint
        win.showMinimized()
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: ZConfig.ui_background_radius
        color: "#FFF2F3F5"
        border.color: "#E5E5E5"
        border.width: win.macStyle ? 0 : 2
    }

    // macOS: close and minimise at the left, icon and bold title centred.
    Item {
        id: macBar
        objectName: "macTitleBar"
        visible: win.macStyle
        enabled: win.macStyle
        width: parent.width
        height: win.titleBarHeight
        MouseArea {
            anchors.fill: parent
            property point origin
            onPressed: origin = Qt.point(mouse.x, mouse.y)
            onPositionChanged: if (win.dragWindowEnable) {
                win.x += mouse.x - origin.x
                win.y += mouse.y - origin.y
            }
        }
        Row {
            id: macButtons
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            property bool hovered: macClose.containsMouse || macMin.containsMouse
            Image {
                width: 12; height: 12
                source: macButtons.hovered ? "qrc:/image/mac_close_hover.png" : "qrc:/image/mac_close.png"
                MouseArea { id: macClose; anchors.fill: parent; hoverEnabled: true; onClicked: win.close() }
            }
            Image {
                width: 12; height: 12
                source: macButtons.hovered ? "qrc:/image/mac_min_hover.png" : "qrc:/image/mac_min.png"
                MouseArea { id: macMin; anchors.fill: parent; hoverEnabled: true; onClicked: win.minimise() }
            }
        }
        Row {
            anchors.centerIn: parent
            spacing: 6
            Image {
                width: win.titleBarHeight / 2; height: width
                anchors.verticalCenter: parent.verticalCenter
                source: ZConfig.oemInfo.appIconNoMargin
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: win.title
                font.bold: true
                font.pixelSize: 14
                color: "#32333C"
            }
        }
    }

    // Elsewhere: icon and title at the left, minimise and close at the right.
    Item {
        id: bar
        objectName: "titleBar"
        visible: !win.macStyle
        enabled: !win.macStyle
        width: parent.width
        height: win.titleBarHeight
        MouseArea {
            anchors.fill: parent
            onPressed: if (win.dragWindowEnable) win.startSystemMove()
        }
        Image {
            id: icon
            x: 14
            width: win.titleBarHeight / 2; height: width
            anchors.verticalCenter: parent.verticalCenter
            source: ZConfig.oemInfo.appIconNoMargin
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: win.title
            font.pixelSize: 14
            color: "#6B6B6B"
        }
        ZButton {
            id: minButton
            objectName: "minimiseButton"
            width: win.width * 46 / win.newPELKW; height: win.titleBarHeight - 2
            y: 2
            anchors.right: closeButton.left
            hoverEnabled: true
            background: Rectangle { color: minButton.hovered ? "#FFE4E5E8" : "transparent" }
            contentItem: Image { source: "qrc:/image/title_min.png"; fillMode: Image.Pad }
            onClicked: win.minimise()
        }
        ZButton {
            id: closeButton
            objectName: "closeButton"
            width: win.width * 46 / win.newPELKW; height: win.titleBarHeight - 2
            y: 2
            anchors.right: parent.right
            anchors.rightMargin: 2
            hoverEnabled: true
            background: Item {
                CurvedRectangle {
                    cornersRadius: [0, ZConfig.ui_background_radius - 2, 0, 0]
                    pressedColor: closeButton.hovered || closeButton.pressed ? "#FFD8403A" : "transparent"
                    borderWidth: 0
                }
            }
            contentItem: Image {
                source: closeButton.hovered || closeButton.pressed ? "qrc:/image/title_close_hover.png"
                                                                   : "qrc:/image/title_close.png"
                fillMode: Image.Pad
            }
            onClicked: win.close()
        }
    }

    Item {
        id: contentArea
        y: win.titleBarHeight
        width: parent.width
        height: parent.height - win.titleBarHeight
    }
}
