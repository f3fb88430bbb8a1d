import QtQuick 2.15
import "../../qmlcontrols"

// The back arrow with "Settings", the logo and the product name of the update pages.
Item {
    id: root
    property bool showLogo: true
    signal back()
    width: parent ? parent.width : 700
    height: showLogo ? 150 : 40
    readonly property bool groupBrand: typeof OEM_BRAND !== "undefined" && OEM_BRAND === "ZELMAR_GROUP"
    Row {
        x: 20; y: 12
        spacing: 6
        Image {
            objectName: "backButton"
            width: 24; height: 24
            source: "qrc:/image/arrow/arrow_left.png"
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.back() }
        }
        Text { text: qsTr("Settings"); font.pixelSize: 16; color: "#FF32333C"; anchors.verticalCenter: parent.verticalCenter }
    }
    Column {
        visible: root.showLogo
        anchors.horizontalCenter: parent.horizontalCenter
        y: 44
        spacing: 8
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 60; height: 60; source: ZConfig.oemInfo.appIconNoMargin }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: root.groupBrand ? qsTr("Zelmar Page") : qsTr("Zelmar Print"); font.pixelSize: 18; font.bold: true; color: "#FF32333C" }
    }
}
