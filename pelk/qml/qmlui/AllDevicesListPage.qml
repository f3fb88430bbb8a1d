import QtQuick 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0
import com.adddevice 1.0
import "../qmlcontrols"
import "../qmlcommon"
import "../qmlcommon/ProductData.js" as ProductData
import "../qmlcommon/ModelNames.js" as ModelNames
import "AllDevicesListPage.js" as Rules

// The device list: printers at the left, the chosen one in detail, its function tiles.
Item {
    id: page
    property var window: null          // the main window: messageBox2, toast, masks, stack, rootId
    property bool deleting: false
    property int currentIndex: 0
    property int aligType: 0
    readonly property int cat_offline: StatusText.StatusCategorization.Status_Offline

    ListModel {
        id: printerModel
        ListElement { name: "Zelmar Printer 1"; queueName: "Zelmar Printer 1"; displayName: "Zelmar Printer 1"; path: "192.168.100.100"
            statusIcon: "qrc:/image/status/ready.png"; tonerIcon: "qrc:/image/status/toner.png"; connectionIcon: "qrc:/image/connection/wifi.png"
            printerIcon: "qrc:/image/printer/printer_mfp_flatbed.png"; connectionType: 2; tonerLevel: 80; tonerSize: 1500; abnormalIcon: ""
            mainStatusText: ""; subStatusText: ""; detailStatusText: ""; status: 241; statusType: 6; isConnected: false; serialNumber: ""
            toner_c: -1; toner_k: -1; toner_m: -1; toner_y: -1; calibration: true }
    }
    ListModel { id: tileModel }
    property alias printerModel: printerModel
    // the connected printers (connectionType 0 USB, path the address), read by the device search
    property alias connectedListModel: printerModel
    property alias tileModel: tileModel

    AddDevice {
        id: addDevice
        objectName: "addDevice"
        onPrinterDeleted: {
            if (!result) {
                console.log("Printer deleted errorMessage:", errorMessage)
                page.deleting = false
                if (page.window) page.window.maskRectId.close()
                page.showError(qsTr("Printer deleted error!"), ZMessageBox2.ButtonType.BT_CLOSE)
                return
            }
            if (page.pendingKey !== "") gAppSettingsM.removeSnmpConfigByIP(page.pendingKey)
        }
    }
    property string pendingKey: ""

    function num(v, d) { return v === undefined || v === null || v === "" ? d : v }
    // Every role has a default: an inkjet object lacks the toner keys, a laser one the ink keys.
    function elementOf(p, isInfo) {
        var usb = DeviceInfo.isUsbUri(p.deviceUri)
        var conn = usb ? 0 : 2
        var model = VeKitBridge.getDeviceNameFromSupportList(String(p.makeAndModel || ""))
        var r72 = VeKitBridge.isBelongsToR72Series(model)
        var type = isInfo ? (DeviceInfo.getPrinterProperty(p.name, p.makeAndModel || "").type || "")
                          : (p.jsonProperty && p.jsonProperty.type ? p.jsonProperty.type : "")
        var sfpR72 = r72 && type === "SFP"
        var status = typeof p.status === "number" ? p.status : 241
        return {
            name: qsTranslate("PrinterNames", String(p.name || "")),
            queueName: String(p.queueName || p.name || ""),
            displayName: Rules.printerNameTransform(qsTranslate("PrinterNames", String(p.displayName || p.name || "")), model, conn),
            path: String(p.connectTo || ""),
            statusIcon: ProductData.image.statusReady, tonerIcon: ProductData.image.toner,
            connectionIcon: usb ? ProductData.image.usb : ProductData.image.wifi,
            printerIcon: DeviceInfo.getPrinterIconFromName(String(p.makeAndModel || "")),
            connectionType: conn,
            tonerLevel: num(p.toner, -1), tonerSize: num(p.tonerSize, 0), abnormalIcon: "",
            mainStatusText: StatusText.getStatusTextMsg(status),
            subStatusText: StatusText.getStatusShortTextMsg(status, p.jobType, sfpR72, r72),
            detailStatusText: StatusText.getStatusDetailTextMsg(status, conn, String(p.makeAndModel || "")),
            status: status, statusType: StatusText.getStatusCategorization(p.status),
            isConnected: p.isConnected === true, serialNumber: String(p.serialNumber || ""),
            toner_c: num(p.toner_c, -1), toner_k: num(p.toner_k, -1), toner_m: num(p.toner_m, -1), toner_y: num(p.toner_y, -1),
            calibration: p.calibration === undefined ? true : p.calibration === true
        }
    }

    function onPrinterList(list) {
        if (page.window && page.window.maskRectId.visible
            && (page.window.maskRectId.loaderId.source.toString().indexOf("ZDeleteConfirm") >= 0
                || (page.deleting && page.window.maskRectId.loaderId.source.toString().indexOf("ZLoadingToast") >= 0))) {
            page.window.maskRectId.close()
        }
        page.deleting = false
        printerModel.clear()
        DeviceInfo.printerListJson = list
        for (var i = 0; i < list.length; ++i) printerModel.append(elementOf(list[i], false))
        if (list.length === 0) return
        var stored = AppSettings.currentPrinterName
        var idx = 0
        if (stored.length > 4)
            for (var j = 0; j < printerModel.count; ++j) if (printerModel.get(j).queueName === stored) { idx = j; break }
        choose(idx)
        autoAddCheck()
    }
    function choose(idx) {
        currentIndex = idx
        var e = printerModel.get(idx)
        DeviceInfo.currentPrinterName = e.queueName
        DeviceInfo.currentPrinterModelName = VeKitBridge.getDeviceNameFromSupportList(String(DeviceInfo.getCurrentPrinterMakeAndModel()))
        VeKitBridge.msgSlotHandler(e.queueName, "kMsgSetCurrentPrinter", "")
        reloadData()
        updateFunctionModel()
    }
    function onPrinterInfo(info) {
        DeviceInfo.setPrinterInfo(info)
        var entry = DeviceInfo.entryNamed(info.name)
        for (var i = 0; i < printerModel.count; ++i) {
            if (printerModel.get(i).queueName !== info.name) continue
            var merged = {}
            if (entry) for (var k in entry) merged[k] = entry[k]
            for (var k2 in info) merged[k2] = info[k2]
            var e = elementOf(merged, true)
            ;["displayName", "path", "subStatusText", "detailStatusText", "status", "statusType", "mainStatusText", "tonerLevel",
              "tonerSize", "isConnected", "toner_c", "toner_k", "toner_m", "toner_y", "calibration"].forEach(function (r) {
                printerModel.setProperty(i, r, e[r])
            })
        }
        reloadData()
    }
    function autoAddCheck() {
        if (!page.window) return
        var win = page.window.usbDevAutoAddDetWin
        if (!win || !win.visible) return
        var els = []
        for (var i = 0; i < printerModel.count; ++i) els.push(printerModel.get(i))
        if (Rules.autoAddMatch(els, page.window.rootId.detectedOfUsbDevSN) < 0) return
        win.visible = false
        if (page.window.mainStackView.currentItem !== page.window.rootId) page.window.mainStackView.pop(page.window.rootId, StackView.Immediate)
    }
    function reloadData() {
        if (printerModel.count === 0) return
        var e = printerModel.get(currentIndex)
        detail.name = e.displayName; detail.path = e.path; detail.tonerLevel = e.tonerLevel; detail.tonerSize = e.tonerSize
        detail.connectionType = e.connectionType; detail.printerIcon = e.printerIcon; detail.statusIcon = e.statusIcon
        detail.connectionIcon = e.connectionIcon; detail.tonerIcon = e.tonerIcon; detail.mainStatusText = e.mainStatusText
        detail.subStatusText = e.subStatusText; detail.detailStatusText = e.detailStatusText; detail.status = e.status
        detail.statusType = e.statusType; detail.isConnected = e.isConnected; detail.toner_c = e.toner_c; detail.toner_k = e.toner_k
        detail.toner_m = e.toner_m; detail.toner_y = e.toner_y; detail.calibration = e.calibration
        if (detail.inkjet) detail.tonerInkText()
        updateFunctionModel()
    }
    function updateFunctionModel() {
        tileModel.clear()
        var type = (DeviceInfo.getCurrentPrinterProperty() || {}).type
        var names = Rules.tilesFor(type)
        var words = { "Scan": qsTr("Scan"), "Copy": qsTr("Copy"), "ID Card Copy": qsTr("ID Card Copy"), "Setting": qsTr("Setting") }
        for (var i = 0; i < names.length; ++i) tileModel.append({ name: names[i], text: words[names[i]], icon: "", backgroundImage: "" })
    }
    function showError(text, button) {
        var mb = page.window ? page.window.messageBox2 : null
        if (!mb) return
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = text
        mb.buttonTypes = [button]
        mb.show("AllDevicesListPage")
    }
    function tileClicked(tile) {
        var t = detail.statusType
        if (!Rules.tileMayOpen(tile, t, StatusText.isScannerWork(detail.status))) {
            showError(qsTr("This operation isn't allowed in current. Please check the device status, then retry!"), ZMessageBox2.ButtonType.BT_CLOSE)
            return
        }
        var kaso = ModelNames.kasoKind(DeviceInfo.currentPrinterModelName)
        var url = tile === "Scan" ? "qrc:/qmlui/ScanPage/ScanPage.qml"
                : tile === "Copy" ? (kaso === "KC61" || kaso === "KC62" ? "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCopyPage.qml" : "qrc:/qmlui/CopyPage/CopyPage.qml")
                : tile === "ID Card Copy" ? (kaso === "KC61" || kaso === "KC62" ? "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoIDCardCopyPage.qml" : "qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
                : "qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml"
        openPage(url)
    }
    function openPage(url) {
        if (!page.window) return null
        var comp = Qt.createComponent(url)
        if (comp.status !== Component.Ready) { console.warn(comp.errorString()); return null }
        var p = page.window.mainStackView.push(comp, {}, StackView.Immediate)
        if (p.initPage) p.initPage()
        if (p.backMain) p.backMain.connect(function () { page.window.mainStackView.pop(StackView.Immediate) })
        return p
    }
    function askDelete() {
        var mask = page.window.maskRectId
        mask.loadingItem("qrc:/qmlcontrols/ZDeleteConfirm.qml")
        mask.loaderItem.message = qsTr("Are you sure you want to delete this device?")
        mask.loaderItem.confirm.connect(function (b) { if (b === "Yes") deleteCurrent(); else mask.close() })
        mask.open()
    }
    function deleteCurrent() {
        var e = printerModel.get(currentIndex)
        var mask = page.window.maskRectId
        var entry = DeviceInfo.entryNamed(e.queueName) || {}
        var key = e.connectionType === 0 ? "" : gAppSettingsM.snmpKey(String(entry.deviceUri || e.path), e.path)
        var type = Rules.deletionType(e.connectionType, key)
        if (e.connectionType === 0 && e.statusType !== cat_offline) {
            mask.close()
            var mb = page.window.messageBox2
            mb.titleType = ZMessageBox2.TitleType.TT_Tip
            mb.messageText = qsTr("Unplug USB cable before attempting to delete device.")
            mb.buttonTypes = [ZMessageBox2.ButtonType.BT_OK]
            mb.show("USBDevDeleteTip")
            return
        }
        var usbExist = 0
        if (e.connectionType === 0)
            for (var i = 0; i < printerModel.count; ++i) {
                var o = printerModel.get(i)
                if (o.connectionType === 0 && o.queueName.indexOf(DeviceInfo.currentPrinterModelName) >= 0) ++usbExist
            }
        mask.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        mask.loaderItem.msg1Text = qsTr("Removing...")
        mask.loaderItem.msg2Text = qsTr("Please wait")
        page.deleting = true
        pendingKey = key
        addDevice.removePrinter(e.queueName, DeviceInfo.currentPrinterModelName, type, usbExist)
    }
    function startCalibration() {
        aligType = ModelNames.kasoKind(DeviceInfo.currentPrinterModelName) === "KS61" ? 1 : 0
        var mask = page.window.maskRectId
        mask.loadingItem("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/CalibrationTipsPage.qml")
        var tips = mask.loaderItem
        tips.closing.connect(function () { mask.close() })
        tips.start.connect(function () {
            mask.close()
            VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgPrintAligPage", JSON.stringify({ aligType: page.aligType }))
            var target = page.aligType !== 0 ? page.window.transparentMaskId : mask
            target.loadingItem(page.aligType !== 0 ? "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAligmentPage.qml"
                                                   : "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAutoAligmentPage.qml")
            var next = target.loaderItem
            if (page.aligType !== 0) { next.aligType = page.aligType; next.initPage() }
            next.closing.connect(function () { target.close() })
            target.open()
        })
        mask.open()
    }

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            var data
            try { data = msgJsonContent ? JSON.parse(msgJsonContent) : {} } catch (e) { data = {} }
            if (msgID === "kMsgPrinterList") { if (Array.isArray(data)) page.onPrinterList(data) }
            else if (msgID === "kMsgPrinterInfo") page.onPrinterInfo(data)
            else if (msgID === "kMsgKasoCompleted") {
                if (data.errorCode !== StatusText.ZShellErrorCode.ERR_ACK && page.window) page.window.toast.show(qsTr("Failed to add printer to SDK."), false)
            } else if (msgID === "kMsgGetFWInfo") {
                if (data.errorCode === StatusText.ZShellErrorCode.ERR_ACK)
                    VeKitBridge.uploadDeviceSN(String(data.SerialNumber || ""), data.deviceModel ? String(data.deviceModel) : DeviceInfo.currentPrinterModelName)
            }
        }
    }
    Component.onCompleted: {
        VeKitBridge.updatePrinterList()
        var n = DeviceInfo.currentPrinterName
        if (n.indexOf("Zelmar R5") >= 0 || n.indexOf("Zelmar R6") >= 0) VeKitBridge.msgSlotHandler(n, "kMsgGetFWInfo", "")
    }

    ListView {
        id: list
        objectName: "printerList"
        x: 10; y: 10
        width: ZConfig.ui_windows_width * 0.262
        height: parent.height - 20
        spacing: 8
        clip: true
        model: printerModel
        delegate: ZDeviceItem {
            objectName: "device_" + index
            name: model.displayName
            printerIcon: model.printerIcon
            connectionIcon: model.connectionIcon
            mainStatusText: model.mainStatusText
            statusType: model.statusType
            checked: index === page.currentIndex
            color: checked ? "#1AFF8F6C" : "white"
            onClicked: {
                if (mouse.button === Qt.LeftButton) page.choose(index)
                else if (mouse.button === Qt.RightButton && index === page.currentIndex) menu.popup()
            }
        }
        Menu {
            id: menu
            objectName: "deleteMenu"
            MenuItem {
                objectName: "deleteItem"
                text: qsTr("Delete")
                contentItem: Text { text: parent.text; color: "#FFFF2F4F"; font.pixelSize: 14 }
                onTriggered: page.askDelete()
            }
        }
    }
    ZDeviceDetailItem {
        id: detail
        objectName: "detail"
        anchors.left: list.right; anchors.leftMargin: 14
        anchors.right: parent.right; anchors.rightMargin: 10
        y: 10
        height: 300
        messageBox: page.window ? page.window.messageBox2 : null
        onCalibrate: page.startCalibration()
        onConnectCompleted: VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgKasoCompleted", JSON.stringify({ connectionType: detail.connectionType }))
    }
    Row {
        id: tiles
        objectName: "tiles"
        anchors.left: detail.left
        anchors.right: detail.right
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        spacing: 12
        Repeater {
            model: tileModel
            delegate: ZPushButton {
                objectName: "tile_" + model.name
                width: Math.min(120, (tiles.width - tiles.spacing * (tileModel.count - 1)) / Math.max(1, tileModel.count))
                height: 44
                btnType: ZPushButton.BtnType.ListBtn
                text: model.text
                readonly property bool allowed: Rules.tileEnabled(model.name, detail.statusType, detail.calibration, StatusText.isScannerWork(detail.status))
                opacity: allowed ? 1 : 0.3
                onClicked: if (detail.calibration) page.tileClicked(model.name)
            }
        }
    }
}
