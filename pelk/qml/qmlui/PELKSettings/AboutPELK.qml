import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon/UpdateRules.js" as UpdateRules

// Name, version and the update link of the application.
Item {
    id: page
    property string curVersion: ""
    property string emoVersion: ""
    signal checkUpdate()
    readonly property bool groupBrand: typeof OEM_BRAND !== "undefined" && OEM_BRAND === "ZELMAR_GROUP"
    Column {
        x: 30; y: 24
        spacing: 14
        Text { text: qsTr("About PELK"); font.bold: true; font.pixelSize: 20; color: "#FF32333C" }
        Image { width: 50; height: 50; source: ZConfig.oemInfo.appIconNoMargin }
        Text { objectName: "appName"; text: page.groupBrand ? qsTr("Zelmar Page") : qsTr("Zelmar Print"); font.pixelSize: 18; color: "#FF32333C" }
        Text { objectName: "version"; text: qsTr("Version") + (page.groupBrand ? page.emoVersion : page.curVersion); font.pixelSize: 14; color: "#FF32333C" }
        Text { text: qsTr("LEGAL_NOTICE"); font.pixelSize: 12; color: "#FFA7A7A7" }
        Column {
            objectName: "updateLink"
            visible: UpdateRules.appCheckAllowed(ZConfig.oemInfo.serviceWebsite, ZConfig.isWindows)
            Text {
                id: link
                text: qsTr("CheckUpdate"); font.pixelSize: 14
                color: area.containsMouse ? "#FFFF8F6C" : "#4392FF"
                MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: page.checkUpdate() }
            }
            Rectangle { width: link.width; height: 1; color: area.containsMouse ? "#FFFF8F6C" : "#4392FF" }
        }
    }
}
