import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "../qmlcommon"
import "../qmlcommon/ProductData.js" as ProductData

// One printer of the device list.
Rectangle {
    id: root
    property string name: ""
    property url printerIcon
    property string connectionIcon: ""
    property string mainStatusText: ""
    property int statusType: StatusText.StatusCategorization.Status_Ready
    property color borderColor: "#F1F3F5"
    property bool hovered: hover.containsMouse
    property bool checked: false
    signal clicked(var mouse)

    width: ZConfig.ui_windows_width * 0.262
    height: ZConfig.ui_windows_width * 0.090
    radius: 12
    color: "#FFFFFF"
    border.color: hovered ? "#66FF8F6C" : borderColor
    onMainStatusTextChanged: opacity = statusType === StatusText.StatusCategorization.Status_Offline ? 0.5 : 1
    Component.onCompleted: opacity = statusType === StatusText.StatusCategorization.Status_Offline ? 0.5 : 1

    readonly property bool isUsb: connectionIcon.indexOf("usb") >= 0
    readonly property string shownConnectionIcon: checked ? (isUsb ? ProductData.image.usbChecked : ProductData.image.wifiChecked)
                                                          : (isUsb ? ProductData.image.usb : ProductData.image.wifi)

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: root.clicked(mouse)
    }
    Image {
        id: pic
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 47; height: 47
        source: root.printerIcon
        fillMode: Image.PreserveAspectFit
    }
    Column {
        anchors.left: pic.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            id: nameText
            objectName: "name"
            width: parent.width
            text: root.name
            font.pixelSize: 14
            color: "#FF32333C"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            ZTooltip { text: root.name; visible: root.hovered; delay: 1500 }
        }
        Row {
            spacing: 4
            Image { objectName: "connectionIcon"; width: 16; height: 16; source: root.shownConnectionIcon }
            Text {
                objectName: "onlineText"
                text: StatusText.getStatusOnlineOfflineString(root.statusType)
                font.pixelSize: 12
                color: root.checked ? ZConfig.accentColor : "#FF666666"
            }
        }
    }
    Rectangle {
        objectName: "dot"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.topMargin: 8
        width: 6; height: 6; radius: 3
        visible: root.statusType === StatusText.StatusCategorization.Status_Warning || root.statusType === StatusText.StatusCategorization.Status_Error
        color: root.statusType === StatusText.StatusCategorization.Status_Warning ? "#FFFFB200" : "#FFF94B4B"
    }
}
