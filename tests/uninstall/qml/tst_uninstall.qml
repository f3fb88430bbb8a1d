import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlui"

// The page and its message box, driven with mouse events.
Item {
    id: root
    width: 650
    height: 480

TestCase {
    id: test
    name: "UninstallPage"
    width: root.width
    height: root.height
    when: windowShown

    Component {
        id: bodyComponent
        Item {
            width: 650
            height: 440
            property alias page: page
            property alias box: box
            property int closeRequests: 0
            UninstallContent { id: page; anchors.fill: parent; messageBox: box; onCloseRequested: closeRequests += 1 }
            ZMessageBox { id: box }
        }
    }

    property var body: null
    function init() {
        testManager.reset()
        body = createTemporaryObject(bodyComponent, root)
        verify(body)
        waitForRendering(body)
    }
    function cleanup() {
        if (body && body.box.msgBox) body.box.close()
    }
    function child(name) { return findChild(body, name) }
    function overlay() { return body.box.msgBox }
    function boxChild(name) { return findChild(overlay(), name) }
    function clickItem(item) { mouseClick(item, item.width / 2, item.height / 2) }
    function sendPrinters() {
        testManager.sendList(JSON.stringify([
            { name: "Office Printer #2", deviceUri: "socket://10.0.0.2", queueName: "Office_Printer__2" },
            { name: "Front \"desk\"", deviceUri: "usb://Zelmar/PZ3214DN?serial=AB12", queueName: "quoted" },
            { name: "Lab's #2", deviceUri: "socket://10.0.0.3", queueName: "lab2" }]))
        waitForRendering(body)
    }
    function pressBoxButton(index) {
        var b = boxChild("messageButton" + index)
        verify(b, "button " + index)
        clickItem(b)
        wait(0)  // the closed overlay goes at the next turn of the event loop
    }

    function test_emptyList() {
        compare(testManager.listCalls, 1)  // loads at once
        compare(child("loadingLabel").text, "Loading printers...")
        testManager.sendList("[]")
        compare(child("loadingLabel").text, "No printers found")
        verify(child("loadingLabel").visible)
        compare(body.page.allChecked, false)
        compare(body.page.localStatusText, "")
        compare(child("statusLabel").text, "No printers found")
        verify(!child("selectAll").enabled)
        clickItem(child("uninstallButton"))
        verify(overlay())
        compare(overlay().objectName, "uninstallConfirm")
        compare(boxChild("messageText").text, "Are you sure you want to uninstall the driver?\nNo printers will be removed.")
        verify(!boxChild("messageLongArea").visible)
        pressBoxButton(1)  // Confirm
        compare(testManager.uninstallCalls, 1)
        compare(testManager.lastNames, [])
        compare(body.page.currentState, "uninstalling")
        testManager.finish(true)
        compare(body.page.currentState, "done")
        compare(child("doneText").text, "Successfully uninstalled the printer driver.\nThank you for your usage.")
        clickItem(child("finishButton"))
        compare(testManager.selfRemoveCalls, 1)
        compare(body.closeRequests, 1)
    }

    function test_rowsAndSelectAll() {
        sendPrinters()
        compare(body.page.localStatusText, "Selected: 0 printer(s)")
        verify(!child("loadingLabel").visible)
        verify(child("selectAll").enabled)
        clickItem(child("printerRow1"))  // anywhere on the row
        compare(body.page.localStatusText, "Selected: 1 printer(s)")
        verify(child("rowCheck1").checked)
        clickItem(child("selectAll"))
        verify(body.page.allChecked)
        verify(child("selectAll").checked)
        compare(body.page.localStatusText, "Selected: 3 printer(s)")
        clickItem(child("selectAll"))
        compare(body.page.localStatusText, "Selected: 0 printer(s)")
        verify(!child("selectAll").checked)
        clickItem(child("rowCheck0"))
        clickItem(child("rowCheck0"))
        compare(body.page.checkedCount, 0)
        clickItem(child("refreshButton"))
        compare(testManager.listCalls, 2)
        compare(body.page.localStatusText, "")
        compare(child("loadingLabel").text, "Loading printers...")
    }

    function test_confirmCancelThenFailure() {
        sendPrinters()
        clickItem(child("printerRow0"))
        clickItem(child("printerRow2"))
        clickItem(child("uninstallButton"))
        compare(boxChild("messageText").text,
                "Are you sure you want to remove the following printers and uninstall the driver?")
        compare(body.box.messageText2, "Office Printer #2\nLab's #2")
        compare(body.box.titleText, "Confirm Uninstall")
        pressBoxButton(0)  // Cancel
        verify(!overlay())
        compare(testManager.uninstallCalls, 0)
        compare(body.page.currentState, "select")

        clickItem(child("uninstallButton"))
        pressBoxButton(1)
        compare(testManager.lastNames, ["Office_Printer__2", "lab2"])  // queue names go to the manager
        compare(body.page.currentState, "uninstalling")
        verify(child("uninstallingView").visible)
        testManager.failureText = "Administrator rights are needed: install pkexec or start the uninstaller as root."
        testManager.finish(false)
        verify(overlay())
        compare(overlay().objectName, "uninstallFailed")
        compare(body.box.titleText, "Uninstall Failed")
        compare(boxChild("messageText").text, "Failed to uninstall the printer driver. Please try again.")
        compare(body.box.messageText2, testManager.failureText)
        compare(body.page.currentState, "select")
        compare(testManager.listCalls, 2)  // reloaded
        pressBoxButton(0)
        verify(!overlay())
        // Success after a retry names the removed printers.
        sendPrinters()
        clickItem(child("printerRow1"))
        clickItem(child("uninstallButton"))
        pressBoxButton(1)
        testManager.finish(true)
        compare(child("doneText").text,
                "Successfully deleted the following printers and uninstalled driver:\nFront \"desk\"\nThank you for your usage.")
    }

    function test_failureReportedInsideTheConfirmation() {
        testManager.failAtOnce = true
        testManager.failureText = "Administrator rights are needed: install pkexec or start the uninstaller as root."
        testManager.sendList("[]")
        clickItem(child("uninstallButton"))
        pressBoxButton(1)
        verify(overlay())
        compare(overlay().objectName, "uninstallFailed")
        compare(boxChild("messageText").text, "Failed to uninstall the printer driver. Please try again.")
        compare(body.box.messageText2, testManager.failureText)
        compare(body.page.currentState, "select")
        pressBoxButton(0)
        verify(!overlay())
    }

    function test_cancelClosesTheWindow() {
        clickItem(child("cancelButton"))
        compare(body.closeRequests, 1)
        compare(testManager.uninstallCalls, 0)
    }

    function test_boxDefaultsRestoredOnEveryClose() {
        var b = body.box
        b.titleText = "T"; b.messageText = "m"; b.messageText2 = "long"
        b.buttonTypes = [ZMessageBox.ButtonType.BT_OK]; b.buttonWidth = 10; b.titleType = ZMessageBox.TitleType.TT_Error
        b.show("x")
        pressBoxButton(0)
        compare(b.titleText, ""); compare(b.messageText, ""); compare(b.messageText2, "")
        compare(b.buttonTypes, [ZMessageBox.ButtonType.BT_CLOSE])
        compare(b.buttonWidth, test.width * 0.275)
        compare(b.wWidth, test.width * 0.508)
        compare(b.titleType, ZMessageBox.TitleType.TT_Normal)
        compare(b.retValue, 1)
        b.messageText = "again"
        b.show("y")
        b.close()  // a direct close restores them too
        compare(b.messageText, "")
        compare(ZMessageBox.ButtonType.BT_CONFIRM, 9)
    }

    function test_retValueInsideClosing() {
        var seen = -1
        var b = body.box
        function onClosing(n) { seen = b.retValue }
        b.closing.connect(onClosing)
        b.buttonTypes = [ZMessageBox.ButtonType.BT_CANCEL, ZMessageBox.ButtonType.BT_CONFIRM]
        b.show("z")
        pressBoxButton(1)
        b.closing.disconnect(onClosing)
        compare(seen, ZMessageBox.ButtonType.BT_CONFIRM)
        compare(b.retValue, 1)
    }

    function test_boxLayout_data() {
        var longText = ""
        for (var i = 0; i < 60; ++i) longText += "Printer number " + i + "\n"
        return [
            { tag: "short", text2: "one line", capped: false },
            { tag: "long, capped at 95 %", text2: longText, capped: true },
        ]
    }
    function test_boxLayout(data) {
        var b = body.box
        b.messageText = "A message"
        b.messageText2 = data.text2
        b.show("layout")
        waitForRendering(overlay())
        var card = boxChild("messageCard")
        var area = boxChild("messageLongArea")
        var bar = boxChild("messageScrollBar")
        var shortText = boxChild("messageText")
        if (data.capped) {
            compare(card.height, test.height * 0.95)
            fuzzyCompare(area.height, card.height - 120 - shortText.height, 0.01)
            compare(bar.policy, ScrollBar.AlwaysOn)
        } else {
            fuzzyCompare(card.height, b.wHeight + shortText.implicitHeight + area.contentHeight, 0.01)
            compare(bar.policy, ScrollBar.AlwaysOff)
        }
        b.close()
    }

    function test_buttonWidths_data() {
        return [
            { tag: "two, width 0", types: [ZMessageBox.ButtonType.BT_CANCEL, ZMessageBox.ButtonType.BT_OK], width: 0,
              expect: (650 * 0.508 - 60) / 2, spacing: 20, styles: [ZPushButton.BtnType.Normal, ZPushButton.BtnType.Confirm] },
            { tag: "one, width 0", types: [ZMessageBox.ButtonType.BT_CLOSE], width: 0, expect: 650 * 0.508 - 40,
              spacing: 0, styles: [ZPushButton.BtnType.Normal] },
            { tag: "two, width 120", types: [ZMessageBox.ButtonType.BT_NO, ZMessageBox.ButtonType.BT_YES], width: 120,
              expect: 120, spacing: 20, styles: [ZPushButton.BtnType.Normal, ZPushButton.BtnType.Confirm] },
        ]
    }
    function test_buttonWidths(data) {
        var b = body.box
        b.buttonTypes = data.types
        b.buttonWidth = data.width
        b.show("buttons")
        waitForRendering(overlay())
        compare(boxChild("messageButtons").spacing, data.spacing)
        for (var i = 0; i < data.types.length; ++i) {
            fuzzyCompare(boxChild("messageButton" + i).width, data.expect, 0.01)
            compare(boxChild("messageButton" + i).btnType, data.styles[i])
        }
        b.close()
    }

    function test_pushButtonColours() {
        var c = createTemporaryQmlObject('import "qrc:/qmlcontrols"; ZPushButton { btnType: ZPushButton.BtnType.Confirm }', root)
        compare(String(c.normalColor), "#ef4444")
        compare(String(c.textColor), "#ffffff")
        var n = createTemporaryQmlObject('import "qrc:/qmlcontrols"; ZPushButton { }', root)
        compare(String(n.normalColor), "#f3f4f6")
        compare(String(n.textColor), "#333333")
        fuzzyCompare(n.width, 650 * 0.223, 0.01)
    }
}
}
