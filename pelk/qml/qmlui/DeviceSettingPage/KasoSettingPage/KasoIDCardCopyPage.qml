import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"

// ID-card copy on the inkjet multifunction models; the step page starts it.
Rectangle {
    id: page
    objectName: "kasoIDCardCopyPage"
    signal backMain()
    property var window: null
    readonly property var win: window ? window : Window.window
    property bool waiting: false
    property string printer: ""
    property int replyTimeoutMs: 60000
    property var guide: null
    property alias copies: copies
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height

    function initPage() { copies.value = 1; waiting = false }
    function nextStep() {
        if (!win || !win.mainStackView) return
        var c = Qt.createComponent("qrc:/qmlui/CopyPage/IDCGuidePage.qml")
        var g = DeviceInfo.getIDCopyGuideImages(DeviceInfo.currentPrinterModelName)
        guide = win.mainStackView.push(c, { image1: g.image1, image2: g.image2 }, StackView.Immediate)
        guide.startEnabled = Qt.binding(function () { return !page.waiting })
        guide.start.connect(page.startCopy)
        guide.back.connect(function () { win.mainStackView.pop(StackView.Immediate) })
    }
    function startCopy() {
        if (waiting) return
        waiting = true
        printer = DeviceInfo.currentPrinterName
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, "kMsgKasoIDCardCopy", JSON.stringify({ copies: copies.value }))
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
        mb.show("KasoIDCardCopyPage")
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgKasoIDCardCopy" || !page.waiting || deviceID !== page.printer) return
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
        Text { text: qsTr("IDCardCopy"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }
    Column {
        x: 20; y: 56
        width: 300
        spacing: 12
        Image { width: 280; height: 210; fillMode: Image.PreserveAspectFit
                source: DeviceInfo.getOpenCoverIcon(DeviceInfo.currentPrinterModelName, true, 0) }
        Text { width: 280; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: qsTr("Put ID in scan area, cover, set copy params, hit Start Copy.") }
    }
    Rectangle {
        x: 340; y: 48
        width: page.width - 360; height: 170
        radius: ZConfig.ui_background_radius; color: "white"
        Column {
            x: 16; y: 14
            spacing: 10
            Text { text: qsTr("Copy Settings"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
            Row { spacing: 8
                Text { width: 150; height: 36; verticalAlignment: Text.AlignVCenter; text: qsTr("Copies"); font.pixelSize: 14; color: ZConfig.textColor }
                ZSpinBox { id: copies; objectName: "copies"; width: 200; from: 1; to: 99; value: 1 } }
            Text { width: 380; wrapMode: Text.WordWrap; text: qsTr("*ID card photocopies must be in black and white."); font.pixelSize: 13; color: ZConfig.accentColor }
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
