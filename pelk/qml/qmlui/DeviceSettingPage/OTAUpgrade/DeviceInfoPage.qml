import QtQuick 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"

// The device information tab until the update pages replace it: model, serial number, firmware version.
Item {
    id: page
    objectName: "deviceInfoPage"
    property string printer: DeviceInfo.currentPrinterName
    property string model: DeviceInfo.currentPrinterModelName
    property string serial: ""
    property string firmware: ""
    Component.onCompleted: VeKitBridge.msgSlotHandler(printer, "kMsgGetFWInfo", "")
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgGetFWInfo" || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { return }
            if (r.errorCode !== StatusText.ZShellErrorCode.ERR_ACK) return
            if (r.deviceModel) page.model = String(r.deviceModel)
            page.serial = String(r.SerialNumber || "")
            page.firmware = String(r.FWVersion || "")
        }
    }
    Column {
        x: 30; y: 24
        spacing: 16
        Text { text: qsTr("Device Info"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Repeater {
            model: [[qsTr("Model"), page.model], [qsTr("Serial number"), page.serial], [qsTr("Firmware version"), page.firmware]]
            Row {
                spacing: 10
                Text { width: 160; text: modelData[0]; font.pixelSize: 14; color: "#FF7A7B80" }
                Text { objectName: "info" + index; text: modelData[1] === "" ? "- -" : modelData[1]; font.pixelSize: 14; color: ZConfig.textColor }
            }
        }
    }
}
