import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "KasoRules.js" as Rules

// The manual calibration: the best pattern number of every item, then one submission.
Rectangle {
    id: page
    objectName: "kasoAligmentPage"
    signal closing()
    property var window: null
    readonly property var win: window ? window : Window.window
    property int aligType: 1
    property int pageNo: 0
    property var values: ({})           // item number -> value, kept across both pages
    property bool waiting: false
    property string printer: ""
    property int replyTimeoutMs: 60000
    readonly property var items: Rules.pageItems(aligType, pageNo)
    readonly property bool lastPage: aligType !== 2 || pageNo === 1
    readonly property bool atEnd: Rules.atEnd(list.contentY - list.originY, list.height, list.contentHeight)
    property alias list: list
    property alias overlay: overlay
    width: ZConfig.ui_windows_width; height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height
    anchors.centerIn: parent
    color: ZConfig.pageColor

    function initPage() {
        var v = {}
        for (var i = 1; i <= Rules.itemCount(aligType); ++i) v[i] = 0
        values = v
        pageNo = 0
        overlay.source = ""
        list.visible = true
        list.positionViewAtBeginning()
    }
    // The shown pickers' values into the kept items.
    function store() {
        var v = values
        for (var i = 0; i < list.count; ++i) {
            var d = list.itemAtIndex(i)
            if (d) v[d.itemNo] = d.value
        }
        values = v
    }
    function showPage(n) { store(); pageNo = n; list.positionViewAtBeginning() }
    function submit() {
        if (waiting) return
        store()
        waiting = true
        printer = DeviceInfo.currentPrinterName
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, "kMsgSetAligList", JSON.stringify({ aligType: aligType, array: Rules.aligArray(aligType, values) }))
    }
    function showResult(ok) {
        waiting = false
        replyTimer.stop()
        list.visible = false
        overlay.source = "KasoAligmentResultPage.qml"
        overlay.item.showAligResult(ok)
        overlay.item.closing.connect(function () {
            if (win && win.mainStackView && win.mainStackView.depth > 1) win.mainStackView.pop(null, StackView.Immediate)
            page.closing()
        })
        overlay.item.back.connect(function () { overlay.source = ""; list.visible = true })
    }
    function askExit() {
        overlay.source = "KasoExitCaliPage.qml"
        overlay.item.exit.connect(function () { page.closing() })
        overlay.item.cancel.connect(function () { overlay.source = "" })
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgSetAligList" || !page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.showResult(r.errorCode === StatusText.ZShellErrorCode.ERR_ACK)
        }
    }
    Timer { id: replyTimer; interval: page.replyTimeoutMs; onTriggered: if (page.waiting) page.showResult(false) }

    Row {
        x: 20; y: 12
        spacing: 8
        Image {
            objectName: "backButton"
            source: "qrc:/image/arrow/arrow_left.png"
            width: 24; height: 24
            MouseArea { anchors.fill: parent; onClicked: page.askExit() }
        }
        Text {
            objectName: "heading"
            font.pixelSize: 16; font.bold: true; color: ZConfig.textColor
            text: page.aligType === 1 ? qsTr("Compare with Calibration Page (Standard Mode) for the best fit.")
                : page.pageNo === 0 ? qsTr("Compare with Calibration Page (Deep Mode 1/2) for the best fit.")
                                    : qsTr("Compare with Calibration Page (Deep Mode 2/2) for the best fit.")
        }
    }
    ListView {
        id: list
        objectName: "itemList"
        x: 20; y: 48
        width: parent.width - 40; height: parent.height - 120
        clip: true
        spacing: 8
        model: page.items
        cacheBuffer: 2000
        delegate: Rectangle {
            readonly property int itemNo: modelData
            readonly property alias value: picker.curValue
            property alias picker: picker
            objectName: "item_" + modelData
            width: list.width; height: 70; radius: 10; color: "white"
            Text { x: 16; anchors.verticalCenter: parent.verticalCenter; width: 110; font.pixelSize: 14; color: ZConfig.textColor
                   text: qsTr("NO") + modelData + qsTr("item") }
            Row {
                x: 130; anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                SamplePattern { good: true }
                SamplePattern { good: false }
            }
            GetCaliValueItem {
                id: picker
                anchors.right: parent.right; anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: count_ === 25 ? 25 * 19 : 13 * 26
                count_: Rules.valueCount(modelData)
                curValue: page.values[modelData] === undefined ? 0 : page.values[modelData]
            }
        }
    }
    Row {
        anchors.right: parent.right; anchors.rightMargin: 20
        anchors.bottom: parent.bottom; anchors.bottomMargin: 14
        spacing: 16
        ZPushButton { objectName: "previousButton"; width: 150; visible: page.aligType === 2 && page.pageNo === 1
                      btnType: ZPushButton.BtnType.Cancel; text: qsTr("Previous page"); onClicked: page.showPage(0) }
        ZPushButton { objectName: "nextButton"; width: 150; visible: !page.lastPage; text: qsTr("Next Page"); onClicked: page.showPage(1) }
        ZPushButton { objectName: "submitButton"; width: 150; visible: page.lastPage; text: qsTr("Submit")
                      enabled: page.atEnd && !page.waiting; onClicked: page.submit() }
    }
    Loader { id: overlay; objectName: "overlay"; anchors.fill: parent }
    component SamplePattern: Rectangle {
        property bool good: true
        width: 44; height: 30; radius: 4; color: "#FFF5F5F5"; border.color: good ? "#FF52C41A" : "#FFFF4D4F"
        Repeater {
            model: 4
            Rectangle { x: 6 + index * 9 + (good ? 0 : (index % 2) * 3); y: 5; width: 3; height: 20; color: "#FF32333C" }
        }
    }
}
