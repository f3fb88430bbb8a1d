import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlcontrols/ZSpinBoxRules.js" as SpinRules

// Inputs, switches and paging, typed and clicked.
Item {
    id: scene
    width: 800
    height: 480

    Component { id: spinComp; ZSpinBox { from: 1; to: 99; value: 10; width: 160 } }
    Component { id: switchComp; ZSwitch { width: 300; text: "Tray" } }
    Component { id: pageComp; ZPageUpDownBox { from: 0; to: 3; value: 0 } }
    Component { id: tipsComp; ZTextInputAndTips { width: 300; tipsText: "Type here"; passwordVisible: true } }
    Component { id: pwdComp; ZLabelPassword { width: 400; name: "Password" } }
    Component { id: dynComp; ZDynamicTextInput { width: 400; name: "Name"; validator: RegularExpressionValidator { regularExpression: /^[a-z]{3,}$/ } } }
    Component { id: pushComp; ZPushButton { text: "Go" } }
    Component { id: labelPushComp; ZLabePushButton { width: 400; labelText: "Reset"; buttonText: "Do" } }
    Component { id: comboComp; ZComboBox { width: 200; model: ["one", "two", "three"] } }

    TestCase {
        name: "Inputs"
        when: windowShown

        function typeInto(field, text) {
            mouseClick(field)
            for (var i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function test_spinBoxClampsWhatIsTyped() {
            var s = createTemporaryObject(spinComp, scene, { x: 20, y: 20 })
            var input = findChild(s, "input")
            mouseClick(input)
            verify(input.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick("1"); keyClick("5"); keyClick("0")
            compare(input.text, "99")
            compare(s.value, 99)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            compare(input.text, "")
            input.focus = false
            compare(input.text, "1", "an empty field gives from when it loses the focus")
            compare(s.value, 1)
            mouseClick(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick("0"); keyClick("0"); keyClick("0")
            compare(input.text, "1")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick("x"); keyClick("7")
            compare(input.text, "7", "digits only")
            compare(SpinRules.onFinished("", 1, 99).value, 1)
            compare(findChild(s, "minus").source.toString().indexOf("disabled") < 0, true)
            s.value = 1
            compare(findChild(s, "minus").source.toString().indexOf("disabled") >= 0, true)
        }

        function test_switchFollowsBothWays() {
            var sw = createTemporaryObject(switchComp, scene, { x: 20, y: 100 })
            var pill = findChild(sw, "switch")
            mouseClick(pill)
            verify(sw.checked)
            verify(Qt.colorEqual(pill.color, "#ffff8f6c"))
            sw.checked = false
            verify(Qt.colorEqual(pill.color, "#ffe4e4e4"))
            sw.enabled = false
            mouseClick(pill)
            verify(!sw.checked, "a disabled switch ignores clicks")
        }

        function test_pageBoxAsksButNeverChangesTheValue() {
            var pb = createTemporaryObject(pageComp, scene, { x: 20, y: 160 })
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'pageChanged' }", scene)
            spy.target = pb
            mouseClick(findChild(pb, "pageDown"))
            compare(spy.count, 0, "left is disabled at from")
            mouseClick(findChild(pb, "pageUp"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], ZPageUpDownBox.PageChangedFlag.PageUp)
            compare(pb.value, 0)
            pb.value = 3
            mouseClick(findChild(pb, "pageUp"))
            compare(spy.count, 1, "right is disabled at to")
            mouseClick(findChild(pb, "pageDown"))
            compare(spy.signalArguments[1][0], ZPageUpDownBox.PageChangedFlag.PageDown)
        }

        function test_passwordFieldsToggleWhatTheyShow() {
            var t = createTemporaryObject(tipsComp, scene, { x: 20, y: 220 })
            var f = findChild(t, "field")
            verify(findChild(t, "placeholder").visible)
            typeInto(f, "secret")
            compare(f.echoMode, TextInput.Password)
            compare(t.height, 52)
            mouseClick(findChild(t, "eye"))
            compare(f.echoMode, TextInput.Normal)
            t.enabled = false
            mouseClick(findChild(t, "eye"))
            compare(f.echoMode, TextInput.Normal, "no toggling while disabled")

            var p = createTemporaryObject(pwdComp, scene, { x: 20, y: 300 })
            var pf = findChild(p, "field")
            compare(findChild(p, "placeholder").text, "Input password")
            typeInto(pf, "abc")
            compare(pf.echoMode, TextInput.Password)
            mouseClick(findChild(p, "eye"))
            compare(pf.echoMode, TextInput.Normal)
            p.clear()
            compare(pf.text, "")
            compare(pf.echoMode, TextInput.Password)
        }

        function test_dynamicInputWarnsOfUnacceptableText() {
            var d = createTemporaryObject(dynComp, scene, { x: 20, y: 380 })
            var f = findChild(d, "field")
            typeInto(f, "ab")
            verify(Qt.colorEqual(d.border.color, "#ffff8f6c"))
            keyClick("c")
            verify(Qt.colorEqual(d.border.color, "#ffffffff"))
            d.textValid = false
            verify(Qt.colorEqual(d.border.color, "#ffff8f6c"))
            d.enabled = false
            verify(Qt.colorEqual(d.border.color, "#ffffffff"))
            verify(f.readOnly, "enabled only makes the field read-only")
        }

        function test_pushButtonStyles_data() {
            return [{ tag: "Confirm", t: 0, n: "#ffd7ba94", h: "#ffddc4a4", d: "#80d7ba94", text: "#ffffffff" },
                    { tag: "Cancel", t: 1, n: "#fff1f3f5", h: "#fff3f5f6", d: "#fff1f3f5", text: "#ff333333" },
                    { tag: "ListBtn", t: 2, n: "#fff5f6f7", h: "#ffff8f6c", d: "#fff5f6f7", text: "#ff333333" }]
        }
        function test_pushButtonStyles(d) {
            var b = createTemporaryObject(pushComp, scene, { x: 300, y: 20, btnType: d.t })
            compare(b.width, 800 * 0.223)
            verify(Qt.colorEqual(b.currentBackground, d.n))
            verify(Qt.colorEqual(b.currentText, d.text))
            verify(Qt.colorEqual(b.hoverColor, d.h))
            verify(b.hoverEnabled)
            b.enabled = false
            verify(Qt.colorEqual(b.currentBackground, d.d))
        }

        function test_labelPushButtonEmitsAndDims() {
            var l = createTemporaryObject(labelPushComp, scene, { x: 300, y: 100 })
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'clicked' }", scene)
            spy.target = l
            mouseClick(findChild(l, "button"))
            compare(spy.count, 1)
            compare(findChild(l, "button").height, 32)
            l.enabled = false
            compare(l.opacity, 0.3)
        }

        function test_comboBoxChoosesByClick() {
            var c = createTemporaryObject(comboComp, scene, { x: 300, y: 200 })
            mouseClick(c)
            tryCompare(c.popup, "opened", true)
            verify(findChild(c, "arrow").source.toString().indexOf("arrow_right") >= 0)
            var list = c.popup.contentItem
            tryVerify(function () { return list.itemAtIndex(1) !== null })
            mouseClick(list.itemAtIndex(1))
            tryCompare(c.popup, "visible", false)
            compare(c.currentIndex, 1)
            compare(c.focusPolicy, Qt.NoFocus)
        }
    }
}
