import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "../qmlcommon/ProductData.js" as ProductData

// A help-centre card: the model's picture and its four links. It reads the roles of
// the model entry it is repeated for.
Item {
    id: root
    width: 299
    height: 160
    readonly property var links: [
        { key: "OpenVideo", text: qsTr("OpenVideo"), url: typeof openVideoUrl === "undefined" ? "" : openVideoUrl, video: true },
        { key: "ConnectVideo", text: qsTr("ConnectVideo"), url: typeof connectVideoUrl === "undefined" ? "" : connectVideoUrl, video: true },
        { key: "QuickGuide", text: qsTr("QuickGuide"), url: typeof quickInstall === "undefined" ? "" : quickInstall, video: false },
        { key: "UserManual", text: qsTr("UserManual"), url: typeof userManual === "undefined" ? "" : userManual, video: false }
    ]

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "white"
        border.color: "#FFEBEBEB"
    }
    Image {
        id: picture
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        height: 100
        fillMode: Image.PreserveAspectFit
        source: typeof imagePath === "undefined" ? "" : imagePath
    }
    Grid {
        anchors.top: picture.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 2
        columnSpacing: 30
        rowSpacing: 4
        Repeater {
            model: root.links
            delegate: Row {
                objectName: "link" + modelData.key
                spacing: 4
                Image {
                    width: 16
                    height: 16
                    source: modelData.video ? (area.containsMouse ? ProductData.image.videoHover : ProductData.image.video)
                                            : (area.containsMouse ? ProductData.image.documentHover : ProductData.image.document)
                }
                Text {
                    text: modelData.text
                    font.pixelSize: 12
                    font.underline: area.containsMouse
                    color: area.containsMouse ? "#FF027BFF" : "#FF717171"
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            var ok = Qt.openUrlExternally(modelData.url)
                            if (modelData.video) console.log("open video", modelData.url, "result", ok)
                        }
                    }
                }
            }
        }
    }
}
