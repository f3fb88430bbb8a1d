import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// Run by test_shell_delete against a private cupsd with the real AddDevice: deleting the
// network queue forgets its SNMP settings; the online USB queue gets the unplug tip.
TestCase {
    name: "DeleteE2E"
    when: windowShown

    function printer(name, uri, to) {
        return { name: name, queueName: name, displayName: name, makeAndModel: "Zelmar MZ1004DN", deviceUri: uri,
                 connectTo: to, status: 0, toner: 50, tonerSize: 1500, isConnected: true, jsonProperty: { type: "MFP" } }
    }
    function deleteByMenu(w, page, index) {
        var list = findChild(page, "printerList")
        tryVerify(function () { var d = list.itemAtIndex(index); return d !== null && d.objectName === "device_" + index })
        mouseClick(list.itemAtIndex(index))
        mouseClick(list.itemAtIndex(index), 20, 20, Qt.RightButton)
        var menu = findChild(page, "deleteMenu")
        tryCompare(menu, "opened", true)
        mouseClick(menu.itemAt(0))
        tryVerify(function () { return w.maskRectId.visible && w.maskRectId.loaderItem !== null })
        mouseClick(findChild(w.maskRectId.loaderItem, "confirmButton"))
    }

    function test_deleteANetworkAndAnOnlineUsbPrinter() {
        gAppSettingsM.updateSnmpConfigForPrinter("127.0.0.2", 1, "", 3, "admin", "authpass123", "privpass123")
        verify(testHost.storedKeys().join(" ").indexOf("127.0.0.2") >= 0, testHost.storedKeys().join(" "))
        var w = Qt.createComponent("qrc:/qmlui/MainWindow.qml").createObject(null)
        verify(w)
        var page = w.allDevicesListPage
        var list = [printer("NetQ", "socket://127.0.0.2:9100", "127.0.0.2"), printer("UsbQ", "usb://Zelmar/MZ1004DN?serial=E2E1", "")]
        testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify(list))
        var addDevice = findChild(page, "addDevice")
        var results = []
        addDevice.printerDeleted.connect(function (ok, msg) { results.push(ok) })
        deleteByMenu(w, page, 0)
        tryCompare(results, "length", 1, 30000)
        compare(results[0], true, "lpadmin -x succeeded")
        compare(gAppSettingsM.snmpConfiguredPrinters().indexOf("127.0.0.2"), -1)
        compare(testHost.storedKeys().join(" ").indexOf("127.0.0.2"), -1, "its group is gone from the settings file")
        testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify([list[1]]))
        deleteByMenu(w, page, 0)
        compare(w.messageBox2.messageText, "Unplug USB cable before attempting to delete device.")
        wait(200)
        compare(results.length, 1, "no removal was started")
        w.destroy()
    }
}
