import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlcommon"
import "qrc:/qmlui/ScanPage"

// The scan page against the bridge double: what it sends, and what it does with
// the scan messages, with real clicks on its buttons.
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
    name: "ScanPage"
    when: windowShown

    property var page: null
    readonly property string folder: testHost.homePath + "/scans"

    function makePage(model, hasADF, hasDADF) {
        DeviceInfo.printerListJson = [{ name: "Q1", makeAndModel: model, deviceUri: "usb://x", status: 0,
                                        jsonProperty: { hasADF: hasADF, hasDADF: hasDADF } }]
        DeviceInfo.currentPrinterModelName = model
        DeviceInfo.currentPrinterName = "Q1"
        AppSettings.scanImageSavePath = "file://" + folder
        page = createTemporaryObject(pageComp, fakeWindow)
        page.initPage()
        testBridge.clear()
        return page
    }
    function child(name, root) { return findChild(root || page, name) }
    function lastRequest() {
        var sent = testBridge.sentOf("kMsgScanImage")
        verify(sent.length > 0, "no scan request")
        var m = sent[sent.length - 1]
        compare(m.deviceID, "Q1")
        return JSON.parse(m.json)
    }
    function startByClick() { mouseClick(child("startScanButton")) }
    function emitMsg(id, obj) { testBridge.emitMessage("Q1", id, obj === undefined ? "" : JSON.stringify(obj)) }
    // the box goes at the next turn of the event loop
    function closeBox() {
        mb.close()
        tryVerify(function () { return findChild(scene, "ZMessageBox2Overlay") === null })
    }
    function cleanup() { closeBox() }

    function test_requests_data() {
        return [
            { tag: "no feeder: flatbed always, source row hidden", model: "Zelmar M100", adf: false, dadf: false,
              set: {}, req: { source: "Flatbed", resolution: "300", scan_size: "A4", color_mode: "Color", OrgDuplexDoc: "LongEdge" } },
            { tag: "R72 flatbed 1200x1200 sends 2400", model: "Zelmar MZ4434DNF", adf: true, dadf: true,
              set: { resolutionCombo: 5 }, req: { source: "Flatbed", resolution: "2400" } },
            { tag: "two-sided short edge, grey, letter", model: "Zelmar MZ4434DNF", adf: true, dadf: true,
              set: { sourceCombo: 2, duplexCombo: 1, colourCombo: 0, sizeCombo: 2 },
              req: { source: "DADF", resolution: "300", OrgDuplexDoc: "ShortEdge", color_mode: "Grayscale", scan_size: "Letter" } },
            { tag: "inkjet: first resolution, colour of two", model: "Zelmar KC61W", adf: false, dadf: false,
              set: { colourCombo: 1 }, req: { resolution: "300", color_mode: "BlackWhite" } },
        ]
    }
    function test_requests(d) {
        makePage(d.model, d.adf, d.dadf)
        compare(child("sourceRow").visible, d.adf)
        for (var k in d.set) child(k).currentIndex = d.set[k]
        startByClick()
        var r = lastRequest()
        for (var f in d.req) compare(r[f], d.req[f], f)
        compare(r.contrast, 50)
        compare(r.brightness, 50)
        compare(r.saveToFolder, folder)
        compare(r.resumeJob, false)
        var inkjet = d.model.indexOf("KC61") >= 0
        compare(child("inkjetProgressBox").visible, inkjet)
        compare(child("laserProgressBox").visible, !inkjet)
        compare(child("laserProgressBox").progress, 0)
    }

    function test_listsReset() {
        makePage("Zelmar MZ4434DNF", true, true)
        var res = child("resolutionCombo"), src = child("sourceCombo"), size = child("sizeCombo")
        compare(res.count, 6)
        compare(size.count, 7)
        res.currentIndex = 5
        size.currentIndex = 6
        src.currentIndex = 1                     // feeder: fewer entries, back to the defaults
        compare(res.count, 4)
        compare(res.currentText, "300\u00d7300")
        compare(size.count, 5)
        compare(size.currentText, "A4")
        compare(child("duplexRow").visible, false)
        res.currentIndex = 3
        src.currentIndex = 2                     // the same entries: the choice stays
        compare(res.currentText, "600\u00d7600")
        compare(child("duplexRow").visible, true)
        // its source text ends in a zero-width non-joiner; the catalogue words it
        compare(child("duplexRow").label, testHost.translate("ScanPage", "OriginalDuplexDocument\u200c"))
        compare(child("duplexRow").label, "Original Duplex Document")
        compare(child("duplexCombo").currentText, "LongEdge")
    }

    function test_folderChosenAndVerifyFailure() {
        makePage("Zelmar M100", false, false)
        compare(child("pathText").text, folder)
        page.folderChosen("file://" + testHost.homePath + "/a%2520b")   // decoded once
        compare(child("pathText").text, testHost.homePath + "/a%20b")
        compare(AppSettings.scanImageSavePath, "file://" + testHost.homePath + "/a%2520b")
        mouseClick(child("pathButton"))
        verify(page.folderDialog.visible)
        page.folderDialog.close()
        page.folderChosen("file:///proc/version/sub")                    // not a folder that can be made
        startByClick()
        compare(testBridge.countOf("kMsgScanImage"), 0)
        verify(mb.msgBox !== null)
        compare(findChild(mb.msgBox, "message").text, "Error verifying folder!")
        compare(child("laserProgressBox").visible, false)
    }

    function test_progressAndCancel() {
        makePage("Zelmar M100", false, false)
        startByClick()
        emitMsg("kMsgScanProgress", { scanProgress: 40 })
        compare(child("laserProgressBox").progress, 40)
        mouseClick(findChild(child("laserProgressBox"), "button_16"))
        var c = testBridge.sentOf("kMsgScanCancel")
        compare(c.length, 1)
        compare(c[0].json, "")
        compare(page.bScanCancel, true)
        emitMsg("kMsgScanProgress", { scanProgress: 60 })
        compare(child("laserProgressBox").progress, 40)
        emitMsg("kMsgScanJobEnd", { errorCode: 101, scanFileName: "", scanFilePath: "", scanFileUrl: "", resolution: 300 })
        compare(child("laserProgressBox").visible, false)
        compare(mb.titleType, ZMessageBox2.TitleType.TT_Tip)
        compare(findChild(mb.msgBox, "message").text, StatusText.getScannerErrorString(101, "Zelmar M100"))
        closeBox()
        startByClick()                           // a new scan clears the cancel
        compare(page.bScanCancel, false)
        emitMsg("kMsgScanProgress", { scanProgress: 10 })
        compare(child("laserProgressBox").progress, 10)
    }

    function test_ends_data() {
        var f = { scanFileName: "p1.jpg", scanFilePath: "/tmp/p1.jpg", scanFileUrl: "file:///tmp/p1.jpg", resolution: 600 }
        var none = { scanFileName: "", scanFilePath: "", scanFileUrl: "", resolution: 300 }
        function m(code, o) { var r = JSON.parse(JSON.stringify(o)); r.errorCode = code; return r }
        return [
            { tag: "page with a file", id: "kMsgScanPageEnd", msg: m(0, f), added: 1, box: "" },
            { tag: "USB reset end is only logged", id: "kMsgScanPageEnd", msg: m(107, none), added: 0, box: "" },
            { tag: "busy: error title", id: "kMsgScanPageEnd", msg: m(104, none), added: 0, box: "error", code: 104 },
            { tag: "flatbed page being saved", id: "kMsgScanPageEnd", msg: m(0, none), added: 0, box: "saving" },
            { tag: "job end without file: nothing", id: "kMsgScanJobEnd", msg: m(0, none), added: 0, box: "" },
            { tag: "job end with file", id: "kMsgScanJobEnd", msg: m(0, f), added: 1, box: "" },
            { tag: "empty feeder", id: "kMsgScanJobEnd", msg: m(106, none), added: 0, box: "error", code: 106 },
        ]
    }
    function test_ends(d) {
        makePage("Zelmar M100", false, false)
        startByClick()
        emitMsg(d.id, d.msg)
        var rp = child("resultPage")
        compare(rp.scannedImageList.count, d.added)
        compare(rp.visible, d.added > 0)
        if (d.added) {
            var e = rp.scannedImageList.get(0)
            compare(e.name, "p1.jpg"); compare(e.imagePath, "/tmp/p1.jpg"); compare(e.imageFile, "file:///tmp/p1.jpg")
            compare(e.checked, false); compare(e.resolution, 600)
            compare(rp.curFilePath, folder)
            verify(rp.infoBar.visible)
        }
        compare(mb.msgBox !== null, d.box !== "")
        if (d.box === "error") {
            compare(mb.titleType, ZMessageBox2.TitleType.TT_Error)
            compare(findChild(mb.msgBox, "message").text, StatusText.getScannerErrorString(d.code, "Zelmar M100"))
            compare(child("laserProgressBox").visible, false)
        }
        if (d.box === "saving") {
            compare(findChild(mb.msgBox, "message").text, "Saving in progress, Please wait...")
            emitMsg("kMsgScanJobEnd", { errorCode: 0, scanFileName: "", scanFilePath: "", scanFileUrl: "", resolution: 300 })
            compare(mb.msgBox, null)
        }
    }

    function test_usbReset_data() {
        return [
            { tag: "resumes on 0xE2 after nine others", others: 9, resumed: true },
            { tag: "gives up after ten reports", others: 10, resumed: false },
        ]
    }
    function test_usbReset(d) {
        makePage("Zelmar M100", false, false)
        emitMsg("kMsgPrinterInfo", { name: "Q1", status: 0xE2 })        // no reset yet: nothing
        compare(testBridge.countOf("kMsgScanImage"), 0)
        emitMsg("kMsgScanUSBReset")
        compare(page.bScanUSBReset, true)
        emitMsg("kMsgPrinterInfo", { name: "Other", status: 0xE2 })     // another printer: not counted
        for (var i = 0; i < d.others; ++i) emitMsg("kMsgPrinterInfo", { name: "Q1", status: 0x80 })
        emitMsg("kMsgPrinterInfo", { name: "Q1", status: 0xE2 })
        compare(testBridge.countOf("kMsgScanImage"), d.resumed ? 1 : 0)
        if (d.resumed) compare(lastRequest().resumeJob, true)
        compare(page.bScanUSBReset, false)
        compare(page.scanUSBResetStatusAcqCount, 0)
    }

    function test_resultsShownAndDeletedByBridge() {
        makePage("Zelmar M100", false, false)
        var rp = child("resultPage")
        mouseClick(child("viewResultsButton"))
        verify(rp.visible)
        mouseClick(findChild(rp, "resultBackButton"))
        verify(!rp.visible)
        emitMsg("kMsgScanPageEnd", { errorCode: 0, scanFileName: "a.jpg", scanFilePath: "/tmp/a.jpg", scanFileUrl: "file:///tmp/a.jpg", resolution: 300 })
        emitMsg("kMsgScanPageEnd", { errorCode: 0, scanFileName: "b.jpg", scanFilePath: "/tmp/b.jpg", scanFileUrl: "file:///tmp/b.jpg", resolution: 300 })
        emitMsg("kMsgScanResultDeleted", { fileName: "a.jpg", filePath: "/tmp/a.jpg" })
        compare(rp.scannedImageList.count, 1)
        compare(rp.scannedImageList.get(0).name, "b.jpg")
        var back = 0
        page.backMain.connect(function () { back += 1 })
        rp.visible = false
        mouseClick(child("backButton"))
        compare(back, 1)
    }
}
}
