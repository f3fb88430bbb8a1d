import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"

// One picture of the network search page with the real AddDevice, drawn in a
// real window; test_search_screens runs it in a namespace with or without a
// responder (PELK_SHOT_DIR, PELK_SHOT_NAME, PELK_SHOT_EXPECT: the header to wait for).
TestCase {
    name: "SearchScreens"
    when: windowShown
    readonly property string dir: testHost.env("PELK_SHOT_DIR")

    function test_typeChoice() {
        if (dir === "" || testHost.env("PELK_SHOT_NAME") !== "search-found.png") skip("taken once, beside the search")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 1)
        compare(w.mainStackView.currentItem, w.searchTypeSelectWindow)
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/type-choice.png") }))
        tryVerify(function () { return done }, 5000)
        w.destroy()
    }

    function test_addressPage() {
        if (dir === "" || testHost.env("PELK_SHOT_NAME") !== "search-found.png") skip("taken once, beside the search")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        var pc = Qt.createComponent("qrc:/qmlui/SearchAddPage/AddDeviceWithIPView.qml")
        verify(pc.status === Component.Ready, pc.errorString())
        var page = w.mainStackView.push(pc, { window: w }, StackView.Immediate)
        page.addressText = "198.51.100.2"
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/address.png") }))
        tryVerify(function () { return done }, 5000)
        // The card an add ends with.
        w.maskRectId.loadingItem("qrc:/qmlui/SearchAddPage/IPDeviceAddResultPage.qml")
        var card = w.maskRectId.loaderItem
        card.targetName = "Zelmar_PZ3004DW-Network"
        card.modelName = "Zelmar PZ3004DW"
        card.ipAddress = "198.51.100.2"
        card.updateButtonLayout(false)
        w.maskRectId.open()
        waitForRendering(w.contentItem)
        done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/added.png") }))
        tryVerify(function () { return done }, 5000)
        w.destroy()
    }

    function test_picture() {
        if (dir === "") skip("PELK_SHOT_DIR is not set")
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        var w = c.createObject(null)
        verify(w, c.errorString())
        var pc = Qt.createComponent("qrc:/qmlui/SearchAddPage/SearchDevicesView.qml")
        verify(pc.status === Component.Ready, pc.errorString())
        var page = w.mainStackView.push(pc, { window: w }, StackView.Immediate)
        var header = findChild(page, "header")
        tryVerify(function () { return header.text === testHost.env("PELK_SHOT_EXPECT") }, 30000, header.text)
        if (testHost.env("PELK_SHOT_IPV6") === "1") findChild(page, "ipv6Box").checked = true
        waitForRendering(w.contentItem)
        var done = false
        verify(w.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/" + testHost.env("PELK_SHOT_NAME")) }))
        tryVerify(function () { return done }, 5000)
        w.destroy()
    }
}
