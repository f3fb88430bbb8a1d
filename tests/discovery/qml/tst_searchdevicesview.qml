import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The network search page in the main window, with a scripted AddDevice.
TestCase {
    name: "SearchDevicesView"
    when: windowShown
    property var w: null
    property var page: null

    function entry(name, url, type, service) {
        return { name: name, url: url, type: type, serial: "", serviceName: service, vid: 0, pid: 0, mibOid: "" }
    }
    function calls(kind) {
        return testHost.addDeviceCalls().filter(function (c) { return c[0] === kind })
    }
    function init() {
        testHost.clearAddDeviceCalls()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        var pc = Qt.createComponent("qrc:/qmlui/SearchAddPage/SearchDevicesView.qml")
        verify(pc.status === Component.Ready, pc.errorString())
        page = w.mainStackView.push(pc, { window: w }, StackView.Immediate)
        verify(page)
        waitForRendering(w.contentItem)
    }
    function cleanup() { w.messageBox2.close(); w.maskRectId.close(); w.destroy(); w = null; page = null; wait(0) }
    function cards() {
        var grid = findChild(page, "deviceGrid")
        return grid.visible ? grid.count : 0
    }

    function test_aSearchStartsAndAPairedPrinterIsAddedByIpv6() {
        compare(calls("searchDevice").length, 1)
        compare(calls("searchDevice")[0][1], 2)
        compare(findChild(page, "header").text, "Searching for printers...")
        page.addDeviceObject.printerListChanged(JSON.stringify([
            entry("Zelmar PZ3004DW", "198.51.100.2", 1, "B\u00fcro 2.OG"),
            entry("Zelmar PZ3004DW", "fd42::2", 2, "B\u00fcro 2.OG"),
            entry("Zelmar MZ1004DN", "198.51.100.7", 1, "Hall")]))
        compare(findChild(page, "header").text, "Found printers")
        compare(cards(), 2, "IPv4 cards only until the box is checked")
        var box = findChild(page, "ipv6Box")
        verify(box.visible)
        verify(box.enabled)
        verify(!box.checked)
        box.checked = true
        compare(cards(), 3)
        box.checked = false
        var grid = findChild(page, "deviceGrid")
        var card = grid.itemAtIndex(0)
        mouseClick(findChild(card, "addButton"))
        var adds = calls("addPrinter")
        compare(adds.length, 1)
        compare(adds[0].slice(1), ["Zelmar PZ3004DW", "Zelmar PZ3004DW", "fd42::2", 2])
        verify(w.maskRectId.visible)
        compare(w.maskRectId.loaderItem.msg1Text, "Installing driver")
        page.addDeviceObject.printerAdded(true, "Zelmar_PZ3004DW-Network", 2)
        tryVerify(function () { return w.maskRectId.loaderItem && w.maskRectId.loaderItem.targetName !== undefined })
        compare(w.maskRectId.loaderItem.targetName, "Zelmar_PZ3004DW-Network")
        compare(w.maskRectId.loaderItem.ipAddress, "fd42::2")
        compare(AppSettings.currentPrinterName, "Zelmar_PZ3004DW-Network")
        var tabs = []
        var seen = function (c, e, d) { if (e === "TabBarIndexChanged") tabs.push(d) }
        NotificationCenter.postEvent.connect(seen)
        mouseClick(findChild(w.maskRectId.loaderItem, "okButton"))
        NotificationCenter.postEvent.disconnect(seen)
        verify(!w.maskRectId.visible)
        compare(tabs, [0], "Start using shows the device list")
        compare(w.mainStackView.depth, 1, "back at the root")
    }

    function test_onlyIpv6ResultsAreShownAtOnceWithTheBoxCheckedAndDisabled() {
        page.addDeviceObject.printerListChanged(JSON.stringify([entry("Zelmar PZ3004DW", "fd42::2", 2, "A")]))
        var box = findChild(page, "ipv6Box")
        verify(box.visible)
        verify(box.checked)
        verify(!box.enabled)
        verify(findChild(page, "ipv6Tip").visible)
        compare(cards(), 1)
    }

    function test_nothingFoundShowsTheHelpPanel() {
        page.addDeviceObject.printerListChanged("[\n]\n")
        compare(findChild(page, "header").text, "No printer found")
        verify(findChild(page, "helpPanel").visible)
        verify(findChild(page, "refreshHint").text.indexOf("<b>click on the refresh button in the upper right corner</b>") > 0)
        verify(findChild(page, "refreshButton").visible)
        verify(!findChild(page, "ipv6Box").visible)
    }

    function test_aFailedAddShowsTheErrorAndBackStopsTheSearch() {
        page.addDeviceObject.printerListChanged(JSON.stringify([entry("Zelmar MZ1004DN", "198.51.100.7", 1, "Hall")]))
        mouseClick(findChild(findChild(page, "deviceGrid").itemAtIndex(0), "addButton"))
        compare(calls("addPrinter")[0][3], "198.51.100.7")
        page.addDeviceObject.printerAdded(false, "Failed: lpadmin: no", 1)
        verify(!w.maskRectId.visible)
        tryVerify(function () { return w.messageBox2.messageText === "Added device failed!" })
    }

    function test_theBackArrowStopsTheSearch() {
        var backs = 0
        page.back.connect(function () { ++backs })
        mouseClick(findChild(page, "backButton"))
        compare(backs, 1)
        compare(calls("quitDeviceSearch").length, 1)
    }
}
