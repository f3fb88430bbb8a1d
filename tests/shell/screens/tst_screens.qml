import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// Pictures of the list (the jammed printer in detail) and of the SNMP tab, drawn in a
// real window (run under Xvfb with PELK_SHOT_DIR set; the files are for the eye).
TestCase {
    name: "Screens"
    when: windowShown
    readonly property string dir: testHost.env("PELK_SHOT_DIR")

    function printer(name, uri, model, status, extra) {
        var p = { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: uri,
                  connectTo: uri.indexOf("socket://") === 0 ? uri.substring(9).split(":")[0] : "",
                  status: status, toner: 64, tonerSize: 1500, isConnected: status !== 241, serialNumber: "",
                  jsonProperty: { type: model.indexOf(" MZ") >= 0 ? "MFP" : "SFP" } }
        if (extra) for (var k in extra) p[k] = extra[k]
        return p
    }
    function grab(w, file) {
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 5000, file)
    }

    function test_pictures() {
        if (dir === "") skip("PELK_SHOT_DIR is not set")
        AppSettings.currentPrinterName = "Office-Jam"
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify([
            printer("Front-Desk", "socket://127.0.0.2:9100", "Zelmar MZ1004DN", 0),
            printer("Toner-Low", "socket://127.0.0.3:9100", "Zelmar Image PZ8804", 0x81, { toner: 9 }),
            printer("Office-Jam", "socket://127.0.0.4:9100", "Zelmar MZ1074DNW", 0xBA, { toner: 27 }),
            printer("Nobody-Home", "socket://127.0.0.9:9100", "Zelmar PZ3004DW", 241, { toner: -1 }),
            printer("Desk-USB", "usb://Zelmar/MZ3034DN?serial=ZL0001", "Zelmar MZ3034DN", 0)]))
        compare(DeviceInfo.currentPrinterName, "Office-Jam")
        grab(w, "list.png")
        mouseClick(findChild(w.allDevicesListPage, "viewDetail"))
        grab(w, "jam-detail.png")
        w.messageBox2.close()
        wait(0)
        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        waitForRendering(w.contentItem)
        mouseClick(findChild(w.settingPage, "tab_SNMP Settings"))
        grab(w, "snmp.png")
        var snmp = findChild(w.settingPage, "subPage").item
        snmp.version.currentIndex = 1
        snmp.security.currentIndex = 1
        snmp.user.inputText = "operator"
        grab(w, "snmp-v3.png")
        mouseClick(findChild(w.settingPage, "tab_About PELK"))
        grab(w, "about.png")
        w.destroy()
    }
}
