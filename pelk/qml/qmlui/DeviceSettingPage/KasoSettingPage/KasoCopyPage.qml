import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "KasoRules.js" as Rules

// Copy on the inkjet multifunction models: copies, colour, quality and size.
Rectangle {
    id: page
    objectName: "kasoCopyPage"
    signal backMain()
    property var window: null
    readonly property var win: window ? window : Window.window
    property bool waiting: false
    property string printer: ""
    property int replyTimeoutMs: 60000
    property alias copies: copies
    property alias colorBox: colorBox
    property alias qualityBox: qualityBox
    property alias sizeBox: sizeBox
    property alias startButton: startButton
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height

    function initPage() { copies.value = 1; sizeBox.currentIndex = 0; qualityBox.currentIndex = 0; waiting = false }
    function startCopy() {
        if (waiting) return
        waiting = true
        printer = DeviceInfo.currentPrinterName
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, "kMsgKasoCopy",
            JSON.stringify(Rules.kasoCopyJson(copies.value, colorBox.currentIndex, sizeBox.currentIndex, qualityBox.currentIndex)))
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
        mb.show("KasoCopyPage")
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgKasoCopy" || !page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.result(r.errorCode === undefined ? -1 : r.errorCode)
        }
    }
    Timer { id: replyTimer; interval: page.replyTimeoutMs; onTriggered: if (page.waiting) page.result(-1) }

    Row {
        x: 20; y: 12
        spacing: 8
        Image { objectName: "backButton"; source: "qrc:/image/arrow/arrow_left.png"; width: 24; height: 24
                MouseArea { anchors.fill: parent; onClicked: page.backMain() } }
        Text { text: qsTr("Copy"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }
    Column {
        x: 20; y: 56
        width: 300
        spacing: 12
        Image { width: 280; height: 210; fillMode: Image.PreserveAspectFit
                source: DeviceInfo.getOpenCoverIcon(DeviceInfo.currentPrinterModelName, false, 0) }
        Text { width: 280; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("Place the original in the scanning area, cover the panel, set the copying parameters, and click Start Copying.") }
    }
    component RowLabel: Text { width: 150; height: 36; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14; color: ZConfig.textColor }
    Rectangle {
        x: 340; y: 48
        width: page.width - 360; height: 260
        radius: ZConfig.ui_background_radius; color: "white"
        Column {
            x: 16; y: 14
            spacing: 10
            Text { text: qsTr("Copy Settings"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
            Row { spacing: 8; RowLabel { text: qsTr("Copies") } ZSpinBox { id: copies; objectName: "copies"; width: 200; from: 1; to: 99; value: 1 } }
            Row { spacing: 8; RowLabel { text: qsTr("CopyColor") } ZComboBox { id: colorBox; objectName: "colorBox"; width: 200; model: [qsTr("Color"), qsTr("Black")] } }
            Row { spacing: 8; RowLabel { text: qsTr("Copy Quality") } ZComboBox { id: qualityBox; objectName: "qualityBox"; width: 200; model: [qsTr("Standard"), qsTr("Best")] } }
            Row { spacing: 8; RowLabel { text: qsTr("Copy Size") } ZComboBox { id: sizeBox; objectName: "sizeBox"; width: 200; model: ["A4", "A5", "B5"] } }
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
