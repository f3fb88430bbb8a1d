import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A combo box with an accent border while hovered and a check mark on the current entry.
ComboBox {
    id: control
    property color textColor: ZConfig.ui_input_font_normal_color
    property color backgroundColor: "white"
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    font.pixelSize: 14
    implicitHeight: 32

    function entryText(modelData, model) {
        if (control.textRole !== "" && model && model[control.textRole] !== undefined) return model[control.textRole]
        if (modelData !== undefined && modelData !== null && typeof modelData === "object" && modelData.text !== undefined)
            return modelData.text
        return modelData
    }

    delegate: ItemDelegate {
        id: entry
        width: control.width
        height: 32
        highlighted: control.highlightedIndex === index
        readonly property bool current: control.currentIndex === index
        contentItem: Row {
            spacing: 6
            Text {
                width: entry.width - 40
                text: control.entryText(modelData, model)
                color: entry.current ? ZConfig.accentColor : control.textColor
                font.pixelSize: 14
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                height: parent.height
            }
            Text {
                text: "\u2713"
                visible: entry.current
                color: ZConfig.accentColor
                font.pixelSize: 14
                height: parent.height
                verticalAlignment: Text.AlignVCenter
            }
        }
        background: Rectangle { color: entry.highlighted ? "#FFF5F6F7" : "white" }
    }
    indicator: Image {
        objectName: "arrow"
        x: control.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        source: control.popup.visible ? "qrc:/image/arrow/arrow_right.png" : "qrc:/image/arrow/arrow_down.png"
    }
    contentItem: Text {
        leftPadding: 10
        rightPadding: control.indicator.width + 14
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
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 480)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
        }
        background: Rectangle { radius: 6; border.color: ZConfig.ui_input_box_normal_color }
    }
}
