import QtQuick 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "../../../qmlcommon/UpdateRules.js" as UpdateRules

// Pop-up: the tips, the firmware version check and its outcome.
Rectangle {
    id: root
    objectName: "checkFWVersion"
    width: 300; height: 360
    radius: 16
    color: "white"
    property string curVersion: ""
    property string getVersion: ""
    property string downloadURL: ""
    property string deviceSN: ""
    property string releaseNote: ""
    property string state_: "tips"          // tips, checking, new, latest, failed
    property string printer: ""         // the printer asked; only its answers count
    signal close()
    signal upgrade(string downloadURL)

    function initOTAPage(sn, tipsVisible) {
        deviceSN = String(sn)
        if (tipsVisible) { state_ = "tips"; return }
        state_ = "checking"
        printer = DeviceInfo.currentPrinterName
        VeKitBridge.msgSlotHandler(printer, "kMsgCheckFWVersion",
            JSON.stringify({ modelName: DeviceInfo.currentPrinterModelName, curVersion: curVersion, deviceSN: deviceSN }))
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (deviceID !== root.printer) return
            if (msgID !== "kMsgCheckFWVersion" || root.state_ !== "checking") return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = {} }
            var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
            var prop = DeviceInfo.getCurrentPrinterProperty() || {}
            root.getVersion = r.getVersion === undefined ? "" : String(r.getVersion)
            root.releaseNote = String(r.versionInfo || "")
            root.downloadURL = String(r.downloadURL || "")
            root.state_ = UpdateRules.checkOutcome(ok, root.curVersion, root.getVersion, UpdateRules.isInkjetType(prop.type))
        }
    }

    // Tips
    Column {
        objectName: "tipsState"
        visible: root.state_ === "tips"
        anchors.fill: parent; anchors.margins: 20
        spacing: 16
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 48; height: 48; source: "qrc:/image/misc/tips.png"; fillMode: Image.PreserveAspectFit }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("Tips"); font.pixelSize: 16; font.bold: true; color: "#FF32333C" }
        Text {
            width: parent.width; wrapMode: Text.Wrap; font.pixelSize: 13; color: "#FF32333C"; lineHeight: 1.3
            text: qsTr("1.Ensure the printer and computer are connected to the network.\n2.Don't restart the printer during the network upgrade.")
        }
    }
    Row {
        visible: root.state_ === "tips"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20; anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        ZPushButton { objectName: "cancelButton"; width: 110; height: 34; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: root.close() }
        ZPushButton { objectName: "startButton"; width: 110; height: 34; text: qsTr("StartUpgrade"); onClicked: root.initOTAPage(root.deviceSN, false) }
    }

    // Checking
    Column {
        objectName: "checkingState"
        visible: root.state_ === "checking"
        anchors.centerIn: parent
        spacing: 20
        Image {
            anchors.horizontalCenter: parent.horizontalCenter; width: 160; height: 120; fillMode: Image.PreserveAspectFit
            source: DeviceInfo.getPrinterIconFromName(DeviceInfo.currentPrinterModelName)
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter; width: 32; height: 32; source: "qrc:/image/loading/loading_dark.png"
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: root.state_ === "checking" }
        }
        Text { anchors.horizontalCenter: parent.horizontalCenter; horizontalAlignment: Text.AlignHCenter; text: qsTr("Checking firmware version \nPlease wait..."); font.pixelSize: 13; color: "#FF32333C" }
    }

    // New version
    Column {
        objectName: "newState"
        visible: root.state_ === "new"
        anchors.fill: parent; anchors.margins: 20; anchors.bottomMargin: 70
        spacing: 10
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: qsTr("Discovered new firmware version"); font.pixelSize: 16; font.bold: true; color: "#FF32333C" }
        Text { objectName: "newVersion"; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.getVersion; font.pixelSize: 14; color: "#FFFF8F6C" }
        Flickable {
            width: parent.width; height: parent.height - y
            clip: true; contentHeight: note.height
            Text { id: note; objectName: "releaseNote"; width: parent.width; wrapMode: Text.Wrap; text: root.releaseNote; textFormat: Text.PlainText; font.pixelSize: 12; color: "#FF7A7B80" }
        }
    }
    Row {
        visible: root.state_ === "new"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20; anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        ZPushButton { objectName: "newCancelButton"; width: 110; height: 34; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Cancel"); onClicked: root.close() }
        ZPushButton { objectName: "upgradeButton"; width: 110; height: 34; text: qsTr("Upgrade"); onClicked: root.upgrade(root.downloadURL) }
    }

    // Already latest / failed
    Column {
        objectName: "endState"
        visible: root.state_ === "latest" || root.state_ === "failed"
        anchors.centerIn: parent; anchors.verticalCenterOffset: -30
        width: parent.width - 40
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter; width: 56; height: 56; fillMode: Image.PreserveAspectFit
            source: root.state_ === "latest" ? "qrc:/image/status/ready.png" : "qrc:/image/msg/error.png"
        }
        Text { objectName: "endTitle"; width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; font.pixelSize: 15; font.bold: true; color: "#FF32333C"
               text: root.state_ === "latest" ? qsTr("Already on the latest firmware version") : qsTr("Failed to obtain firmware") }
        Text { visible: root.state_ === "failed"; width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("Please check network and try again.") }
    }
    ZPushButton {
        objectName: "confirmButton"
        visible: root.state_ === "latest" || root.state_ === "failed"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20; anchors.horizontalCenter: parent.horizontalCenter
        width: 150; height: 34; text: qsTr("Confirm"); onClicked: root.close()
    }
}
