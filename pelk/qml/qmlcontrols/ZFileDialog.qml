import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import "."

// A field showing the chosen file and a link that opens the platform file dialog.
Rectangle {
    id: root
    property string chooseFile: ""
    property string fileName: ""
    property var fileFilters: [qsTr("All files (*)")]
    property color backgroundColor: "white"
    property string placeholderText: qsTr("Choose Save File")
    signal fileSelected(string filePath, string fileName)

    implicitHeight: 36
    implicitWidth: 400
    radius: ZConfig.ui_input_box_radius
    color: backgroundColor
    border.color: ZConfig.ui_input_box_normal_color

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: link.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.fileName !== "" ? root.fileName : root.placeholderText
        color: root.fileName !== "" ? ZConfig.ui_input_font_normal_color : "#FFA7A7A7"
        font.pixelSize: 14
        elide: Text.ElideMiddle
    }
    Text {
        id: link
        objectName: "chooseLink"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Choose File")
        color: ZConfig.accentColor
        font.pixelSize: 14
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: dialog.open() }
    }
    Platform.FileDialog {
        id: dialog
        title: qsTr("Choose Save File")
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        nameFilters: root.fileFilters
        onAccepted: {
            var path = decodeURIComponent(file.toString().replace(/^file:\/\//, ""))
            root.chooseFile = path
            root.fileName = path.substring(path.lastIndexOf("/") + 1)
            root.fileSelected(path, root.fileName)
        }
    }
}
