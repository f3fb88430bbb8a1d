import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qmlcontrols"

ZWindow {
    id: mainWindow
    objectName: "mainWindow"
    visible: true

    Item {
        id: body
        width: mainWindow.width
        height: mainWindow.height - 40

        UninstallContent {
            id: content
            objectName: "uninstallContent"
            anchors.fill: parent
            messageBox: messageBox
            onCloseRequested: mainWindow.close()
        }
        ZMessageBox {
            id: messageBox
            objectName: "messageBox"
        }
    }
}
