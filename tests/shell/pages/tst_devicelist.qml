import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The device list page inside the main window, fed by the bridge double.
TestCase {
    name: "DeviceList"
    when: windowShown
    property var w: null
    property var page: null

    function printer(name, uri, status, extra) {
        var p = { name: name, queueName: name, displayName: name, makeAndModel: "Zelmar MZ1004DN", deviceUri: uri,
                  connectTo: uri.indexOf("socket://") === 0 ? "127.0.0.2" : "", status: status,
                  toner: 50, tonerSize: 1500, toner_c: -1, toner_k: -1, toner_m: -1, toner_y: -1, calibration: true,
                  isConnected: true, serialNumber: "", jsonProperty: { type: "MFP" } }
        if (extra) for (var k in extra) p[k] = extra[k]
        return p
    }
    function sendList(list) { testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify(list)) }
    function makeWindow() {
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        page = w.allDevicesListPage
        waitForRendering(w.contentItem)
    }
    function init() {
        AppSettings.currentPrinterName = ""
        DeviceInfo.printerListJson = []
        DeviceInfo.currentPrinterName = ""
        testBridge.clear()
        testHost.clearAddDeviceCalls()
        testHost.clearOpenedUrls()
        makeWindow()
    }
    function cleanup() { w.messageBox2.close(); w.destroy(); w = null; page = null; wait(0) }
    function item(i) {
        var list = findChild(page, "printerList")
        // a delegate of the list before is still about until it goes
        tryVerify(function () { var d = list.itemAtIndex(i); return d !== null && d.objectName === "device_" + i })
        return list.itemAtIndex(i)
    }
    function deleteCurrentByMenu() {
        var it = item(page.currentIndex)
        mouseClick(it, 20, 20, Qt.RightButton)
        var menu = findChild(page, "deleteMenu")
        tryCompare(menu, "opened", true)
        mouseClick(findChild(menu.contentItem, "deleteItem") || menu.itemAt(0))
        tryVerify(function () { return w.maskRectId.visible && w.maskRectId.loaderItem !== null })
        compare(w.maskRectId.loaderItem.message, "Are you sure you want to delete this device?")
        mouseClick(findChild(w.maskRectId.loaderItem, "confirmButton"))
    }

    function test_theFirstListArrivesAndChoosesTheCurrentPrinter() {
        compare(page.printerModel.count, 1, "a placeholder before the first list")
        compare(page.printerModel.get(0).name, "Zelmar Printer 1")
        verify(testBridge.updatePrinterListCalls >= 1, "the page asks for a list")
        sendList([printer("Office", "socket://127.0.0.2:9100", 0), printer("Desk", "usb://Zelmar/X?serial=1", 0)])
        compare(page.printerModel.count, 2)
        compare(DeviceInfo.currentPrinterName, "Office")
        compare(DeviceInfo.currentPrinterModelName, "Zelmar MZ1004DN")
        var sent = testBridge.sentOf("kMsgSetCurrentPrinter")
        compare(sent[sent.length - 1].deviceID, "Office")
        mouseClick(item(1))
        compare(DeviceInfo.currentPrinterName, "Desk")
        compare(testBridge.sentOf("kMsgSetCurrentPrinter").pop().deviceID, "Desk")
        verify(item(1).checked)
        verify(Qt.colorEqual(item(1).color, "#1AFF8F6C"))
        tryVerify(function () { return AppSettings.currentPrinterName === "Desk" })
    }

    function test_aStoredNameOfFourCharactersIsIgnored() {
        AppSettings.currentPrinterName = "Desk"
        sendList([printer("Office", "socket://127.0.0.2:9100", 0), printer("Desk", "usb://Zelmar/X?serial=1", 0)])
        compare(DeviceInfo.currentPrinterName, "Office")
        AppSettings.currentPrinterName = "Desk-2"
        sendList([printer("Office", "socket://127.0.0.2:9100", 0), printer("Desk-2", "usb://Zelmar/X?serial=1", 0)])
        compare(DeviceInfo.currentPrinterName, "Desk-2")
    }

    function test_anEmptyListAndAnUnknownInfoChangeNothing() {
        sendList([printer("Office", "socket://127.0.0.2:9100", 0)])
        testBridge.emitMessage("Nobody", "kMsgPrinterInfo", JSON.stringify({ name: "Nobody", status: 0xBA }))
        compare(page.printerModel.get(0).status, 0)
        sendList([])
        compare(page.printerModel.count, 0)
        compare(DeviceInfo.currentPrinterName, "Office")
    }

    function test_twoQueuesWithOneDescriptionStayApart() {
        sendList([printer("q1", "socket://127.0.0.2:9100", 0, { displayName: "Office" }),
                  printer("q2", "socket://127.0.0.3:9100", 0, { displayName: "Office" })])
        testBridge.emitMessage("q2", "kMsgPrinterInfo", JSON.stringify({ name: "q2", status: 0xBA, toner: 20 }))
        compare(page.printerModel.get(0).status, 0)
        compare(page.printerModel.get(1).status, 0xBA)
        compare(page.printerModel.get(1).tonerLevel, 20)
        compare(DeviceInfo.printerListJson[1].status, 0xBA)
    }

    function test_anInkjetObjectGetsEveryRoleDefault() {
        var ink = { name: "Ink", queueName: "Ink", displayName: "Ink", makeAndModel: "Zelmar KC61W",
                    deviceUri: "socket://127.0.0.4:9100", connectTo: "127.0.0.4", status: 0x1000, jsonProperty: { type: "MFP_Inkjet" } }
        sendList([ink])
        var e = page.printerModel.get(0)
        compare(e.toner_c, -1)
        compare(e.tonerLevel, -1)
        compare(e.calibration, true)
        compare(e.isConnected, false)
        compare(page.tileModel.count, 4)
        compare(findChild(page, "tile_Copy").allowed, true, "tiles follow the status, not a missing role")
        delete ink.status
        sendList([ink])
        compare(page.printerModel.get(0).status, 241)
        compare(page.printerModel.get(0).statusType, StatusText.StatusCategorization.Status_Offline)
    }

    function test_anOnlineUsbPrinterIsNotDeleted() {
        sendList([printer("Desk", "usb://Zelmar/X?serial=1", 0)])
        deleteCurrentByMenu()
        verify(!w.maskRectId.visible)
        verify(w.messageBox2.msgBox !== null)
        compare(w.messageBox2.messageText, "Unplug USB cable before attempting to delete device.")
        compare(testHost.addDeviceCalls().length, 0)
    }

    function test_deletionTypesAndTheSnmpRecord_data() {
        return [{ tag: "IPv4", uri: "socket://127.0.0.2:9100", to: "127.0.0.2", type: 1, key: "127.0.0.2" },
                { tag: "IPv6", uri: "socket://[FE80::1%25lo]:9100", to: "fe80::1%lo", type: 2, key: "fe80::1%lo" },
                { tag: "host name", uri: "socket://localhost:9100", to: "127.0.0.1", type: 1, key: "127.0.0.1" },
                { tag: "offline USB", uri: "usb://Zelmar/X?serial=1", to: "", type: 0, key: "", status: 241,
                  name: "Zelmar MZ1004DN-USB", usbExist: 1 }]
    }
    function test_deletionTypesAndTheSnmpRecord(d) {
        if (d.key !== "") gAppSettingsM.updateSnmpConfigForPrinter(d.key, 0, "c", 0, "", "", "")
        var name = d.name || "P"
        sendList([printer(name, d.uri, d.status === undefined ? 0 : d.status, { connectTo: d.to })])
        deleteCurrentByMenu()
        compare(w.maskRectId.loaderItem.msg1Text, "Removing...")
        var calls = testHost.addDeviceCalls()
        compare(calls.length, 1)
        compare(calls[0][1], name)
        compare(calls[0][3], d.type)
        compare(calls[0][4], d.usbExist || 0, "usbExist counts the USB queues of the model, only for a USB one")
        findChild(page, "addDevice").printerDeleted(true, "")
        if (d.key !== "") compare(gAppSettingsM.snmpConfiguredPrinters().indexOf(d.key), -1, "its SNMP record is forgotten")
        sendList([])
        verify(!w.maskRectId.visible, "the next list closes the overlay")
    }

    function test_aFailedDeletionSaysSo() {
        sendList([printer("P", "socket://127.0.0.2:9100", 0)])
        deleteCurrentByMenu()
        findChild(page, "addDevice").printerDeleted(false, "lpadmin failed")
        verify(!w.maskRectId.visible)
        compare(w.messageBox2.messageText, "Printer deleted error!")
        verify(!page.deleting)
    }

    function test_detailBannersTonerAndHelp() {
        sendList([printer("Office", "socket://127.0.0.2:9100", 0x81, { toner: -1 })])
        var detail = findChild(page, "detail")
        compare(detail.severity, "warning", "a Ready 0x81 is warning-coloured")
        verify(findChild(detail, "statusBanner").visible)
        compare(findChild(detail, "tonerLevel").text, "- -")
        verify(!findChild(detail, "tonerTips").enabled)
        testBridge.emitMessage("Office", "kMsgPrinterInfo", JSON.stringify({ name: "Office", status: 241 }))
        var view = findChild(detail, "viewDetail")
        verify(view.visible)
        mouseClick(view)
        verify(w.messageBox2.msgBox)
        compare(w.messageBox2.titleText, "WiFi Printer Offline Help")
        compare(w.messageBox2.wWidth, 720)
        testBridge.emitMessage("Office", "kMsgPrinterInfo", JSON.stringify({ name: "Office", status: 0 }))
        verify(w.messageBox2.msgBox === null, "the box closes with its banner")
        wait(0)
        mouseClick(findChild(detail, "buyButton"))
        compare(testHost.openedUrls.length, 1)
        verify(testHost.openedUrls[0].indexOf("r72-cartridge-") > 0)
    }

    function test_tilesFollowTheStatus() {
        sendList([printer("Office", "socket://127.0.0.2:9100", 241)])
        compare(page.tileModel.count, 4)
        mouseClick(findChild(page, "tile_Setting"))
        compare(w.messageBox2.messageText, "This operation isn't allowed in current. Please check the device status, then retry!")
        w.messageBox2.close()
        wait(0)
        testBridge.emitMessage("Office", "kMsgPrinterInfo", JSON.stringify({ name: "Office", status: 0xC3 }))
        compare(findChild(page, "tile_Scan").allowed, false)
        compare(findChild(page, "tile_Setting").allowed, true)
        mouseClick(findChild(page, "tile_Setting"))
        compare(w.mainStackView.depth, 2, "the settings page is pushed")
        mouseClick(findChild(w.mainStackView.currentItem, "backButton"))
        compare(w.mainStackView.depth, 1)
        testBridge.emitMessage("Office", "kMsgPrinterInfo", JSON.stringify({ name: "Office", status: 0x01 }))
        compare(findChild(page, "tile_Setting").opacity, 0.3, "dimmed while busy")
        mouseClick(findChild(page, "tile_Setting"))
        compare(w.mainStackView.depth, 2, "but the click rule lets it open")
        mouseClick(findChild(w.mainStackView.currentItem, "backButton"))
        sendList([printer("Sfp", "socket://127.0.0.2:9100", 0, { jsonProperty: { type: "SFP" } })])
        compare(page.tileModel.count, 1)
        compare(page.tileModel.get(0).name, "Setting")
    }

    function test_replies() {
        sendList([printer("Office", "socket://127.0.0.2:9100", 0)])
        var before = w.toast.children.length
        testBridge.emitMessage("Office", "kMsgKasoCompleted", JSON.stringify({ errorCode: 1 }))
        compare(w.toast.children.length, before + 1)
        testBridge.emitMessage("Office", "kMsgGetFWInfo", JSON.stringify({ errorCode: 0, SerialNumber: "SN9", deviceModel: "" }))
        var up = testBridge.calls().filter(function (c) { return c.call === "uploadDeviceSN" })
        compare(up.length, 1)
        compare(up[0].args, ["SN9", "Zelmar MZ1004DN"])
    }

    function test_anR5AsksForItsFirmwareInfo() {
        w.destroy(); wait(0)
        DeviceInfo.currentPrinterName = "Zelmar R5-Network"
        testBridge.clear()
        makeWindow()
        compare(testBridge.countOf("kMsgGetFWInfo"), 1)
    }

    function test_calibration_data() {
        return [{ tag: "KC61 over USB", model: "Zelmar KC61W", uri: "usb://Zelmar/KC61W?serial=2", alig: 0, page: "KasoAutoAligmentPage" },
                { tag: "KS61 over the network", model: "Zelmar KS61W", uri: "socket://127.0.0.5:9100", alig: 1, page: "KasoAligmentPage" }]
    }
    function test_calibration(d) {
        var type = d.model.indexOf("KS") >= 0 ? "SFP_Inkjet" : "MFP_Inkjet"
        sendList([printer("Ink", d.uri, 0x1000, { makeAndModel: d.model, calibration: false, jsonProperty: { type: type },
                                                   toner_c: 5, toner_k: 0, toner_m: 5, toner_y: 5 })])
        var detail = findChild(page, "detail")
        verify(findChild(detail, "calibrationBanner").visible)
        compare(findChild(detail, "inkText").text, "blackInkEmpty")
        compare(testBridge.countOf("kMsgKasoCompleted"), d.uri.indexOf("usb") === 0 ? 1 : 0)
        compare(findChild(page, "tile_Setting").allowed, false, "every tile is off until calibrated")
        mouseClick(findChild(detail, "toCalibration"))
        var tips = w.maskRectId.loaderItem
        verify(tips)
        mouseClick(findChild(tips, "startButton"))
        compare(JSON.parse(testBridge.sentOf("kMsgPrintAligPage")[0].json).aligType, d.alig)
        var target = d.alig !== 0 ? w.transparentMaskId : w.maskRectId
        verify(target.visible)
        verify(target.loaderId.source.toString().indexOf(d.page) > 0)
        mouseClick(findChild(target.loaderItem, "closeButton"))
        verify(!target.visible)
    }
}
