import QtQuick 2.15

// The checklist of the USB pages with the cable picture.
Row {
    id: steps
    property var lines: []
    spacing: 40
    Image {
        anchors.verticalCenter: parent.verticalCenter
        width: 120; height: 120; fillMode: Image.PreserveAspectFit
        source: "qrc:/image/connection/usb_checked.png"
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text { text: qsTr("Please confirm the following actions:"); font.pixelSize: 16; font.bold: true; color: "#FF32333C" }
        Repeater {
            model: steps.lines
            delegate: Text { width: 420; wrapMode: Text.WordWrap; text: modelData; font.pixelSize: 14; color: "#FF5A5B61" }
        }
    }
}
