import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// Pictures of the USB pages in a real window, with the real AddDevice searching
// the fake USB bus (PELK_FAKE_USB). PELK_SHOT_SET names the bus: "one" printer,
// "two" printers or "none"; the pictures land in PELK_SHOT_DIR.
TestCase {
    name: "UsbScreens"
    when: windowShown
    readonly property string dir: testHost.env("PELK_SHOT_DIR")
    readonly property string set: testHost.env("PELK_SHOT_SET")
    property var w: null

    function init() {
        if (dir === "") skip("PELK_SHOT_DIR is not set")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        if (!w) return
        w.messageBox2.close(); w.maskRectId.close(); w.destroy(); w = null; wait(0)
    }
    function shoot(name) {
        waitForRendering(w.contentItem)
        wait(50)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + name) }))
        tryVerify(function () { return done }, 5000)
    }
    function push(url) {
        var pc = Qt.createComponent(url)
        verify(pc.status === Component.Ready, pc.errorString())
        var p = w.mainStackView.push(pc, { window: w, platform: { existSysPrinterList: function () { return false } } },
                                     StackView.Immediate)
        verify(p)
        return p
    }

    function test_theWifiFlowsSearch() {
        var page = push("qrc:/qmlui/SearchAddPage/SearchUSBDevicesView.qml")
        page.usbWaitInterval = 3600000
        if (set === "one") {
            tryVerify(function () { var i = w.maskRectId.loaderItem; return w.maskRectId.visible && i && i.startConnecting !== undefined }, 30000)
            compare(w.maskRectId.loaderItem.printerName, "Zelmar PZ3004DW")
            shoot("usb-found-card.png")
            return
        }
        tryVerify(function () { return w.messageBox2.messageText !== "" }, 30000)
        compare(w.messageBox2.messageText, testHost.translate("SearchUSBDevicesView", set === "two" ? "MULTIPLE_DEVICES" : "DEVICE_NOT_FOUND"))
        shoot(set === "two" ? "usb-multiple.png" : "usb-none.png")
    }

    function test_theUsbOnlyPage() {
        if (set !== "one") skip("taken with one printer")
        var page = push("qrc:/qmlui/SearchAddPage/OnlyUSBDevicesPage.qml")
        page.waitInterval = 3600000
        tryVerify(function () { var i = w.maskRectId.loaderItem; return w.maskRectId.visible && i && i.msg1Text !== undefined }, 30000)
        shoot("usb-only-configuring.png")
        w.maskRectId.close()
        shoot("usb-only.png")
    }

    function test_theResultAndTheAutoAddWindow() {
        if (set !== "one") skip("taken with one printer")
        var c = Qt.createComponent("qrc:/qmlui/SearchAddPage/USBDeviceAddResultPage.qml")
        verify(c.status === Component.Ready, c.errorString())
        var r = c.createObject(w.contentItem, { window: w, wifiSuccess: true, usbSuccess: true, printerName: "Zelmar_PZ3004DW-Network",
                                                modelName: "Zelmar PZ3004DW", ipAddress: "198.51.100.9", z: 1100 })
        r.anchors.fill = w.contentItem
        shoot("usb-result-added.png")
        r.wifiSuccess = false
        shoot("usb-result-wifi-failed.png")
        r.destroy()
        w.usbDevAutoAddDetWin.visible = true
        shoot("usb-autoadd.png")
        w.usbDevAutoAddDetWin.visible = false
    }
}
