import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// The firmware pop-ups on the real bridge: the simulated device answers the reads and
// orders, the loopback cloud the check; pictures into PELK_SHOT_DIR.
TestCase {
    name: "UpdateReal"
    when: windowShown
    readonly property string dir: pelkTestEnv.PELK_SHOT_DIR || ""
    readonly property string queue: pelkTestEnv.PELK_TEST_QUEUE || ""

    function grab(w, file) {
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 5000, file)
    }
    function test_firmwareUpdate() {
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        var entry = function () {
            var m = w.allDevicesListPage.printerModel
            for (var i = 0; i < m.count; ++i) if (m.get(i).queueName === queue) return m.get(i)
            return null
        }
        tryVerify(function () { return entry() !== null }, 30000, "the queue from the private cupsd")
        DeviceInfo.currentPrinterModelName = "Zelmar MZ1004DN"
        DeviceInfo.currentPrinterName = queue
        var s = w.mainStackView.push(Qt.createComponent("qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.qml"), {}, StackView.Immediate)
        s.initPage()
        var info = s.subPage.item
        info.fwStateMs = 200; info.fwRebootMs = 1500; info.fwFinishMs = 600000
        tryVerify(function () { return findChild(info, "serialLabel").text !== "-" }, 30000, "the device's information")
        tryVerify(function () { return !w.maskRectId.visible }, 5000)
        grab(w, "real-deviceinfo.png")
        mouseClick(findChild(info, "inspectButton"))
        var check = w.maskRectId.loaderItem
        compare(check.state_, "tips")
        mouseClick(findChild(check, "startButton"))
        tryVerify(function () { return check.state_ !== "checking" }, 30000, "the cloud's answer")
        compare(check.state_, "new")
        grab(w, "real-check-new.png")
        mouseClick(findChild(check, "upgradeButton"))
        var up = w.maskRectId.loaderItem
        compare(up.objectName, "fwUpgrading")
        tryVerify(function () { return up.isUpgrading }, 30000, "the order is taken")
        grab(w, "real-fw-waiting.png")
        tryVerify(function () { return up.state_ === "success" || up.state_ === "failed" }, 60000, "the update's end")
        compare(up.state_, "success")
        grab(w, "real-fw-success.png")
        mouseClick(findChild(up, "confirmButton"))
        compare(findChild(info, "firmwareLabel").text.indexOf(up.newVersion) > 0, true)
        grab(w, "real-deviceinfo-after.png")
        w.destroy()
    }
}
