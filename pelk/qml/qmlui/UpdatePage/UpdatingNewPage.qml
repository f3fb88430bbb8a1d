import QtQuick 2.15
import "../../qmlcontrols"

// The running application download, then the install button at 100 %.
Rectangle {
    id: page
    objectName: "updatingNewPage"
    property int progress: 0
    readonly property bool done: progress >= 100
    signal backMain()
    signal updateNow()
    signal cancel()
    color: "#FFF1F3F5"
    UpdateHeader { id: header; onBack: page.backMain() }
    Column {
        anchors.top: header.bottom; anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        Text { objectName: "stateText"; anchors.horizontalCenter: parent.horizontalCenter; font.pixelSize: 15; color: "#FF32333C"
               text: page.done ? qsTr("The package has been downloaded. Click to update and install.") : qsTr("Updating to the new version....") }
        Rectangle {
            objectName: "progressBar"
            width: Math.min(660, page.width - 40); height: 30; radius: 15; color: "#FFE4E4E4"
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle { width: parent.width * Math.max(0, Math.min(100, page.progress)) / 100; height: parent.height; radius: 15; color: "#FFFF8F6C" }
        }
        Text { objectName: "percent"; anchors.horizontalCenter: parent.horizontalCenter; text: page.progress + "%"; font.pixelSize: 14; color: "#FF7A7B80" }
        ZPushButton { objectName: "cancelButton"; visible: !page.done; anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 36
                      btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: page.cancel() }
        ZPushButton { objectName: "installButton"; visible: page.done; anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 36
                      text: qsTr("Update"); onClicked: page.updateNow() }
    }
}
