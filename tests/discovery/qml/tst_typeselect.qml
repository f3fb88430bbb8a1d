import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The search-type choice as the main window pushes it.
TestCase {
    name: "TypeSelect"
    when: windowShown
    property var w: null

    function init() {
        testHost.clearAddDeviceCalls()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        waitForRendering(w.contentItem)
    }
    function cleanup() { w.destroy(); w = null; wait(0) }

    function test_theNetworkChoiceOpensTheSearchAndTheUsbOnlyChoiceAllowsTheAutoAdd() {
        AppSettings.usbDevDetectedWinCtrl = true
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 1)
        var page = w.searchTypeSelectWindow
        compare(w.mainStackView.currentItem, page)
        verify(!AppSettings.usbDevDetectedWinCtrl, "cleared when the choice opens")
        verify(findChild(page, "optionNetwork").checked)
        var depth = w.mainStackView.depth
        mouseClick(findChild(page, "nextButton"))
        compare(w.mainStackView.depth, depth + 1)
        var search = w.mainStackView.currentItem
        verify(search.isAddDevice)
        compare(testHost.addDeviceCalls()[0], ["searchDevice", 2])
        mouseClick(findChild(search, "backButton"))
        compare(w.mainStackView.currentItem, page)

        mouseClick(findChild(page, "optionUsbOnly"))
        compare(page.choice, 2)
        page.next()
        verify(AppSettings.usbDevDetectedWinCtrl, "set by the USB-only choice")
        AppSettings.usbDevDetectedWinCtrl = false
    }
}
