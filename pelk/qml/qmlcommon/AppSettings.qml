pragma Singleton
import QtQuick 2.15
import Qt.labs.settings 1.1
import Qt.labs.platform 1.1 as Platform

// The user's choices, at the top level of the application's settings store.
Settings {
    property bool hasSystemTrayIcon: false
    property string currentPrinterName: ""
    property string scanImageSavePath: Platform.StandardPaths.standardLocations(Platform.StandardPaths.DocumentsLocation)[0]
    property bool usbDevDetectedWinCtrl: false
}
