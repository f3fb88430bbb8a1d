import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The copy and ID-card copy pages on the main window's stack, fed by the bridge double.
TestCase {
    name: "CopyPages"
    when: windowShown
    property var w: null
    property var page: null

    function printer(name, prop) {
        return { name: name, queueName: name, displayName: name, makeAndModel: "Zelmar MZ4434DNF", deviceUri: "socket://127.0.0.2:9100",
                 connectTo: "127.0.0.2", status: 0, isConnected: true, serialNumber: "", jsonProperty: prop }
    }
    function init() {
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        DeviceInfo.printerListJson = [printer("D", { type: "MFP", hasDuplex: true, hasDADF: true }),
                                      printer("S", { type: "MFP" })]
        DeviceInfo.currentPrinterModelName = "Zelmar MZ4434DNF"
        DeviceInfo.currentPrinterName = "D"
        waitForRendering(w.contentItem)
    }
    function cleanup() { w.messageBox2.close(); w.destroy(); w = null; page = null; wait(0) }
    function push(url) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        page = w.mainStackView.push(c, {}, StackView.Immediate)
        page.initPage()
        waitForRendering(page)
        return page
    }
    // A control inside the settings list: scrolled into view, then clicked.
    function clickIn(name) {
        var item = findChild(page, name)
        var flick = findChild(page, "settingsFlick")
        var p = item.mapToItem(flick.contentItem, 0, 0)
        flick.contentY = Math.max(0, Math.min(p.y - 10, flick.contentHeight - flick.height))
        waitForRendering(page)
        mouseClick(item)
    }
    function choose(box, index) { box.currentIndex = index; box.activated(index) }
    function lastJson(msgID) { var s = testBridge.sentOf(msgID); return JSON.parse(s[s.length - 1].json) }
    function values(list) { return list.map(function (e) { return e.value }) }

    function test_initialStateAndHeights() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        compare(page.settingsHeight, 650)
        verify(findChild(page, "sidesRow").visible)
        compare([page.copies.value, page.density.currentIndex, page.scaleBox.value, page.outSize.currentIndex], [1, 1, 100, 1])
        compare(page.docSizeValue, 0)
        compare(page.outSizeValue, 1)
        w.mainStackView.pop(StackView.Immediate)
        DeviceInfo.currentPrinterName = "S"
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        compare(page.settingsHeight, 550)
        verify(!findChild(page, "sidesRow").visible)
        verify(!page.outDuplex.enabled, "no duplex unit keeps the row off")
        compare(page.outDuplex.currentIndex, 0)
    }

    function test_fourInOneRequest() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        page.scaleBox.value = 150
        choose(page.outDuplex, 1)
        clickIn("doubleSided")
        clickIn("nup2")
        verify(!page.scaleBox.enabled)
        verify(!page.outDuplex.enabled)
        compare(page.outDuplex.currentIndex, 0)
        compare(page.docFlip.currentIndex, 0)
        verify(!page.doubleSided)
        compare(values(page.docSize.model), [0, 3])
        choose(page.docSize, 1)
        mouseClick(page.startButton)
        var j = lastJson("kMsgStartCopy")
        compare([j.nUp, j.scale, j.duplexCopy, j.originDuplexCopy, j.orgSize], [2, 100, 0, 0, 3], "Letter is 3, not its row")
        compare(Object.keys(j).sort(), ["copyNum", "density", "dpi", "duplexCopy", "mediaType", "nUp", "orgSize", "originDuplexCopy",
                                        "paperSize", "scale", "scanMode"])
        clickIn("nup0")
        verify(page.scaleBox.enabled)
        compare(values(page.docSize.model), [0, 1, 2, 3, 4], "1-in-1 rebuilds both lists")
        compare(values(page.outSize.model).length, 8)
    }

    function test_outputDuplexShortensTheLists() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        choose(page.paperType, 2)
        choose(page.outSize, 7)
        choose(page.outDuplex, 1)
        compare(values(page.outSize.model), [0, 1])
        compare(values(page.paperType.model), [0, 1], "no Thick while two-sided")
        compare(page.paperTypeValue, 0, "Thick fell to Plain")
        compare(page.outSizeValue, 1, "16K fell to A4")
        choose(page.outDuplex, 0)
        compare(values(page.paperType.model), [0, 1, 2])
    }

    function test_documentSidesAndFlip() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        clickIn("doubleSided")
        compare(page.docFlip.currentIndex, 1)
        verify(page.docFlip.enabled)
        verify(!page.scaleBox.enabled)
        choose(page.docFlip, 0)
        verify(!page.doubleSided)
        verify(!page.docFlip.enabled)
        verify(page.scaleBox.enabled)
    }

    function test_scaleFollowsTheSizes_data() {
        return [{ tag: "Letter on A4", doc: 3, out: 1, pc: 97 }, { tag: "A5 on A4", doc: 1, out: 1, pc: 143 },
                { tag: "B5 on 16K", doc: 2, out: 7, pc: 101 }]
    }
    function test_scaleFollowsTheSizes(d) {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        choose(page.docSize, d.doc)
        choose(page.outSize, d.out)
        compare(page.scaleBox.value, d.pc)
    }

    function test_printerWithoutDuplexTurnsTheRowOff() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        choose(page.outDuplex, 2)
        DeviceInfo.currentPrinterName = "S"
        compare(page.outDuplex.currentIndex, 0)
        verify(!page.outDuplex.enabled)
        compare(values(page.outSize.model).length, 8)
    }

    function test_startWaitsForItsResult() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        mouseClick(page.startButton)
        verify(!page.startButton.enabled)
        mouseClick(page.startButton)
        compare(testBridge.countOf("kMsgStartCopy"), 1, "no second job while one is out")
        testBridge.emitMessage("S", "kMsgCopyResult", JSON.stringify({ errorCode: 0 }))
        verify(!page.startButton.enabled, "another printer's result is not this page's")
        testBridge.emitMessage("D", "kMsgCopyResult", JSON.stringify({ errorCode: 4 }))
        verify(page.startButton.enabled)
        compare(w.messageBox2.messageText, StatusText.getZShellErrorString(4))
        verify(w.mainStackView.currentItem === page, "the page stays")
        w.messageBox2.close()
        wait(0)
        mouseClick(page.startButton)
        testBridge.emitMessage("D", "kMsgCopyResult", JSON.stringify({ errorCode: 0 }))
        verify(w.mainStackView.currentItem !== page, "success pops the page")
        compare(w.mainStackView.depth, 1)
    }

    function test_lateResultShowsNothing() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        testBridge.emitMessage("D", "kMsgCopyResult", JSON.stringify({ errorCode: 4 }))
        verify(w.messageBox2.msgBox === null)
        compare(w.mainStackView.depth, 2)
    }

    function test_unansweredCopyFailsAfterItsTime() {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        page.replyTimeoutMs = 30
        mouseClick(page.startButton)
        tryVerify(function () { return page.startButton.enabled })
        verify(w.messageBox2.msgBox !== null)
    }

    function test_tipsOpenAndClose_data() {
        return [{ tag: "flip", button: "flipTip", name: "copyGuide3" }, { tag: "N-in-1", button: "nupTip", name: "copyGuide2" },
                { tag: "duplex on a DADF model", button: "duplexTip", name: "copyGuide3" }]
    }
    function test_tipsOpenAndClose(d) {
        push("qrc:/qmlui/CopyPage/CopyPage.qml")
        var b = findChild(page, d.button)
        verify(b)
        b.clicked()
        verify(w.maskRectId.visible)
        compare(w.maskRectId.loaderItem.objectName, d.name)
        mouseClick(findChild(w.maskRectId.loaderItem, "closeButton"))
        verify(!w.maskRectId.visible)
    }

    function test_guideTextsFollowTheSeries() {
        var c = Qt.createComponent("qrc:/qmlui/CopyPage/CopyGuide2.qml")
        var g = c.createObject(w.contentItem, { nIn1: true, isR72Series: true })
        verify(g.height >= 360 && g.height <= w.height * 0.95 + 1)
        g.nIn1 = false
        verify(g.height >= 360)
        g.destroy()
    }

    // ---- ID-card copy
    function test_idCardLayoutAndSizeFollowEachOther() {
        push("qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
        compare([page.mode, page.paperSize.currentIndex], [0, 0])
        verify(!findChild(page, "layout3").enabled)
        choose(page.paperSize, 1)
        compare(page.mode, 3)
        verify(!findChild(page, "layout0").enabled)
        choose(page.paperSize, 0)
        compare(page.mode, 0)
        mouseClick(findChild(page, "layout2"))
        compare([page.mode, page.paperSize.currentIndex], [2, 0])
    }

    function test_idCardHorizontalRequestAndSuccessReturnsHome() {
        push("qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
        choose(page.paperSize, 1)
        mouseClick(findChild(page, "nextButton"))
        var guide = w.mainStackView.currentItem
        compare(guide.objectName, "idcGuidePage")
        compare(w.mainStackView.depth, 3)
        waitForRendering(guide)
        mouseClick(findChild(guide, "readyButton"))
        var j = lastJson("kMsgStartIDCardCopy")
        compare(j, { density: 3, copyNum: 1, scanMode: 1, paperSize: 2, mediaType: 0, IDCardMode: 3 })
        verify(!findChild(guide, "readyButton").enabled, "one request at a time")
        testBridge.emitMessage("D", "kMsgIDCardCopyResult", JSON.stringify({ errorCode: 7 }))
        compare(w.messageBox2.messageText, StatusText.getZShellErrorString(7))
        verify(w.mainStackView.currentItem === guide, "the step page stays for another try")
        verify(findChild(guide, "readyButton").enabled)
        w.messageBox2.close()
        wait(0)
        mouseClick(findChild(guide, "readyButton"))
        compare(testBridge.countOf("kMsgStartIDCardCopy"), 2)
        testBridge.emitMessage("D", "kMsgIDCardCopyResult", JSON.stringify({ errorCode: 0 }))
        compare(w.mainStackView.depth, 1, "back to the main page in one step")
    }

    function test_idCardGuideBackPops() {
        push("qrc:/qmlui/CopyPage/IDCardCopyPage.qml")
        mouseClick(findChild(page, "nextButton"))
        var guide = w.mainStackView.currentItem
        waitForRendering(guide)
        mouseClick(findChild(guide, "backButton"))
        verify(w.mainStackView.currentItem === page)
    }
}
