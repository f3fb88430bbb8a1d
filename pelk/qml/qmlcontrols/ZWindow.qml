import QtQuick 2.15
import QtQuick.Window 2.15
import "."

// The frameless fixed-size window with its own title bar.
Window {
    id: window
    property bool dragWindowEnable: true
    readonly property int titleBarHeight: ZConfig.ui_titleBar_height
    property bool minButtonVisible: true
    property bool closeButtonVisible: true
    property bool iconVisible: true
    property url iconRes: ZConfig.oemInfo.appIconNoMargin
    property bool systemTrayMode: false
    default property alias content: contentArea.data
    readonly property int framelessFlags: Qt.Window | Qt.FramelessWindowHint

    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "transparent"
    flags: framelessFlags
    title: ZConfig.oemInfo.appTitle

    function minimizeWindow() {
        flags = Qt.Window | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint
        if (systemTrayMode && !ZConfig.isMac)
            window.hide()
        else
            window.showMinimized()
        flags = framelessFlags
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: ZConfig.ui_background_radius
        color: ZConfig.pageColor
        border.color: "#E5E5E5"
        border.width: ZConfig.isMac ? 0 : 2
    }

    Item {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        height: window.titleBarHeight

        MouseArea {
            id: dragArea
            anchors.fill: parent
            property point pressPos
            onPressed: {
                pressPos = Qt.point(mouse.x, mouse.y)
                if (!ZConfig.isMac && window.dragWindowEnable) window.startSystemMove()
            }
            onPositionChanged: {
                if (ZConfig.isMac && window.dragWindowEnable && pressed) {
                    window.x += mouse.x - pressPos.x
                    window.y += mouse.y - pressPos.y
                }
            }
        }

        // macOS: buttons at the left, icon and bold title in the centre
        Row {
            objectName: "macButtons"
            visible: ZConfig.isMac
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            property bool hot: macClose.hovered || macMin.hovered
            Image {
                id: macCloseImg
                visible: window.closeButtonVisible
                width: 12; height: 12
                source: "qrc:/image/window/mac_close" + (parent.hot ? "_hover" : "") + ".png"
                HoverHandler { id: macClose }
                TapHandler { onTapped: window.close() }
            }
            Image {
                visible: window.minButtonVisible
                width: 12; height: 12
                source: "qrc:/image/window/mac_min" + (parent.hot ? "_hover" : "") + ".png"
                HoverHandler { id: macMin }
                TapHandler { onTapped: window.minimizeWindow() }
            }
        }
        Row {
            visible: ZConfig.isMac
            anchors.centerIn: parent
            spacing: 6
            Image { visible: window.iconVisible; width: 20; height: 20; source: window.iconRes }
            Text { text: window.title; font.bold: true; font.pixelSize: 14; color: "#32333C" }
        }

        // elsewhere: icon and title at the left, minimise and close at the right
        Row {
            objectName: "titleRow"
            visible: !ZConfig.isMac
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Image { visible: window.iconVisible; width: 20; height: 20; source: window.iconRes; anchors.verticalCenter: parent.verticalCenter }
            Text { objectName: "titleText"; text: window.title; font.pixelSize: 14; color: "#6B6B6B"; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            visible: !ZConfig.isMac
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.top: parent.top
            anchors.topMargin: 2
            Rectangle {
                objectName: "minButton"
                visible: window.minButtonVisible
                width: 40; height: window.titleBarHeight - 4
                color: minArea.containsMouse ? "#FFE4E6E8" : "transparent"
                Image { anchors.centerIn: parent; width: 20; height: 20; source: "qrc:/image/window/min.png" }
                MouseArea { id: minArea; anchors.fill: parent; hoverEnabled: true; onClicked: window.minimizeWindow() }
            }
            Rectangle {
                objectName: "closeButton"
                visible: window.closeButtonVisible
                width: 40; height: window.titleBarHeight - 4
                radius: 6
                color: closeArea.containsMouse || closeArea.pressed ? "#FFD8403A" : "transparent"
                Image {
                    anchors.centerIn: parent; width: 20; height: 20
                    source: closeArea.containsMouse || closeArea.pressed ? "qrc:/image/window/close_hover.png" : "qrc:/image/window/close.png"
                }
                MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; onClicked: window.close() }
            }
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent
        anchors.topMargin: window.titleBarHeight
    }
}
