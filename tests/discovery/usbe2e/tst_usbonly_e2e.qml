import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// One step of test_usb_pages_e2e (PELK_USB_E2E): "add" waits for the page's own
// queue, "again" for the page to find the queue of the first step.
TestCase {
    name: "UsbOnlyE2E"
    when: windowShown
    readonly property string step: testHost.env("PELK_USB_E2E")

    function test_theUsbOnlyPage() {
        if (step === "") skip("run by test_usb_pages_e2e")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        var pc = Qt.createComponent("qrc:/qmlui/SearchAddPage/OnlyUSBDevicesPage.qml")
        verify(pc.status === Component.Ready, pc.errorString())
        // Set before the page is shown: it searches as it appears.
        var page = w.mainStackView.push(pc, { window: w, waitInterval: 50 }, StackView.Immediate)
        verify(page)
        var results = []
        page.addDeviceObject.printerAdded.connect(function (ok, text) { results.push([ok, text]) })
        tryVerify(function () { return w.maskRectId.visible }, 30000, "the one printer of the bus starts the wait")
        compare(page.device.serial, "SER1")
        if (step === "add") {
            tryVerify(function () { return results.length === 1 }, 60000)
            verify(results[0][0], results[0][1])
            compare(page.ticks, 5)
        } else {
            tryVerify(function () { return !w.maskRectId.visible }, 30000)
            compare(page.ticks, 1, "found at the first tick")
            wait(10 * page.waitInterval)
            compare(results.length, 0, "no second queue")
        }
        verify(!w.maskRectId.visible)
        w.destroy()
    }
}
