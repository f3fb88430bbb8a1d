import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The tray switch.
Item {
    Column {
        x: 30; y: 24
        spacing: 20
        Text { text: qsTr("Operation Guidance"); font.bold: true; font.pixelSize: 20; color: "#FF32333C" }
        ZSwitch {
            objectName: "traySwitch"
            width: 450
            text: qsTr("Minimize to system tray icon")
            checked: AppSettings.hasSystemTrayIcon
            onCheckedChanged: if (AppSettings.hasSystemTrayIcon !== checked) AppSettings.hasSystemTrayIcon = checked
        }
    }
}
