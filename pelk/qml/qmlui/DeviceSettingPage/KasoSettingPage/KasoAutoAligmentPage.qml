import QtQuick 2.15
import "../../../qmlcontrols"
import "../../../qmlcommon"

// After an automatic calibration page is printed: follow its steps.
Rectangle {
    id: page
    objectName: "kasoAutoAligmentPage"
    signal closing()
    width: 460; height: 330; radius: 16; color: "white"
    anchors.centerIn: parent
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        width: parent.width - 48
        spacing: 14
        Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; font.pixelSize: 15; color: ZConfig.textColor
               text: qsTr("Please follow the calibration steps below the calibration page.") }
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 300; height: 170; fillMode: Image.PreserveAspectFit
                source: "qrc:/image/guide/help_kc61.png" }
    }
    ZPushButton {
        objectName: "gotItButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 18
        width: 180
        text: qsTr("Git it")
        onClicked: page.closing()
    }
}
