import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The add-device page of the main window (its search flow is printer set-up's).
Rectangle {
    id: page
    signal helpClicked()
    color: "transparent"
    Column {
        anchors.centerIn: parent
        spacing: 16
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Add a printer to get started."); font.pixelSize: 16; color: "#FF32333C" }
        ZPushButton {
            objectName: "searchButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Search Device")
            onClicked: NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 1)
        }
        ZPushButton {
            objectName: "helpButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: ZConfig.oemInfo.helpCenter
            btnType: ZPushButton.BtnType.Cancel
            text: qsTr("Help Center")
            onClicked: page.helpClicked()
        }
    }
}
