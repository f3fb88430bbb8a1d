import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The ID-card copy steps: both sides' pictures and the start button. The opener sends the request.
Rectangle {
    id: page
    objectName: "idcGuidePage"
    signal start()
    signal back()
    property string image1: DeviceInfo.getIDCopyGuideImages(DeviceInfo.currentPrinterModelName).image1
    property string image2: DeviceInfo.getIDCopyGuideImages(DeviceInfo.currentPrinterModelName).image2
    property bool startEnabled: true
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height

    Row {
        x: 20; y: 12
        spacing: 8
        Image {
            objectName: "backButton"
            source: "qrc:/image/arrow/arrow_left.png"
            width: 24; height: 24
            MouseArea { anchors.fill: parent; onClicked: page.back() }
        }
        Text { text: qsTr("IDCardCopy"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        spacing: 40
        Repeater {
            model: [[page.image1, qsTr("Copy ID photo side"), qsTr("Position ID photo side in scanner, close cover, press Scan on PC.")],
                    [page.image2, qsTr("Copy ID emblem side"), qsTr("IDCopy_guide_2")]]
            Column {
                width: 300
                spacing: 10
                Rectangle {
                    width: parent.width; height: 190; radius: ZConfig.ui_background_radius; color: "white"
                    Image { anchors.fill: parent; anchors.margins: 10; fillMode: Image.PreserveAspectFit; source: modelData[0] }
                }
                Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: modelData[1]; font.pixelSize: 15; font.bold: true; color: ZConfig.textColor }
                Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: modelData[2]; font.pixelSize: 13; color: "#FF7A7B80" }
            }
        }
    }
    ZPushButton {
        objectName: "readyButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        width: 220
        text: qsTr("Ready to scan ID.")
        enabled: page.startEnabled
        onClicked: page.start()
    }
}
