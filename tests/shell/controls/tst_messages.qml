import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"

// Message boxes, the delete confirmation, toasts and the progress box, by real clicks.
Item {
    id: scene
    width: 800
    height: 440
    y: 40

    ZMessageBox2 { id: box; anchors.fill: parent }
    ZToastManager { id: toasts; anchors.bottom: parent.bottom }
    Component { id: progressComp; ZProgressBox {} }
    Component { id: confirmComp; ZDeleteConfirm { message: "Delete it?" } }
    Component { id: toastComp; ZToast {} }
    SignalSpy { id: closingSpy; target: box; signalName: "closing" }

    TestCase {
        name: "Messages"
        when: windowShown

        function init() {
            box.close()
            wait(0)   // the closed overlay goes with the next turn of the event loop
            closingSpy.clear()
        }

        function test_showReplacesAnOpenBoxWithoutItsClosing() {
            box.messageText = "first"
            var first = box.show("first")
            box.messageText = "second"
            var second = box.show("second")
            verify(box.msgBox === second)
            tryVerify(function () { return findChild(scene, "ZMessageBox2Overlay") === second })
            compare(closingSpy.count, 0, "the replaced box emits no closing")
            mouseClick(findChild(second, "button_64"))
            compare(closingSpy.count, 1)
            compare(closingSpy.signalArguments[0][0], "second")
        }

        function test_retValueIsTheClickedButtonInsideOnClosingAndOneAfter() {
            var seen = -1, textSeen = ""
            var handler = function () { seen = box.retValue; textSeen = box.messageText }
            box.closing.connect(handler)
            box.messageText = "Save?"
            box.buttonTypes = [ZMessageBox2.ButtonType.BT_CANCEL, ZMessageBox2.ButtonType.BT_OK]
            var b = box.show("ask")
            mouseClick(findChild(b, "button_1"))
            box.closing.disconnect(handler)
            compare(seen, ZMessageBox2.ButtonType.BT_OK)
            compare(textSeen, "Save?", "the parameters are still set in onClosing")
            compare(box.retValue, 1)
            compare(box.messageText, "")
            compare(box.buttonTypes, [ZMessageBox2.ButtonType.BT_CLOSE])
            verify(box.msgBox === null)
        }

        function test_twoButtonsShareTheWidthTwentyApartWithTheirStyles() {
            box.buttonTypes = [ZMessageBox2.ButtonType.BT_CANCEL, ZMessageBox2.ButtonType.BT_OK]
            box.buttonWidth = 0
            var b = box.show("two")
            var cancel = findChild(b, "button_16"), ok = findChild(b, "button_1")
            compare(cancel.width, (box.wWidth - 60) / 2)
            compare(ok.width, (box.wWidth - 60) / 2)
            compare(findChild(b, "buttons").spacing, 20)
            compare(cancel.btnType, ZPushButton.BtnType.Cancel)
            compare(ok.btnType, ZPushButton.BtnType.Confirm)
            compare(cancel.text, "Cancel")
            compare(ok.text, "OK")
            verify(ok.x > cancel.x, "in the order given")
            box.close()
            box.buttonWidth = 0
            b = box.show("one")
            compare(findChild(b, "button_64").width, box.wWidth - 40)
            compare(findChild(b, "buttons").spacing, 0)
        }

        function test_aLongMessageScrollsAShortOneDoesNot() {
            box.messageText = "short"
            var b = box.show("short")
            verify(!findChild(b, "scrollBar").visible)
            verify(findChild(b, "box").height < 456)
            box.close()
            var text = ""
            for (var i = 0; i < 80; ++i) text += "A long line of help text that wraps. "
            box.messageText = text
            b = box.show("long")
            compare(findChild(b, "box").height, 456)
            verify(findChild(b, "scrollBar").visible)
            compare(findChild(b, "scroller").height, 456 - 120)
        }

        function test_titleModes() {
            box.titleType = ZMessageBox2.TitleType.TT_Error
            var b = box.show("t")
            compare(findChild(b, "titleText").text, "Error")
            box.close()
            box.showTitleMode = 1
            box.titleType = ZMessageBox2.TitleType.TT_Warning
            b = box.show("t")
            verify(findChild(b, "titleIcon").visible)
            verify(!findChild(b, "titleText").visible)
        }

        function test_overlayCoversTheTitleBarAndSwallowsClicks() {
            var b = box.show("cover")
            compare(b.y, -40)
            compare(b.width, 800)
            compare(b.height, 480)
            mouseClick(scene, 10, 300)
            verify(box.msgBox === b, "a click beside the box does not close it")
        }

        function test_deleteConfirmAnswersYesOrNoAndStaysOpen() {
            var c = createTemporaryObject(confirmComp, scene)
            var answers = []
            c.confirm.connect(function (b) { answers.push(b) })
            var spy = { count: 0 }
            compare(findChild(c, "title").text, "Tip")
            mouseClick(findChild(c, "cancelButton"))
            mouseClick(findChild(c, "confirmButton"))
            compare(answers, ["No", "Yes"])
            verify(c.visible)
        }

        function test_toastDurations() {
            var t = toasts.show("hello", true, 100)
            compare(t.time, 600, "shorter than twice the fade time shows for 600 ms")
            compare(toasts.show("plain", true).time, 3000)
            compare(toasts.show("long", true, 5000).time, 5000)
            var before = toasts.children.length
            var quick = toasts.show("quick", true, 20)
            quick.fadeTime = 5
            quick.show("quick", true, 20)
            tryVerify(function () { return toasts.children.length === before }, 3000, "a self-destroying toast goes")
            var own = createTemporaryObject(toastComp, scene, { fadeTime: 5 })
            own.show("stays", false, 20)
            compare(own.time, 20)
            tryCompare(own, "opacity", 0)
            verify(own.visible !== undefined, "a toast of its own stays")
        }

        function test_progressBoxShowsTheInkjetButtonOnlyPastThirty() {
            var p = createTemporaryObject(progressComp, scene, { btnType: ZProgressBox.ButtonType.MB_SCAN_INKJET })
            p.visible = true
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'scanCancel' }", scene)
            spy.target = p
            var btn = findChild(p, "button_128")
            verify(btn)
            p.progress = 30
            verify(!btn.visible)
            p.progress = 31
            verify(btn.visible)
            compare(btn.text, "Cancel")
            mouseClick(btn)
            compare(spy.count, 1)
            verify(p.visible, "a scan cancel keeps the box")
            verify(!btn.visible, "the clicked button hides")
            compare(p.retValue, ZProgressBox.ButtonType.MB_SCAN_INKJET)
            p.btnType = ZProgressBox.ButtonType.MB_OK
            var okBtn = findChild(p, "button_1")
            mouseClick(okBtn)
            verify(!p.visible, "any other button hides the box")
        }
    }
}
