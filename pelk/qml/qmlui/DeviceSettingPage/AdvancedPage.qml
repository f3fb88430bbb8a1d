import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "AdvancedPage.js" as Rules

// Margins, image density and, for one brand, the low-humidity mode.
Item {
    id: page
    objectName: "advancedPage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    readonly property bool switchShown: Rules.switchShown(typeof OEM_BRAND === "undefined" ? "" : OEM_BRAND)
    property var lastRead: null          // the last successful read of `printer`
    property var pendingWrite: null
    property string printer: ""
    property string waiting: ""
    property int replyTimeoutMs: 60000
    property alias topMargin: topMargin
    property alias leftMargin: leftMargin
    property alias density: density
    property alias humidity: humidity

    function openMask() {
        if (settingPage && settingPage.loadingToast) { settingPage.loadingToast(); return }
        if (!win || !win.maskRectId) return
        win.maskRectId.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (win.maskRectId.loaderItem) win.maskRectId.loaderItem.msg1Text = qsTr("Loading")
        win.maskRectId.open()
    }
    function closeMask() { if (win && win.maskRectId) win.maskRectId.close() }
    function send(msgID, json) {
        waiting = msgID
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, msgID, json)
    }
    function read() {
        printer = DeviceInfo.currentPrinterName
        lastRead = null
        openMask()
        send("kMsgGetUserConfig", "")
    }
    function apply() {
        var j = Rules.setJson({ leadingEdge: topMargin.value, sideToSide: leftMargin.value, imageDensity: density.value,
                                lowHumidity: humidity.checked }, lastRead, switchShown)
        if (!j || printer !== DeviceInfo.currentPrinterName) return
        pendingWrite = j
        openMask()
        send("kMsgSetUserConfig", JSON.stringify(j))
    }
    function showFailure() {
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = qsTr("Operation failed!")
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("AdvancedPage")
    }
    function handle(msgID, r) {
        waiting = ""
        replyTimer.stop()
        closeMask()
        var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
        if (msgID === "kMsgGetUserConfig") {
            if (!ok || r.leadingEdge === undefined) return
            var s = Rules.shownFromReply(r)
            topMargin.value = s.leadingEdge
            leftMargin.value = s.sideToSide
            density.value = s.imageDensity
            humidity.checked = s.lowHumidity
            lastRead = r
        } else if (ok) {
            if (win && win.toast) win.toast.show(qsTr("Save_set_success"), true)
            // What was written is now the device's state.
            lastRead = Object.assign({}, lastRead, pendingWrite)
        } else {
            showFailure()
        }
    }

    Component.onCompleted: Qt.callLater(read)
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.read() }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== page.waiting || deviceID !== page.printer) return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            page.handle(msgID, r)
        }
    }
    Timer {
        id: replyTimer
        interval: page.replyTimeoutMs
        onTriggered: { var m = page.waiting; if (m !== "") page.handle(m, { errorCode: -1 }) }
    }

    Column {
        x: 30; y: 24
        width: Math.min(460, page.width - 60)
        spacing: 16
        Text { text: qsTr("Advanced"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        ZLabelSpinBox { id: topMargin; objectName: "topMargin"; width: parent.width; lSpinBoxWidth: 150; labelText: qsTr("Top margin"); unitText: qsTr("mm"); min: -2; max: 2 }
        ZLabelSpinBox { id: leftMargin; objectName: "leftMargin"; width: parent.width; lSpinBoxWidth: 150; labelText: qsTr("Left margin"); unitText: qsTr("mm"); min: -6; max: 6 }
        ZLabelSpinBox { id: density; objectName: "density"; width: parent.width; lSpinBoxWidth: 150; labelText: qsTr("Image density"); unitText: qsTr("Level"); min: -3; max: 3 }
        ZSwitch { id: humidity; objectName: "humidity"; width: parent.width; labelLeftMargin: 0; text: qsTr("Low humidity mode"); visible: page.switchShown }
    }
    ZPushButton {
        objectName: "applyButton"
        anchors.right: parent.right; anchors.rightMargin: 30
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        width: 140
        text: qsTr("Apply")
        enabled: page.waiting === "" && page.lastRead !== null
        onClicked: page.apply()
    }
}
