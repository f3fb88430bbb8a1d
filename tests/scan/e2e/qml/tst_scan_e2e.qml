import QtQuick 2.15
import QtTest 1.15
import com.VeKitBridge 1.0
import "qrc:/qmlcontrols"
import "qrc:/qmlcommon"
import "qrc:/qmlui/ScanPage"

// Three two-sided sheets through the scan page with the program's bridge, then
// pictures of the three views.
Item {
    id: scene
    width: 800; height: 440
    Item {
        id: fakeWindow
        anchors.fill: parent
        property alias messageBox2: mb
        property alias toast: toastMgr
        property alias maskRectId: mask
        ZMessageBox2 { id: mb; anchors.fill: parent }
        ZToastManager { id: toastMgr; anchors.bottom: parent.bottom }
        ZMaskRect { id: mask; anchors.fill: parent; visible: false }
    }
    Component { id: pageComp; ScanPage { width: 800; height: 440; window: fakeWindow } }

    TestCase {
        id: tc
        name: "ScanOnScreen"
        when: windowShown
        property var messages: []
        property string shots: ""

        Connections {
            target: VeKitBridge
            function onSendMsgSignal(deviceID, msgID, json) { tc.messages.push(msgID); tc.messagesChanged() }
        }
        function shoot(item, name) {
            var done = false
            item.grabToImage(function (r) { verify(r.saveToFile(shots + "/" + name)); done = true })
            tryVerify(function () { return done }, 10000)
        }

        function test_threeDuplexSheets() {
            shots = pelkTestEnv.PELK_SHOT_DIR
            var model = "Zelmar MZ4434DNF"
            var prop = {}
            try { prop = JSON.parse(VeKitBridge.printerJsonProperty(model)).jsonProperty || {} } catch (e) {}
            prop.hasADF = true
            prop.hasDADF = true
            DeviceInfo.printerListJson = [{ name: "ScanQ", makeAndModel: model, deviceUri: "socket://x", status: 0, jsonProperty: prop }]
            DeviceInfo.currentPrinterModelName = model
            DeviceInfo.currentPrinterName = "ScanQ"
            AppSettings.scanImageSavePath = "file://" + pelkTestEnv.PELK_SCAN_FOLDER
            VeKitBridge.updatePrinterList()
            var page = createTemporaryObject(pageComp, fakeWindow)
            page.initPage()
            findChild(page, "sourceCombo").currentIndex = 2
            findChild(page, "colourCombo").currentIndex = 1
            findChild(page, "resolutionCombo").currentIndex = 1
            wait(50)
            shoot(page, "scan_page_" + pelkTestEnv.PELK_TEST_LANGUAGE + ".png")
            mouseClick(findChild(page, "startScanButton"))
            var rp = findChild(page, "resultPage")
            tryVerify(function () { return messages.indexOf("kMsgScanJobEnd") >= 0 }, 180000)
            compare(rp.scannedImageList.count, 6)
            verify(!findChild(page, "laserProgressBox").visible)
            verify(rp.visible)
            rp.setCurrent(1)
            wait(300)
            shoot(page, "scan_result_page_" + pelkTestEnv.PELK_TEST_LANGUAGE + ".png")
            // the folder and the current page go to the desktop's own programs
            mouseClick(findChild(rp, "viewResultsButton"))
            mouseClick(findChild(rp, "magnifier"))
            rp.editAt(2)
            var w = rp.scanImageEditWindow
            tryVerify(function () { return w.visible })
            wait(300)
            shoot(w.contentItem, "scan_edit_window_" + pelkTestEnv.PELK_TEST_LANGUAGE + ".png")
            w.close()
        }
    }
}
