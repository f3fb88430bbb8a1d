import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlcommon"
import "qrc:/qmlui/ScanPage"

// The result page with real page files: check marks, deletion, reorder by long
// drag, links, and the edit window with the real image editor.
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
    // the scan page's two calls the result page makes
    QtObject {
        id: scanPageDouble
        property int scans: 0
        function startToScan(resume) { scans += 1 }
        function urlToPath(url) { return decodeURIComponent(String(url).replace(/^file:\/\//, "")) }
    }
    Component { id: overlayComp; Screenshot { width: 300; height: 200 } }
    Component { id: resultComp; ScanResultPage { width: 800; height: 440; window: fakeWindow; scanPage: scanPageDouble; infoBarInterval: 20 } }
    Rectangle { id: painter; width: 120; height: 90; visible: true; z: -1; color: "#3366CC"; Rectangle { width: 40; height: 30; color: "#FFCC00" } }

    TestCase {
        name: "ScanResultPage"
        when: windowShown

        property var page: null
        property int fileNo: 0
        readonly property string dir: testHost.homePath

        // A real page file (a PNG drawn here) and its entry.
        function makeFile() {
            var path = dir + "/page" + (++fileNo) + ".jpg"
            var done = false
            painter.grabToImage(function (r) { r.saveToFile(path); done = true })
            tryVerify(function () { return done })
            return path
        }
        function makePage(n, realFiles) {
            page = createTemporaryObject(resultComp, fakeWindow)
            page.initPage()
            for (var i = 0; i < n; ++i) {
                var path = realFiles === false ? dir + "/missing" + i + ".png" : makeFile()
                page.addScanResult({ name: path.split("/").pop(), imageFile: "file://" + path, imagePath: path, checked: false, resolution: 300 })
            }
            testBridge.clear()
            testHost.clearOpenedUrls()
            tryVerify(function () { return n === 0 || findChild(cell(n - 1), "checkButton") !== null })
            return page
        }
        function cell(i) { return findChild(page.grid, "thumb_" + i) }
        function clickCheck(i) { mouseClick(findChild(cell(i), "checkButton")) }
        function label() { return findChild(page, "selectLabel").text }
        function names() { var out = []; for (var i = 0; i < page.scannedImageList.count; ++i) out.push(page.scannedImageList.get(i).name); return out }
        function exists(path) { return testHost.fileExists ? testHost.fileExists(path) : true }
        function closeBox() {
            if (mb.msgBox) mb.close()
            tryVerify(function () { return findChild(scene, "ZMessageBox2Overlay") === null })
        }
        function answer(button) {
            verify(mb.msgBox !== null)
            mouseClick(findChild(mb.msgBox, "button_" + button))
            tryVerify(function () { return findChild(scene, "ZMessageBox2Overlay") === null })
        }
        function cleanup() { closeBox() }

        function test_checkMarksAndSelectAll() {
            makePage(3)
            compare(label(), "Selected All")
            compare(findChild(page, "saveAsButton").enabled, false)
            compare(findChild(page, "batchDeleteButton").visible, false)
            clickCheck(0)
            clickCheck(2)
            compare(page.checkCount, 2)
            compare(label(), "Selected 2 Pages")
            compare(findChild(page, "saveAsButton").enabled, true)
            compare(findChild(page, "batchDeleteButton").visible, true)
            clickCheck(1)
            compare(label(), "Selected All")
            // presses far enough apart in time not to make a double click
            mouseClick(findChild(page, "selectAllButton"), 10, 18, Qt.LeftButton, Qt.NoModifier, 450)   // anything checked: all off
            compare(page.checkCount, 0)
            mouseClick(findChild(page, "selectAllButton"), 10, 18, Qt.LeftButton, Qt.NoModifier, 450)   // nothing checked: all on
            compare(page.checkCount, 3)
            // a click on the image makes it current and toggles its mark
            mouseClick(findChild(cell(1), "cellArea"), 20, 100)
            compare(page.currentIndex, 1)
            compare(page.scannedImageList.get(1).checked, false)
            compare(findChild(page, "previewLabel").text, "Preview - Page 2")
            compare(findChild(page, "preview").source, page.scannedImageList.get(1).imageFile)
        }

        function test_batchDeleteRemovesFilesAndEntries() {
            makePage(4)
            var p = [0, 1, 2, 3].map(function (i) { return page.scannedImageList.get(i).imagePath })
            clickCheck(0)
            clickCheck(2)
            mouseClick(findChild(page, "batchDeleteButton"))
            compare(findChild(mb.msgBox, "message").text, "Confirm batch deletion of 2 images?")
            answer(ZMessageBox2.ButtonType.BT_OK)
            compare(names(), [p[1].split("/").pop(), p[3].split("/").pop()])
            compare(page.checkCount, 0)
            var calls = testBridge.calls().filter(function (c) { return c.call === "deleteLocalImage" }).map(function (c) { return c.args[0] })
            compare(calls, [p[0], p[2]])
        }

        function test_singleDelete_data() {
            return [
                { tag: "OK deletes", button: ZMessageBox2.ButtonType.BT_OK, real: true, left: 1, toast: false },
                { tag: "Cancel forgets", button: ZMessageBox2.ButtonType.BT_CANCEL, real: true, left: 2, toast: false },
                { tag: "a file that cannot go stays listed", button: ZMessageBox2.ButtonType.BT_OK, real: false, left: 2, toast: true },
            ]
        }
        function test_singleDelete(d) {
            makePage(2, d.real)
            var target = page.scannedImageList.get(1).imagePath
            mouseMove(findChild(cell(1), "cellArea"), 20, 60)
            var del = findChild(cell(1), "deleteButton")
            tryVerify(function () { return del.visible })
            mouseClick(del)
            compare(findChild(mb.msgBox, "message").text, "Confirm deletion of selected images?")
            page.moveEntry(1, 0)                       // the pending deletion follows the page, not its place
            answer(d.button)
            compare(page.scannedImageList.count, d.left)
            if (d.left === 1) compare(page.scannedImageList.get(0).imagePath, p0(target))
            var calls = testBridge.calls().filter(function (c) { return c.call === "deleteLocalImage" })
            compare(calls.length, d.button === ZMessageBox2.ButtonType.BT_OK ? 1 : 0)
            if (calls.length) compare(calls[0].args[0], target)
            compare(toastSaying("could not be deleted"), d.toast)
            compare(page.pendingDeletion, null)
        }
        // Older toasts may go by themselves meanwhile (a slow build): look for the text.
        function toastSaying(part) {
            for (var i = 0; i < toastMgr.children.length; ++i) {
                var t = toastMgr.children[i]
                if (t.text !== undefined && String(t.text).indexOf(part) >= 0) return true
            }
            return false
        }
        function p0(deleted) { return page.scannedImageList.get(0).imagePath !== deleted ? page.scannedImageList.get(0).imagePath : "" }

        function test_longDragReorders() {
            makePage(3)
            var first = names()
            page.setCurrent(2)
            var from = findChild(cell(2), "cellArea")
            mousePress(from, 50, 70)
            tryVerify(function () { return page.grid.dragging })
            var to = cell(0)
            var p = to.mapToItem(from, 50, 80)
            mouseMove(from, p.x, p.y)
            mouseRelease(from, p.x, p.y)
            compare(names(), [first[2], first[0], first[1]])
            compare(page.currentIndex, 0)                  // the current page moved with it
            clickCheck(0)
            clickCheck(2)
            var r = page.saveAsRequest()
            compare(r.paths.map(function (s) { return s.split("/").pop() }), [first[2], first[1]])
            compare(r.resolutions, [300, 300])
            compare(r.caption, "Save File")
        }

        function test_linksAndInfoBar() {
            makePage(1)
            page.curFilePath = "/tmp/my scans"
            page.scanNotVisble()
            verify(page.infoBar.visible)
            mouseClick(findChild(page, "clickView"))
            mouseClick(findChild(page, "viewResultsButton"))
            page.setCurrent(0)
            mouseClick(findChild(page, "magnifier"))
            compare(testHost.openedUrls, ["file:///tmp/my scans", "file:///tmp/my scans", page.scannedImageList.get(0).imageFile])
            tryVerify(function () { return !page.infoBar.visible })
            mouseClick(findChild(page, "continueButton"))
            compare(scanPageDouble.scans, 1)
        }

        function test_deletedOnDiskByBridge() {
            makePage(2)
            clickCheck(0)
            page.setCurrent(0)
            page.deleteLocalScanImage({ fileName: page.scannedImageList.get(0).name, filePath: "" })
            compare(page.scannedImageList.count, 1)
            compare(page.checkCount, 0)
            compare(page.currentIndex, -1)
            compare(findChild(page, "preview").source, "")
        }

        // The crop overlay alone: a selection clamped to it, moved from well inside,
        // a press near its border starting anew, a handle keeping it positive.
        function test_cropOverlay() {
            var o = createTemporaryObject(overlayComp, scene)
            mouseDrag(o, 50, 50, 400, 400)                      // dragged past the corner: clamped
            compare(o.sel, { x: 50, y: 50, width: 250, height: 150 })
            mousePress(o, 100, 100)                              // well inside: moves
            mouseMove(o, 60, 90)
            mouseMove(o, 0, 0)
            mouseRelease(o, 0, 0)
            compare(o.sel, { x: 0, y: 0, width: 250, height: 150 })
            mouseDrag(o, 10, 10, 40, 30)                         // within 24 px of the border: a new selection
            compare(o.sel, { x: 10, y: 10, width: 40, height: 30 })
            var h = findChild(o, "handle_r")
            mousePress(h, h.width / 2, h.height / 2)
            mouseMove(h, -60 + h.width / 2, h.height / 2)        // the right edge past the left one
            mouseRelease(h, -60 + h.width / 2, h.height / 2)
            compare(o.sel.x, 0)                                  // clamped to the overlay, then renormalised
            compare(o.sel.x + o.sel.width, 10)
            verify(o.sel.width > 0)
        }

        function test_editWindow() {
            makePage(2)
            page.editAt(1)
            var w = page.scanImageEditWindow
            verify(w !== null)
            tryVerify(function () { return w.visible })
            verify(mask.visible)
            compare(w.title, "Scanning Results - Page 2")
            var w0 = ImgProcess.imageWidth(), h0 = ImgProcess.imageHeight()
            compare(h0 / w0, 90 / 120)
            var img = findChild(w.contentItem, "editImage")
            compare(img.width, 368)
            compare(img.height, 368 * 90 / 120)
            // crop: the overlay opens, the other controls wait; its left half closes it
            mouseClick(findChild(w.contentItem, "cropButton"))
            var loader = findChild(w.contentItem, "cropLoader")
            verify(loader.item !== null)
            compare(findChild(w.contentItem, "rotateButton").enabled, false)
            compare(findChild(w.contentItem, "saveButton").enabled, false)
            mouseDrag(loader.item, 10, 10, 150, 100)
            var sel = loader.item.sel
            compare(sel.x, 10); compare(sel.y, 10); compare(sel.width, 150); compare(sel.height, 100)
            var actions = findChild(loader.item, "cropActions")
            mouseClick(actions, 20, 18)
            compare(loader.item, null)
            compare(findChild(w.contentItem, "rotateButton").enabled, true)
            // again, and its right half cuts
            mouseClick(findChild(w.contentItem, "cropButton"))
            verify(loader.item !== null)
            mouseDrag(loader.item, 0, 0, 184, 138)             // half the shown image each way
            mouseClick(findChild(loader.item, "cropActions"), 110, 18)
            compare(loader.item, null)
            compare(ImgProcess.imageWidth(), Math.round(w0 / 2))
            compare(ImgProcess.imageHeight(), Math.round(h0 / 2))
            mouseClick(findChild(w.contentItem, "rotateButton"))
            compare(ImgProcess.imageWidth(), Math.round(h0 / 2))
            // save: the window closes, the mask too, the thumbnail reloads
            var refreshed = []
            w.refresh.connect(function (f) { refreshed.push(f) })
            mouseClick(findChild(w.contentItem, "saveButton"))
            tryVerify(function () { return !w.visible }, 5000)
            compare(refreshed, [page.scannedImageList.get(1).imagePath])
            verify(!mask.visible)
            compare(findChild(page, "preview").source, page.scannedImageList.get(1).imageFile)
        }

        // A save that fails (the page file went meanwhile) closes the window with a failure toast.
        function test_editSaveFailure() {
            makePage(1)
            page.editAt(0)
            var w = page.scanImageEditWindow
            tryVerify(function () { return w.visible })
            var toasts = toastMgr.children.length
            testBridge.deleteLocalImage(page.scannedImageList.get(0).imagePath)
            var refreshed = 0
            w.refresh.connect(function () { refreshed += 1 })
            mouseClick(findChild(w.contentItem, "saveButton"))
            tryVerify(function () { return !w.visible }, 5000)
            compare(refreshed, 0)
            compare(w.isSaving, false)
            compare(w.controlsEnabled, true)
            verify(toastMgr.children.length > toasts)
            compare(toastMgr.children[toastMgr.children.length - 1].text, "Save failed, please try again")
            verify(!mask.visible)
        }
    }
}
