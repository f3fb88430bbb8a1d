import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"

// Check boxes, radio buttons, labels and the slider.
Item {
    id: scene
    width: 800
    height: 480

    Component { id: checkComp; ZCheckBox { text: "Duplex" } }
    Component { id: radioComp; Column { property alias a: a; property alias b: b
        ZRadioTextButton { id: a; textString: "A4"; checked: true }
        ZRadioTextButton { id: b; textString: "Letter" } } }
    Component { id: labelComp; ZLabel { width: 60; text: "A rather long printer name" } }
    Component { id: sliderComp; ZSlider { width: 200 } }

    TestCase {
        name: "Choices"
        when: windowShown

        function test_checkBoxPicturesFollowItsState() {
            var c = createTemporaryObject(checkComp, scene, { x: 10, y: 10 })
            compare(c.iconHeight, 22)
            compare(c.textFontSize, 15)
            verify(c.indicator.source.toString().indexOf("/normal.png") > 0 || c.indicator.source.toString().indexOf("/hover.png") > 0)
            mouseClick(c)
            verify(c.checked)
            verify(c.indicator.source.toString().indexOf("checked") > 0)
            c.enabled = false
            verify(c.indicator.source.toString().indexOf("checked_disabled") > 0)
        }

        function test_radioButtonsExcludeOneAnother() {
            var col = createTemporaryObject(radioComp, scene, { x: 10, y: 60 })
            mouseClick(col.b)
            verify(col.b.checked)
            verify(!col.a.checked, "auto-exclusive")
            verify(col.b.indicator.source.toString().indexOf("checked") > 0)
            verify(col.a.indicator.source.toString().indexOf("checked") < 0)
            compare(col.a.focusPolicy, Qt.NoFocus)
        }

        function test_aCutLabelShowsItsTextAsATooltip() {
            var l = createTemporaryObject(labelComp, scene, { x: 10, y: 200 })
            verify(l.truncated)
            verify(Qt.colorEqual(l.color, "#FF32333C"))
            mouseMove(l, 5, 5)
            tryVerify(function () { return findChild(l, "tooltip").visible })
            compare(findChild(l, "tooltip").text, "A rather long printer name")
        }

        function test_sliderStartsInTheMiddle() {
            var s = createTemporaryObject(sliderComp, scene, { x: 10, y: 300 })
            compare(s.value, 0.5)
            mouseClick(s, s.width - 5, s.height / 2)
            verify(s.value > 0.9)
        }
    }
}
