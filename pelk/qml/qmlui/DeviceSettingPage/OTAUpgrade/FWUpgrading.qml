import QtQuick 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "../../../qmlcommon/UpdateRules.js" as UpdateRules

// Pop-up: the running firmware update and its outcome. The update ends at the first
// firmware information read after the order was taken.
Rectangle {
    id: root
    objectName: "fwUpgrading"
    width: 260; height: 330
    radius: 16
    color: "white"
    enum UpgradeStatus { NoUpgradeTask, UpgradeInProgress, ParseInstructionFailed, FirmwareDownloadFailed,
                         FirmwareVerificationFailed, FirmwareCopyFailed, PartitionWriteFailed, UnknownError }
    property string curVersion: ""
    property bool isUpgrading: false
    property string state_: "idle"          // idle, waiting, success, failed
    property string newVersion: ""
    property var toast: null
    // The timers' intervals, settable for tests.
    property int finishMs: 5 * 60 * 1000
    property int stateMs: 3000
    property int rebootMs: 60 * 1000
    property alias finishTimer: finishTimer
    property alias stateTimer: stateTimer
    property alias rebootTimer: rebootTimer
    property string printer: ""         // the printer asked; only its answers count
    signal close(string newVersion)

    function send(msgID, json) { VeKitBridge.msgSlotHandler(root.printer, msgID, json === undefined ? "" : json) }
    function upgradingFW(downloadURL) {
        state_ = "waiting"
        printer = DeviceInfo.currentPrinterName
        send("kMsgUpgradingFW", JSON.stringify({ downloadURL: String(downloadURL) }))
    }
    function stopAll() { finishTimer.stop(); stateTimer.stop(); rebootTimer.stop() }
    function fail() { stopAll(); state_ = "failed" }

    Timer { id: finishTimer; interval: root.finishMs; repeat: false; onTriggered: root.send("kMsgGetFWInfo") }
    Timer { id: stateTimer; interval: root.stateMs; repeat: true; onTriggered: root.send("kMsgGetOTAState") }
    Timer { id: rebootTimer; interval: root.rebootMs; repeat: false; onTriggered: root.send("kMsgGetFWInfo") }

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (deviceID !== root.printer) return
            if (msgID !== "kMsgUpgradingFW" && msgID !== "kMsgGetOTAState" && msgID !== "kMsgGetFWInfo") return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = {} }
            var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
            if (msgID === "kMsgUpgradingFW") {
                if (root.state_ !== "waiting" || root.isUpgrading) return
                if (!ok) {
                    root.fail()
                    if (root.toast) root.toast.show(qsTr("OTAUpgrading Failed!"), false)
                    return
                }
                var t = UpdateRules.timersAfterOrder(VeKitBridge.isBelongsToR72Series(DeviceInfo.currentPrinterModelName))
                if (t.state) stateTimer.start()
                if (t.finish) finishTimer.start()
                root.isUpgrading = true
            } else if (msgID === "kMsgGetOTAState") {
                if (!root.isUpgrading || !stateTimer.running) return
                var step = UpdateRules.stateStep(ok, r.oTAErrorCode, r.progress)
                if (step === "fail") root.fail()
                else if (step === "reboot") { stateTimer.stop(); rebootTimer.start() }
            } else {
                if (!root.isUpgrading) return
                root.stopAll()
                root.isUpgrading = false
                var v = UpdateRules.upgradeResult(ok, r.FWVersion, root.curVersion)
                if (v === "") { root.state_ = "failed"; return }
                root.newVersion = v
                root.state_ = "success"
                root.close(v)
            }
        }
    }

    Column {
        objectName: "waitingState"
        visible: root.state_ === "waiting"
        anchors.centerIn: parent
        spacing: 24
        Image {
            anchors.horizontalCenter: parent.horizontalCenter; width: 48; height: 48; source: "qrc:/image/loading/loading_dark.png"
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: root.state_ === "waiting" }
        }
        Text { width: root.width - 40; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: qsTr("Firmware is upgrading.\nPlease wait..."); font.pixelSize: 13; color: "#FF32333C" }
    }
    Column {
        objectName: "endState"
        visible: root.state_ === "success" || root.state_ === "failed"
        anchors.centerIn: parent; anchors.verticalCenterOffset: -30
        width: parent.width - 40
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter; width: 56; height: 56; fillMode: Image.PreserveAspectFit
            source: root.state_ === "success" ? "qrc:/image/status/ready.png" : "qrc:/image/msg/error.png"
        }
        Text { objectName: "endTitle"; width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; font.pixelSize: 15; font.bold: true; color: "#FF32333C"
               text: root.state_ === "success" ? qsTr("Upgraded to the latest firmware version") : qsTr("Upgrade failed.") }
        Text { visible: root.state_ === "failed"; width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("Please check your network and try upgrading again.") }
    }
    ZPushButton {
        objectName: "confirmButton"
        visible: root.state_ === "success" || root.state_ === "failed"
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20; anchors.horizontalCenter: parent.horizontalCenter
        width: 150; height: 34; text: qsTr("Confirm"); onClicked: root.close("")
    }
}
