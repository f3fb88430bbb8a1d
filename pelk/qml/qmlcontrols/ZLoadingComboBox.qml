import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A combo box of found networks whose indicator spins while the list loads.
ComboBox {
    id: control
    property int index_loaded: 0
    property int index_loading: 1
    property int indicatorIndex: index_loaded
    property color textColor: ZConfig.ui_input_font_normal_color
    property color backgroundColor: "white"
    property string listViewHeaderText: ""
    property real listViewItemHeight: ZConfig.ui_windows_height * 0.0625
    signal refreshList()

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    textRole: "ssidName"
    implicitHeight: 32

    delegate: ItemDelegate {
        width: control.width
        height: control.listViewItemHeight
        contentItem: Text {
            text: model.ssidName !== undefined ? model.ssidName : modelData
            color: control.currentIndex === index ? ZConfig.accentColor : control.textColor
            font.pixelSize: 14
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
    indicator: Item {
        x: control.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        Image {
            anchors.fill: parent
            visible: control.indicatorIndex !== control.index_loading
            source: control.popup.visible ? "qrc:/image/arrow/arrow_right.png" : "qrc:/image/arrow/arrow_down.png"
        }
        Image {
            objectName: "loading"
            anchors.fill: parent
            visible: control.indicatorIndex === control.index_loading
            source: "qrc:/image/loading/loading_dark.png"
            RotationAnimation on rotation { running: parent.visible; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
        }
    }
    contentItem: Text {
        leftPadding: 10
        rightPadding: 30
        text: control.displayText
        color: control.textColor
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: ZConfig.ui_input_box_radius
        color: control.enabled ? control.backgroundColor : "#FFEFF0F1"
        border.color: control.hovered ? ZConfig.accentColor : ZConfig.ui_input_box_normal_color
    }
    popup: Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: Math.min(header.height + list.contentHeight + 2, 160)
        padding: 1
        contentItem: Column {
            Item {
                id: header
                width: parent.width
                height: 30
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.listViewHeaderText
                    font.pixelSize: 12
                    color: "#FFA7A7A7"
                }
                ZButton {
                    objectName: "refresh"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u21bb"
                    flat: true
                    onClicked: { control.refreshList(); control.popup.close() }
                }
            }
            ListView {
                id: list
                width: parent.width
                height: Math.min(contentHeight, 160 - header.height - 2)
                clip: true
                model: control.popup.visible ? control.delegateModel : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
            }
        }
        background: Rectangle { radius: 6; border.color: ZConfig.ui_input_box_normal_color }
    }
}
