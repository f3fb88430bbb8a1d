import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "MaintenancePage.js" as Rules

// Counter resets, the fuser error clear and the scanner colour calibration.
Item {
    id: page
    objectName: "maintenancePage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property var rows: Rules.rows({}, false)
    // The action waiting for the printer to wake: one at a time, bound to its printer.
    property string pendingMsg: ""
    property string pendingPrinter: ""
    property var awaited: ({})           // message id -> printer, for replies
    property int wakeShortMs: 1000
    property int wakeLongMs: 8000
    property alias wakeTimer: wakeTimer

    function initPage(model) { refresh() }
    function refresh() {
        rows = Rules.rows(DeviceInfo.getCurrentPrinterProperty(),
                          VeKitBridge.isBelongsToR72Series(String(DeviceInfo.currentPrinterModelName)))
    }
    property int boxCount: 0
    function box(titleType, text, buttons, onClose) {
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        var name = "MaintenancePage#" + (++boxCount)
        mb.titleType = titleType
        mb.messageText = text
        mb.buttonTypes = buttons
        if (buttons.length > 1) mb.buttonWidth = 150
        if (onClose) {
            var f = function (closed) {
                mb.closing.disconnect(f)
                if (closed === name) onClose(mb.retValue)
            }
            mb.closing.connect(f)
        }
        mb.show(name)
    }
    function confirm(text, action) {
        box(ZMessageBox2.TitleType.TT_Warning, text, [ZMessageBox2.ButtonType.BT_CANCEL, ZMessageBox2.ButtonType.BT_OK],
            function (ret) { if (ret === ZMessageBox2.ButtonType.BT_OK) action() })
    }
    function send(msgID) {
        var p = DeviceInfo.currentPrinterName
        var a = awaited; a[msgID] = p; awaited = a
        VeKitBridge.msgSlotHandler(p, msgID, "")
    }
    function wakeAndSend(msgID) {
        pendingMsg = msgID
        pendingPrinter = DeviceInfo.currentPrinterName
        wakeTimer.interval = Rules.wakeInterval(DeviceInfo.currentPrinterStatusCategorization, wakeShortMs, wakeLongMs)
        VeKitBridge.msgSlotHandler(pendingPrinter, "kMsgPrinterWakeup", "")
        wakeTimer.restart()
    }
    function drop() { wakeTimer.stop(); pendingMsg = ""; pendingPrinter = "" }
    function tick() {
        if (pendingMsg === "" || pendingPrinter !== DeviceInfo.currentPrinterName) { drop(); return }
        if (!Rules.maySend(DeviceInfo.currentPrinterStatusCategorization)) return
        var m = pendingMsg
        drop()
        send(m)
    }
    function resetToner() { confirm(qsTr("ResStr_This_operation_will_reset_the_toner"), function () { wakeAndSend("kMsgResetTonerCounter") }) }
    function resetDrum() { confirm(qsTr("ResStr_This_operation_will_reset_the_drum"), function () { wakeAndSend("kMsgResetDrumCounter") }) }
    function clearFuser() { wakeAndSend("kMsgClearFusingError") }
    function calibrate() { confirm(qsTr("ResStr_Msg_ScannerColorCalibration"), function () { send("kMsgCalibrateScannerColor") }) }
    function result(msgID, r) {
        if (r.errorCode === StatusText.ZShellErrorCode.ERR_ACK) {
            if (msgID === "kMsgClearFusingError")
                box(ZMessageBox2.TitleType.TT_Warning, qsTr("ResStr_Please_turn_off_the_printer_until_it_cools_to_room_temperature"),
                    [ZMessageBox2.ButtonType.BT_OK])
        } else {
            box(ZMessageBox2.TitleType.TT_Error, qsTr("Operation failed!"), [ZMessageBox2.ButtonType.BT_CLOSE])
        }
    }

    Component.onCompleted: refresh()
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.drop(); page.awaited = ({}); page.refresh() }
        function onCurrentPrinterModelNameChanged() { page.refresh() }
        function onPrinterListJsonChanged() { page.refresh() }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            var a = page.awaited
            if (a[msgID] === undefined || a[msgID] !== deviceID) return
            delete a[msgID]
            page.awaited = a
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.result(msgID, r)
        }
    }
    Timer { id: wakeTimer; repeat: true; onTriggered: page.tick() }

    Column {
        x: 30; y: 24
        width: Math.min(520, page.width - 60)
        spacing: 14
        Text { visible: page.rows.consumablesShown; text: qsTr("Consumables calibration"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Item {
            visible: page.rows.consumablesShown; width: parent.width; height: 36
            Text { text: qsTr("Reset Toner"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZPushButton { objectName: "resetToner"; anchors.right: parent.right; width: 130; text: qsTr("Reset"); enabled: page.rows.tonerEnabled; onClicked: page.resetToner() }
        }
        Item {
            visible: page.rows.consumablesShown; width: parent.width; height: 36
            Text { text: qsTr("Reset OPC"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZPushButton { objectName: "resetDrum"; anchors.right: parent.right; width: 130; text: qsTr("Reset"); enabled: page.rows.drumEnabled; onClicked: page.resetDrum() }
        }
        Text { text: qsTr("Printer Maintenance"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Item {
            width: parent.width; height: 36
            Text { text: qsTr("Fuser Error Clear"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZPushButton { objectName: "clearFuser"; anchors.right: parent.right; width: 130; text: qsTr("Clear"); onClicked: page.clearFuser() }
        }
        Item {
            visible: page.rows.calibrationShown; width: parent.width; height: 36
            Text { text: qsTr("Scanner Color Calibration"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZPushButton { objectName: "calibrate"; anchors.right: parent.right; width: 130; text: qsTr("Calibration"); onClicked: page.calibrate() }
        }
    }
}
