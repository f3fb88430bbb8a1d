import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the update-progress page (updates): progress, cancel(), backMain(), updateNow().
Rectangle {
    id: page
    property int progress: 0
    signal cancel()
    signal backMain()
    signal updateNow()
    color: "#FFF1F3F5"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text { text: qsTr("Downloading the update...") + " " + page.progress + "%"; font.pixelSize: 16 }
        ZPushButton { objectName: "cancelButton"; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: page.cancel() }
        ZPushButton { objectName: "installButton"; text: qsTr("Install"); onClicked: page.updateNow() }
    }
}
