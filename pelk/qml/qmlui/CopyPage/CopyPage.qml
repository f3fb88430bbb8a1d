import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "CopyPage.js" as Rules

// The copy settings of the current multifunction printer, sent as one copy request.
Rectangle {
    id: page
    objectName: "copyPage"
    signal backMain()
    property var window: null
    readonly property var win: window ? window : Window.window
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height

    property bool isR72Series: false
    property var prop: ({})
    readonly property bool hasDADF: prop.hasDADF === true
    readonly property bool hasDuplex: prop.hasDuplex === true
    property int settingsHeight: 550
    property int nUp: 0
    property bool doubleSided: false
    property bool waiting: false
    property string printer: ""
    property int replyTimeoutMs: 60000
    readonly property bool scaleEnabled: Rules.scaleEnabled(nUp, doubleSided)
    property alias copies: copies
    property alias density: density
    property alias scaleBox: scale
    property alias docType: docType
    property alias docSize: docSize
    property alias docFlip: docFlip
    property alias dpi: dpi
    property alias outSize: outSize
    property alias outDuplex: outDuplex
    property alias paperType: paperType
    property alias startButton: startButton

    component RowLabel: Text { width: 150; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14; color: ZConfig.textColor; elide: Text.ElideRight }
    component TipButton: Image {
        signal clicked()
        width: 20; height: 20
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        source: "qrc:/image/misc/tips.png"
        MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
    }

    property var docList: []
    property var outList: []
    property var typeList: []

    function sizeText(key) {
        switch (key) {
        case "Letter": return qsTr("Letter")
        case "Executive": return qsTr("Executive")
        case "Plain": return qsTr("Plain")
        case "Recycled": return qsTr("Recycled")
        case "Thick": return qsTr("Thick")
        }
        return key
    }
    function entries(list) { return list.map(function (e) { return { text: sizeText(e.key), value: e.value } }) }
    function entryValue(list, index) { return list && index >= 0 && index < list.length ? list[index].value : -1 }
    readonly property int docSizeValue: docSize ? entryValue(docList, docSize.currentIndex) : -1
    readonly property int outSizeValue: outSize ? entryValue(outList, outSize.currentIndex) : -1
    readonly property int paperTypeValue: paperType ? entryValue(typeList, paperType.currentIndex) : -1

    function applyScale() { if (docSizeValue >= 0 && outSizeValue >= 0) scale.value = Rules.scaleFor(outSizeValue, docSizeValue) }
    // Lists always follow the data model; a choice that left its list falls to the default.
    function rebuildOutput() {
        var keep = outSizeValue
        outList = entries(Rules.outSizes(nUp, outDuplex.currentIndex))
        outSize.currentIndex = Rules.rowOf(Rules.outSizes(nUp, outDuplex.currentIndex), keep, 1)
        var keepType = paperTypeValue
        typeList = entries(Rules.paperTypes(outDuplex.currentIndex))
        paperType.currentIndex = Rules.rowOf(Rules.paperTypes(outDuplex.currentIndex), keepType, 0)
        applyScale()
    }
    function rebuildBoth(reset) {
        var keepDoc = reset ? 0 : docSizeValue
        var keepOut = reset ? 1 : outSizeValue
        docList = entries(Rules.docSizes(nUp))
        docSize.currentIndex = Rules.rowOf(Rules.docSizes(nUp), keepDoc, 0)
        outList = entries(Rules.outSizes(nUp, outDuplex.currentIndex))
        outSize.currentIndex = Rules.rowOf(Rules.outSizes(nUp, outDuplex.currentIndex), keepOut, 1)
        var keepType = reset ? 0 : paperTypeValue
        typeList = entries(Rules.paperTypes(outDuplex.currentIndex))
        paperType.currentIndex = Rules.rowOf(Rules.paperTypes(outDuplex.currentIndex), keepType, 0)
        applyScale()
    }
    function refreshPrinter() {
        prop = DeviceInfo.getCurrentPrinterProperty() || {}
        if (!hasDuplex && outDuplex.currentIndex !== 0) { outDuplex.currentIndex = 0; rebuildOutput() }
    }
    function initPage() {
        isR72Series = VeKitBridge.isBelongsToR72Series(String(DeviceInfo.currentPrinterModelName))
        prop = DeviceInfo.getCurrentPrinterProperty() || {}
        copies.value = 1
        density.currentIndex = 1
        scale.value = 100
        docType.currentIndex = 0
        dpi.currentIndex = 0
        outDuplex.currentIndex = 0
        docFlip.currentIndex = 0
        nUp = 0
        doubleSided = false
        flick.contentY = 0
        rebuildBoth(true)
        settingsHeight = hasDADF ? 650 : 550
        waiting = false
    }
    function chooseNUp(n) {
        nUp = n
        if (n !== 0) {
            outDuplex.currentIndex = 0
            docFlip.currentIndex = 0
            doubleSided = false
        }
        rebuildBoth(false)
    }
    function chooseSides(two) {
        doubleSided = two
        docFlip.currentIndex = two ? 1 : 0
        rebuildBoth(false)
    }
    function copyState() {
        return { density: [1, 3, 5][density.currentIndex], copies: copies.value, docType: docType.currentIndex,
                 docSize: docSizeValue, outSize: outSizeValue, nUp: nUp, dpi: dpi.currentIndex,
                 paperType: paperTypeValue, scale: scale.value, outDuplex: outDuplex.currentIndex, docFlip: docFlip.currentIndex }
    }
    function startCopy() {
        if (waiting) return
        waiting = true
        printer = DeviceInfo.currentPrinterName
        replyTimer.restart()
        var j = Rules.copyJson(copyState())
        VeKitBridge.msgSlotHandler(printer, "kMsgStartCopy", JSON.stringify(j))
    }
    function result(code) {
        waiting = false
        replyTimer.stop()
        if (code === StatusText.ZShellErrorCode.ERR_ACK) {
            if (win && win.mainStackView && win.mainStackView.currentItem === page) win.mainStackView.pop(StackView.Immediate)
            return
        }
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = StatusText.getZShellErrorString(code)
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("CopyPage")
    }
    function openTip(url, props) {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem(url)
        if (mask.loaderItem) {
            for (var k in props) mask.loaderItem[k] = props[k]
            if (mask.loaderItem.closing) mask.loaderItem.closing.connect(function () { mask.close() })
        }
        mask.open()
    }

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgCopyResult" || !page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.result(r.errorCode === undefined ? -1 : r.errorCode)
        }
    }
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.refreshPrinter() }
        function onPrinterListJsonChanged() { page.refreshPrinter() }
    }
    Timer { id: replyTimer; interval: page.replyTimeoutMs; onTriggered: if (page.waiting) page.result(-1) }

    Row {
        x: 20; y: 12
        spacing: 8
        Image {
            objectName: "backButton"
            source: "qrc:/image/arrow/arrow_left.png"
            width: 24; height: 24
            MouseArea { anchors.fill: parent; onClicked: page.backMain() }
        }
        Text { text: qsTr("Copy"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }

    Column {
        x: 20; y: 56
        width: 270
        spacing: 12
        Image {
            width: 260; height: 200
            fillMode: Image.PreserveAspectFit
            source: DeviceInfo.getOpenCoverIcon(DeviceInfo.currentPrinterModelName, false, page.doubleSided ? 1 : 0)
        }
        Text {
            width: 260
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: "#FF7A7B80"
            text: qsTr("COPY_OPERATION_GUIDE") + " \"" + qsTr("Start Copying") + "\""
        }
    }

    Rectangle {
        x: 300; y: 48
        width: page.width - 320; height: page.height - 120
        radius: ZConfig.ui_background_radius
        color: "white"
        clip: true
        Flickable {
            id: flick
            objectName: "settingsFlick"
            anchors.fill: parent
            anchors.margins: 12
            contentHeight: Math.max(page.settingsHeight, settingsColumn.height + 12)
            Column {
                id: settingsColumn
                width: flick.width
                spacing: 8
                Text { text: qsTr("Copy Settings"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
                Row { spacing: 8; RowLabel { text: qsTr("Copies") }
                    ZSpinBox { id: copies; objectName: "copies"; width: 200; from: 1; to: 99; value: 1 } }
                Row { spacing: 8; RowLabel { text: qsTr("Density") }
                    ZComboBox { id: density; objectName: "density"; width: 200; currentIndex: 1
                        model: [qsTr("Lighter"), qsTr("Normal"), qsTr("Darker")] } }
                Row { spacing: 8; RowLabel { text: qsTr("Scale") }
                    ZSpinBox { id: scale; objectName: "scale"; width: 200; from: 25; to: 400; value: 100; unitText: "%"; enabled: page.scaleEnabled } }
                Row { spacing: 8; RowLabel { text: qsTr("Type of Document") }
                    ZComboBox { id: docType; objectName: "docType"; width: 200; model: [qsTr("Photo"), qsTr("Text")] } }
                Row { spacing: 8; RowLabel { text: qsTr("Document Size") }
                    ZComboBox { id: docSize; objectName: "docSize"; width: 200; model: page.docList; textRole: "text"
                        onActivated: page.applyScale() } }
                Row { spacing: 8; visible: page.hasDADF; objectName: "sidesRow"; enabled: page.nUp === 0
                    RowLabel { text: qsTr("Simplex/Duplex") }
                    ZRadioTextButton { id: single; objectName: "singleSided"; textString: qsTr("Single-sided"); checked: !page.doubleSided
                        onClicked: page.chooseSides(false) }
                    ZRadioTextButton { id: double_; objectName: "doubleSided"; textString: qsTr("Double-sided"); checked: page.doubleSided
                        onClicked: page.chooseSides(true) } }
                Row { spacing: 8; visible: page.hasDADF
                    RowLabel { text: qsTr("SrcFlipDirection") }
                    ZComboBox { id: docFlip; objectName: "docFlip"; width: 200; enabled: page.doubleSided
                        model: [qsTr("Off"), qsTr("LongEdge"), qsTr("ShortEdge")]
                        onActivated: if (index === 0) page.chooseSides(false) }
                    TipButton { objectName: "flipTip"; onClicked: page.openTip("qrc:/qmlui/CopyPage/CopyGuide3.qml", {}) } }
                Row { spacing: 8; RowLabel { text: qsTr("DPI") }
                    ZComboBox { id: dpi; objectName: "dpi"; width: 200; model: [qsTr("300 x 300 dpi"), qsTr("600 x 600 dpi")] } }
                Row { spacing: 8; RowLabel { text: qsTr("Output Paper Size") }
                    ZComboBox { id: outSize; objectName: "outSize"; width: 200; model: page.outList; textRole: "text"
                        onActivated: page.applyScale() } }
                Row { spacing: 8; RowLabel { text: page.hasDADF ? qsTr("OutFlipDirection") : qsTr("Duplex Mode") }
                    ZComboBox { id: outDuplex; objectName: "outDuplex"; width: 200; enabled: page.hasDuplex && page.nUp === 0
                        model: [qsTr("Off"), qsTr("LongEdge"), qsTr("ShortEdge")]
                        onActivated: page.rebuildOutput() }
                    TipButton { objectName: "duplexTip"
                        onClicked: page.hasDADF ? page.openTip("qrc:/qmlui/CopyPage/CopyGuide3.qml", {})
                                                : page.openTip("qrc:/qmlui/CopyPage/CopyGuide2.qml", { nIn1: false, isR72Series: page.isR72Series }) } }
                Row { spacing: 8; RowLabel { text: qsTr("Paper Type") }
                    ZComboBox { id: paperType; objectName: "paperType"; width: 200; model: page.typeList; textRole: "text" } }
                Row { spacing: 8; RowLabel { text: qsTr("N-in-1 Copy") }
                    TipButton { objectName: "nupTip"; onClicked: page.openTip("qrc:/qmlui/CopyPage/CopyGuide2.qml", { nIn1: true, isR72Series: page.isR72Series }) } }
                Grid {
                    columns: 2; spacing: 8
                    Repeater {
                        model: [qsTr("1-in-1 Copy"), qsTr("2-in-1 Copy"), qsTr("4-in-1 Copy"), qsTr("9-in-1 Copy")]
                        ZRadioTextButton { objectName: "nup" + index; width: 190; textString: modelData; checked: page.nUp === index
                            onClicked: page.chooseNUp(index) }
                    }
                }
            }
        }
    }
    ZPushButton {
        id: startButton
        objectName: "startButton"
        anchors.right: parent.right; anchors.rightMargin: 20
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        width: 180
        text: qsTr("Start Copy")
        enabled: !page.waiting
        onClicked: page.startCopy()
    }
}
