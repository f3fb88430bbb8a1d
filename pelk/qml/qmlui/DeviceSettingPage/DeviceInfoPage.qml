import QtQuick 2.15
import com.VeKitBridge 1.0
import "../../qmlcommon"

// Stands in for the device information tab (updates): asks for the firmware information when created.
Item {
    id: page
    Component.onCompleted: VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgGetFWInfo", "")
    Text { anchors.centerIn: parent; text: DeviceInfo.currentPrinterModelName; font.pixelSize: 16 }
}
