import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcontrols"
import "qrc:/qmlcommon"

// The mask, the older message box, loading and labelled inputs, and the device items.
Item {
    id: scene
    width: 800
    height: 480

    Component { id: maskComp; ZMaskRect { anchors.fill: parent } }
    Component { id: oldBoxComp; ZMessageBox { anchors.fill: parent } }
    Component { id: labelSpinComp; ZLabelSpinBox { width: 400; labelText: "Copies"; min: 1; max: 99; unitText: "" } }
    Component { id: loadingComboComp; ZLoadingComboBox { width: 200; listViewHeaderText: "Networks"; model: ListModel { ListElement { ssidName: "Lab" } } } }
    Component { id: textInputComp; ZTextInput { width: 300; name: "Name"; text: "abc" } }
    Component { id: deviceItemComp; ZDeviceItem { name: "Office"; connectionIcon: "qrc:/image/connection/usb.png"; mainStatusText: "Ready" } }
    Component { id: tabComp; ZTabButton { width: 120; height: 40; text: "Tab" } }
    Component { id: loadingToastComp; ZLoadingToast { msg1Text: "Removing..."; msg2Text: "Please wait" } }
    Component { id: clickCounter; MouseArea { anchors.fill: parent; property int n: 0; onClicked: n++ } }

    TestCase {
        name: "More"
        when: windowShown

        function test_maskSwallowsClicksAndUnloadsOnClose() {
            var under = createTemporaryObject(clickCounter, scene)
            var m = createTemporaryObject(maskComp, scene)
            verify(!m.visible)
            m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
            compare(m.loaderStatus, Loader.Ready)
            m.open()
            verify(m.visible)
            mouseClick(scene, 5, 5)
            mouseClick(scene, 5, 5, Qt.RightButton)
            compare(under.n, 0, "left and right clicks are swallowed")
            m.close()
            verify(!m.visible)
            compare(m.loaderItem, null)
            mouseClick(scene, 5, 5)
            compare(under.n, 1)
        }

        function test_olderMessageBoxOrdersItsButtonsAndClosesOnAKey() {
            var b = createTemporaryObject(oldBoxComp, scene)
            b.btnType = ZMessageBox.ButtonType.MB_OK | ZMessageBox.ButtonType.MB_CANCEL | ZMessageBox.ButtonType.MB_YES
            compare(b.buttonOrder(), [16, 1, 4])
            b.overturn = true
            compare(b.buttonOrder(), [1, 4, 16])
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'closing' }", scene)
            spy.target = b
            b.show("old")
            keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "old")
            compare(b.overturn, false, "defaults restored")
        }

        function test_labelSpinBoxIsBoundBothWays() {
            var l = createTemporaryObject(labelSpinComp, scene)
            compare(l.rangeText, "(1~99)")
            var spin = findChild(l, "spinBox")
            l.value = 5
            compare(spin.value, 5)
            spin.increase()
            compare(l.value, 6)
        }

        function test_loadingComboRefreshes() {
            var c = createTemporaryObject(loadingComboComp, scene, { x: 10, y: 10 })
            var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy { signalName: 'refreshList' }", scene)
            spy.target = c
            c.indicatorIndex = c.index_loading
            verify(findChild(c, "loading").visible)
            mouseClick(c)
            tryCompare(c.popup, "opened", true)
            var refresh = findChild(c.popup.contentItem, "refresh")
            waitForRendering(scene)
            mouseClick(refresh)
            compare(spy.count, 1)
            tryCompare(c.popup, "visible", false)
            compare(c.displayText, "Lab")
        }

        function test_textInputLayouts() {
            var t = createTemporaryObject(textInputComp, scene)
            compare(t.currentText, "abc")
            t.itemIndex = 1
            t.maxLength = 2
            compare(findChild(t, "bareField").text, "ab")
            compare(t.currentText, "ab")
            compare(findChild(t, "namedField").maximumLength, 128)
        }

        function test_deviceItem() {
            var d = createTemporaryObject(deviceItemComp, scene, { x: 300, y: 100 })
            compare(d.width, 800 * 0.262)
            verify(findChild(d, "connectionIcon").source.toString().indexOf("usb.png") > 0)
            d.checked = true
            verify(findChild(d, "connectionIcon").source.toString().indexOf("usb_checked.png") > 0)
            verify(Qt.colorEqual(findChild(d, "onlineText").color, "#ffff8f6c"))
            d.checked = false
            verify(findChild(d, "connectionIcon").source.toString().indexOf("usb.png") > 0)
            compare(findChild(d, "onlineText").text, "Online")
            verify(!findChild(d, "dot").visible)
            d.statusType = StatusText.StatusCategorization.Status_Error
            verify(findChild(d, "dot").visible)
            verify(Qt.colorEqual(findChild(d, "dot").color, "#FFF94B4B"))
            d.statusType = StatusText.StatusCategorization.Status_Warning
            verify(Qt.colorEqual(findChild(d, "dot").color, "#FFFFB200"))
            d.statusType = StatusText.StatusCategorization.Status_Offline
            compare(d.opacity, 1, "the opacity follows the next status text")
            d.mainStatusText = "Offline"
            compare(d.opacity, 0.5)
            compare(findChild(d, "onlineText").text, "Offline")
        }

        function test_tabButtonTooltipAndText() {
            var t = createTemporaryObject(tabComp, scene, { x: 10, y: 300 })
            t.ToolTip.text = "All Devices"
            var tip = findChild(t, "tooltip")
            compare(tip.delay, 1000)
            compare(tip.timeout, 5000)
            compare(tip.text, "All Devices")
        }

        function test_loadingToastOnlySwitchesVisibility() {
            var l = createTemporaryObject(loadingToastComp, scene)
            verify(l.visible)
            l.hide()
            verify(!l.visible)
            l.show()
            verify(l.visible)
            l.close()
            verify(!l.visible)
            compare(l.z, 10000)
        }
    }
}
