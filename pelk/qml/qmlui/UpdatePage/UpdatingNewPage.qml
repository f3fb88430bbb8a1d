import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the update-progress page (updates): progress; backMain(), updateNow(), cancel().
Rectangle {
    id: page
    property int progress: 0
    signal backMain()
    signal updateNow()
    signal cancel()
    color: "#FFF1F3F5"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text { text: qsTr("Downloading the update...") + " " + page.progress + "%"; font.pixelSize: 16 }
        ZPushButton { objectName: "cancelButton"; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: page.cancel() }
        ZPushButton { objectName: "installButton"; text: qsTr("Install"); enabled: page.progress >= 100; onClicked: page.updateNow() }
        ZPushButton { objectName: "backButton"; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Back"); onClicked: page.backMain() }
    }
}
