import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "CopyPage.js" as Rules

// ID-card copy settings; the step page it pushes starts the copy.
Rectangle {
    id: page
    objectName: "idCardCopyPage"
    signal backMain()
    property var window: null
    readonly property var win: window ? window : Window.window
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height
    property int mode: 0                 // 0 Center, 1 Top, 2 Bottom (A4), 3 Horizontal (A5)
    property bool waiting: false
    property string printer: ""
    property int replyTimeoutMs: 60000
    property var guide: null
    property alias copies: copies
    property alias density: density
    property alias paperSize: paperSize
    property alias paperType: paperType

    function initPage() {
        copies.value = 1
        density.currentIndex = 1
        paperType.currentIndex = 0
        chooseMode(0)
        waiting = false
    }
    function chooseMode(m) { mode = m; paperSize.currentIndex = Rules.idPaperForLayout(m) - 1 }
    function choosePaper(index) { mode = Rules.idLayoutForPaper(index + 1); paperSize.currentIndex = index }
    function nextStep() {
        if (!win || !win.mainStackView) return
        var c = Qt.createComponent("qrc:/qmlui/CopyPage/IDCGuidePage.qml")
        guide = win.mainStackView.push(c, {}, StackView.Immediate)
        guide.startEnabled = Qt.binding(function () { return !page.waiting })
        guide.start.connect(page.startCopy)
        guide.back.connect(function () { win.mainStackView.pop(StackView.Immediate) })
    }
    function startCopy() {
        if (waiting) return
        waiting = true
        printer = DeviceInfo.currentPrinterName
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, "kMsgStartIDCardCopy", JSON.stringify(Rules.idCardJson({
            density: [1, 3, 5][density.currentIndex], copies: copies.value, mode: mode, paperType: paperType.currentIndex })))
    }
    function result(code) {
        waiting = false
        replyTimer.stop()
        if (code === StatusText.ZShellErrorCode.ERR_ACK) {
            if (win && win.mainStackView) win.mainStackView.pop(null, StackView.Immediate)
            return
        }
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = StatusText.getZShellErrorString(code)
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("IDCardCopyPage")
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgIDCardCopyResult" || !page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.result(r.errorCode === undefined ? -1 : r.errorCode)
        }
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
        Text { text: qsTr("IDCardCopy"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }
    Column {
        x: 20; y: 56
        width: 270
        spacing: 10
        Image { width: 260; height: 200; fillMode: Image.PreserveAspectFit
                source: DeviceInfo.getOpenCoverIcon(DeviceInfo.currentPrinterModelName, true, 0) }
        Text { width: 260; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("ID_COPY_OPERATION_GUIDE") + " \"" + qsTr("Start Copying") + "\"" }
        Text { width: 260; wrapMode: Text.WordWrap; font.pixelSize: 13; color: ZConfig.accentColor; text: qsTr("*Use A5 paper vertically for ID copying.") }
    }
    component RowLabel: Text { width: 150; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14; color: ZConfig.textColor; elide: Text.ElideRight }
    Rectangle {
        x: 300; y: 48
        width: page.width - 320; height: page.height - 120
        radius: ZConfig.ui_background_radius
        color: "white"
        Column {
            x: 12; y: 12
            width: parent.width - 24
            spacing: 10
            Text { text: qsTr("Copy Settings"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
            Row { spacing: 8; RowLabel { text: qsTr("Copies") }
                ZSpinBox { id: copies; objectName: "copies"; width: 200; from: 1; to: 99; value: 1 } }
            Row { spacing: 8; RowLabel { text: qsTr("Density") }
                ZComboBox { id: density; objectName: "density"; width: 200; currentIndex: 1; model: [qsTr("Lighter"), qsTr("Normal"), qsTr("Darker")] } }
            Row { spacing: 8; RowLabel { text: qsTr("Output Paper Size") }
                ZComboBox { id: paperSize; objectName: "paperSize"; width: 200; model: [qsTr("A4"), qsTr("A5")]
                    onActivated: page.choosePaper(index) } }
            Row { spacing: 8; RowLabel { text: qsTr("Output Paper Type") }
                ZComboBox { id: paperType; objectName: "paperType"; width: 200; model: [qsTr("Plain"), qsTr("Recycled"), qsTr("Thick")] } }
            RowLabel { text: qsTr("Layout Sel.") }
            Grid {
                columns: 4; spacing: 4
                Repeater {
                    model: [qsTr("Center"), qsTr("Top"), qsTr("Bottom"), qsTr("Horizontal")]
                    ZRadioTextButton { objectName: "layout" + index; width: 110; textString: modelData
                        checked: page.mode === index
                        enabled: index === 3 ? paperSize.currentIndex === 1 : paperSize.currentIndex === 0
                        onClicked: page.chooseMode(index) }
                }
            }
        }
    }
    ZPushButton {
        objectName: "nextButton"
        anchors.right: parent.right; anchors.rightMargin: 20
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        width: 180
        text: qsTr("Next Step")
        onClicked: page.nextStep()
    }
}
