import QtQuick 2.15
import QtQuick.Controls 2.15
import com.adddevice 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "SearchAddRules.js" as Rules

// Add a printer by its typed address: read its model, then create its queue.
Rectangle {
    id: page
    property var window: null
    property string scopeId: ""
    property string target: ""
    property int type: 1
    property var pending: null     // { url, model } of the add under way
    property alias addDeviceObject: addDevice
    property alias addressText: field.text
    signal back()
    color: "#FFF1F3F5"

    AddDevice {
        id: addDevice
        objectName: "addDevice"
        onModelNameGotten: page.modelArrived(isSupport, modelName)
        onPrinterAdded: page.added(result, PrinterNameOrErrorMessage, type)
    }

    function existingQueues() {
        var out = []
        var model = page.window && page.window.allDevicesListPage ? page.window.allDevicesListPage.connectedListModel : null
        if (!model) return out
        for (var i = 0; i < model.count; ++i) {
            var e = model.get(i)
            out.push({ name: e.name, path: e.path, connectionType: e.connectionType, serialNumber: e.serialNumber })
        }
        return out
    }
    function box(titleType, title, text, left) {
        var mb = page.window.messageBox2
        mb.titleType = titleType
        mb.titleText = title
        mb.messageText = text
        if (left) mb.contentAlignment = Text.AlignLeft
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_OK]
        mb.show("AddDeviceWithIPView")
    }
    function next() {
        var t = Rules.typedTarget(field.text.trim(), scopeId)
        page.target = t ? t.url : field.text.trim()
        page.type = t ? t.type : 1
        if (Rules.alreadyQueued(existingQueues(), page.target)) {
            if (page.window) page.window.toast.show(qsTr("The network printer already exists!"), false)
            return
        }
        if (page.window) {
            var mask = page.window.maskRectId
            mask.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
            mask.loaderItem.msg1Text = qsTr("In get printer information")
            mask.loaderItem.msg2Text = ""
            mask.open()
        }
        addDevice.getNetDeviceModelName(page.target)
    }
    function modelArrived(isSupport, model) {
        var url = page.target, t = page.type
        page.target = ""
        page.type = 1
        if (!page.window) return
        if (model === "") {
            page.window.maskRectId.close()
            var group = typeof OEM_BRAND !== "undefined" && OEM_BRAND === "ZELMAR_GROUP"
            box(ZMessageBox2.TitleType.TT_Tip, qsTr("NO_FOUND_PRINTER"),
                group ? qsTr("PRINTER_ON\nCOMPUTER_WI-FI_ON\nCHECK_IP\nCHECK_NETWORK\n")
                      : qsTr("PRINTER_ON\nCOMPUTER_WI-FI_OR_NET_ON\nCHECK_IP\nCHECK_NET\n"), true)
            return
        }
        if (!isSupport) {
            page.window.maskRectId.close()
            box(ZMessageBox2.TitleType.TT_Error, "", qsTr("NO_SUPPORT_DEVICE"), false)
            return
        }
        page.pending = { url: url, model: model, typed: field.text.trim() }
        addDevice.addPrinter(model, model, url, t)
    }
    function added(result, text, type) {
        if (!page.window) return
        var mask = page.window.maskRectId
        mask.close()
        if (!result) {
            console.log("Add printer failed:", text)
            box(ZMessageBox2.TitleType.TT_Error, "", qsTr("Added device failed!"), false)
            return
        }
        AppSettings.currentPrinterName = text
        gAppSettingsM.ensureDefaultSnmpConfig(page.pending ? page.pending.typed : "")
        mask.loadingItem("qrc:/qmlui/SearchAddPage/IPDeviceAddResultPage.qml")
        var card = mask.loaderItem
        card.targetName = text
        card.modelName = page.pending ? page.pending.model : ""
        card.ipAddress = page.pending ? page.pending.typed : ""
        card.updateButtonLayout(false)
        card.closing.connect(function () {
            mask.close()
            if (page.window.mainStackView) page.window.mainStackView.pop(null, StackView.Immediate)
        })
        mask.open()
    }

    onVisibleChanged: if (visible) field.text = ""

    ZPushButton {
        objectName: "backButton"
        x: 20; y: 16; width: 80
        text: qsTr("Back")
        onClicked: page.back()
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        font.pixelSize: 20; font.bold: true; color: "#FF32333C"
        text: qsTr("IP_ADD_DEVICE")
    }
    Column {
        anchors.centerIn: parent
        spacing: 14
        Row {
            spacing: 12
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Printer's IP Address"); font.pixelSize: 14; color: "#FF32333C" }
            Rectangle {
                width: 250; height: 32; radius: 4; color: "white"; border.color: "#FFD0D1D4"
                TextInput {
                    id: field
                    objectName: "addressField"
                    anchors.fill: parent; anchors.leftMargin: 8; anchors.rightMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14; clip: true
                    validator: RegularExpressionValidator { regularExpression: /[0-9a-zA-Z.:%\[\]\/]*/ }
                    onAccepted: page.next()
                }
            }
        }
        Text { text: qsTr("How to get IP Address of printer?"); font.pixelSize: 14; font.bold: true; color: "#FF32333C" }
        Text {
            width: 420; wrapMode: Text.WordWrap
            text: qsTr("Print the information page using the printer, and look for the network information section on the information page.")
            font.pixelSize: 13; color: "#FF8A8B90"
        }
        ZPushButton {
            objectName: "nextButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            enabled: field.text.trim() !== ""
            text: qsTr("Next")
            onClicked: page.next()
        }
    }
}
