import QtQuick 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0

// The least main window: the shell with its pages replaces it.
ApplicationWindow {
    id: mainwindow
    visible: true
    width: 800
    height: 480
    title: qsTr("Zelmar Print")

    // A later start of the program brings this window to the front.
    Connections {
        target: VeKitBridge
        function onWindowRaiseUp(arguments) {
            console.log("raise main window for: " + arguments)
            mainwindow.show()
            mainwindow.raise()
            mainwindow.requestActivate()
        }
    }

    // The USB hot-plug monitor: started once the window exists, its reports logged.
    Connections {
        target: typeof usbMonitor !== "undefined" ? usbMonitor : null
        function onPrinterDetected(deviceSerialNumber) {
            console.log("=== Installation start:" + deviceSerialNumber + " ===")
        }
        function onPrinterConfigFinished(result, deviceSerialNumber) {
            console.log("==== Installation end: " + result + " " + deviceSerialNumber + " ===")
        }
    }
    Component.onCompleted: {
        if (typeof usbMonitor !== "undefined" && usbMonitor)
            usbMonitor.start()
    }
}
