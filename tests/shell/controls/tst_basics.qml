import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"

// Shapes, buttons and read-only texts, driven with real mouse and key events.
Item {
    id: scene
    width: 800
    height: 480

    Component { id: curvedComp; Item { width: 200; height: 100; CurvedRectangle { cornersRadius: [10, 0, 30, 200]; pressedColor: "#FF0000" } } }
    Component { id: buttonComp; ZButton { text: "Go" } }
    Component { id: labelTextComp; ZLabelText { width: 400; name: "Address"; text: "192.168.1.5" } }

    TestCase {
        name: "Basics"
        when: windowShown

        function test_curvedRectangleFillsItsParentWithItsOwnCorners() {
            var holder = createTemporaryObject(curvedComp, scene)
            var shape = holder.children[0]
            compare(shape.width, 200)
            compare(shape.height, 100)
            compare(shape.rTL, 10)
            compare(shape.rTR, 0)
            compare(shape.rBR, 30)
            compare(shape.rBL, 50, "a radius never exceeds half the side")
            compare(shape.borderColor, "#00000000")
            compare(shape.borderWidth, 1)
            compare(shape.layer.samples, 4)
            var path = shape.data[0]
            compare(path.fillColor, "#ff0000")
            compare(path.startX, 10)
            var lines = path.pathElements
            compare(lines.length, 8, "four sides and four quadratic corners")
            compare(lines[1].y, 0, "a 0 radius keeps a square corner")
            compare(lines[5].y, 100 - 50)
        }

        function test_zButtonClicksWithoutTakingFocus() {
            var field = createTemporaryQmlObject("import QtQuick 2.15; TextInput { width: 100; height: 20 }", scene)
            field.forceActiveFocus()
            var b = createTemporaryObject(buttonComp, scene, { x: 200, y: 200 })
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy {}", scene)
            spy.target = b; spy.signalName = "clicked"
            mouseClick(b)
            compare(spy.count, 1)
            verify(field.activeFocus, "the focus stays where it was")
            compare(b.focusPolicy, Qt.NoFocus)
        }

        function test_zLabelTextScrollsBackToItsStartOnEveryChange() {
            var t = createTemporaryObject(labelTextComp, scene, { x: 10, y: 10 })
            var value = findChild(t, "value")
            verify(value.readOnly)
            compare(value.maximumLength, 128)
            compare(value.horizontalAlignment, TextInput.AlignRight)
            var longText = ""
            for (var i = 0; i < 40; ++i) longText += "abcd"
            t.text = longText
            compare(value.text.length, 128, "at most 128 characters")
            compare(value.contentWidth > value.width, true)
            value.cursorPosition = value.text.length
            t.text = "x" + longText
            compare(value.cursorPosition, 0)
            keyClick(Qt.Key_A)
            compare(value.text.length, 128, "typing changes nothing")
        }
    }
}
