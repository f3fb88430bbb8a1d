pragma Singleton
import QtQuick 2.15

// Button and title words of the message boxes (one table for every box).
QtObject {
    function buttonText(type) {
        switch (type) {
        case 1: return qsTr("OK")
        case 2: return qsTr("Save")
        case 4: return qsTr("Yes")
        case 8: return qsTr("No")
        case 16: return qsTr("Cancel")
        case 32: return qsTr("Relogin")
        case 64: return qsTr("Close")
        case 128: return qsTr("Got it")
        }
        return ""
    }
    // 0 Confirm for OK, Save, Yes, Relogin and Got it; 1 Cancel for Close, Cancel and No.
    function buttonStyle(type) { return (type === 8 || type === 16 || type === 64) ? 1 : 0 }
    function titleText(type) {
        switch (type) {
        case 1: return qsTr("Warning")
        case 2: return qsTr("Error")
        }
        return qsTr("Tip")
    }
    function titleIcon(type) {
        return ["qrc:/image/msg/info.png", "qrc:/image/msg/warning.png", "qrc:/image/msg/error.png",
                "qrc:/image/msg/tip.png"][type] || "qrc:/image/msg/info.png"
    }
}
