import QtQuick 2.15
import "../../qmlcontrols"

// Stands in for the found-update page (updates): curVersion, newVersion, updateContent; backMain(), updateNow().
Rectangle {
    id: page
    property string curVersion: ""
    property string newVersion: ""
    property string updateContent: ""
    signal backMain()
    signal updateNow()
    color: "#FFF1F3F5"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text { text: qsTr("A new version of PELK was found.") + " " + page.newVersion; font.pixelSize: 16 }
        Text { text: page.updateContent; font.pixelSize: 12; color: "#FFA7A7A7" }
        ZPushButton { objectName: "updateButton"; text: qsTr("Update now"); onClicked: page.updateNow() }
        ZPushButton { objectName: "backButton"; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Back"); onClicked: page.backMain() }
    }
}
