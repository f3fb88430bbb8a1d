import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The add-by-address page in the main window, with a scripted AddDevice.
TestCase {
    name: "AddByAddress"
    when: windowShown
    property var w: null
    property var page: null

    function calls(kind) {
        return testHost.addDeviceCalls().filter(function (c) { return c[0] === kind })
    }
    function init() {
        testHost.clearAddDeviceCalls()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        var pc = Qt.createComponent("qrc:/qmlui/SearchAddPage/AddDeviceWithIPView.qml")
        verify(pc.status === Component.Ready, pc.errorString())
        page = w.mainStackView.push(pc, { window: w, scopeId: "en5" }, StackView.Immediate)
        waitForRendering(w.contentItem)
    }
    function cleanup() { w.messageBox2.close(); w.maskRectId.close(); w.destroy(); w = null; page = null; wait(0) }
    function type(text) {
        page.addressText = text
        mouseClick(findChild(page, "nextButton"))
    }

    function test_anAddressAlreadyQueuedStartsNoQuery() {
        w.allDevicesListPage.connectedListModel.append({ name: "Desk", path: "198.51.100.2", connectionType: 1, serialNumber: "" })
        type("198.51.100.2")
        compare(calls("getNetDeviceModelName").length, 0)
        verify(!w.maskRectId.visible)
        type("198.51.100.3")
        compare(calls("getNetDeviceModelName").length, 1)
        compare(calls("getNetDeviceModelName")[0][1], "198.51.100.3")
        verify(w.maskRectId.visible)
        compare(w.maskRectId.loaderItem.msg1Text, "In get printer information")
    }

    function test_theModelOutcomes_data() {
        return [
            { tag: "supported", supported: true, model: "Zelmar PZ3004DW", add: true, text: "", title: "" },
            { tag: "not supported", supported: false, model: "Quorin X1", add: false,
              text: "This device model is not supported, please check and operate again.", title: "" },
            { tag: "no model", supported: true, model: "", add: false, text: "",
              title: "No printer found on the network, please confirm:" },
        ]
    }
    function test_theModelOutcomes(data) {
        type("fe80::9")
        compare(calls("getNetDeviceModelName")[0][1], "fe80::9%en5", "a link-local address gets the scope")
        page.addDeviceObject.modelNameGotten(data.supported, data.model)
        var adds = calls("addPrinter")
        if (data.add) {
            compare(adds.length, 1)
            compare(adds[0].slice(1), [data.model, data.model, "fe80::9%en5", 2])
            page.addDeviceObject.printerAdded(true, "Zelmar_PZ3004DW-Network", 2)
            tryVerify(function () { return w.maskRectId.loaderItem && w.maskRectId.loaderItem.targetName === "Zelmar_PZ3004DW-Network" })
            compare(w.maskRectId.loaderItem.ipAddress, "fe80::9")
        } else {
            compare(adds.length, 0)
            verify(!w.maskRectId.visible)
            if (data.text !== "") tryVerify(function () { return w.messageBox2.messageText === data.text })
            if (data.title !== "") tryVerify(function () { return w.messageBox2.titleText === data.title })
        }
        compare(page.target, "", "the target is cleared")
        compare(page.type, 1)
    }
}
