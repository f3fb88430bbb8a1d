import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "../../qmlcommon/ModelNames.js" as ModelNames
import "PowerSavePage.js" as Rules

// Sleep time: the model's default, or a custom number of minutes.
Item {
    id: page
    objectName: "powerSavePage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property var preset: Rules.preset("", false)
    property string printer: ""
    property string waiting: ""          // the message id a reply is awaited for
    property int replyTimeoutMs: 60000
    readonly property bool custom: modeBox.currentIndex === 1
    property alias modeBox: modeBox
    property alias slider: slider
    property alias valueField: valueField

    function initPage(model) {
        preset = Rules.preset(ModelNames.kasoKind(model), VeKitBridge.isBelongsToR72Series(String(model)))
        slider.value = Math.min(slider.value, preset.max)
    }
    function unitText(u) { return u === "seconds" ? qsTr("seconds") : qsTr("minutes") }
    function openMask() {
        if (settingPage && settingPage.loadingToast) { settingPage.loadingToast(); return }
        if (!win || !win.maskRectId) return
        win.maskRectId.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (win.maskRectId.loaderItem) win.maskRectId.loaderItem.msg1Text = qsTr("Loading")
        win.maskRectId.open()
    }
    function closeMask() { if (win && win.maskRectId) win.maskRectId.close() }
    function send(msgID, json) {
        printer = DeviceInfo.currentPrinterName
        waiting = msgID
        replyTimer.restart()
        VeKitBridge.msgSlotHandler(printer, msgID, json)
    }
    function read() { openMask(); send("kMsgGetPowerSaveTime", "") }
    function apply() {
        openMask()
        send("kMsgSetPowerSaveTime", JSON.stringify({ powerSaveTime: Rules.valueToSend(custom, slider.value, preset) }))
    }
    function showFailure() {
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = qsTr("Operation failed!")
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("PowerSavePage")
    }
    function handle(msgID, r) {
        waiting = ""
        replyTimer.stop()
        closeMask()
        var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
        if (msgID === "kMsgGetPowerSaveTime") {
            if (!ok || r.powerSaveTime === undefined) return
            var s = Rules.selectionFor(r.powerSaveTime, preset)
            modeBox.currentIndex = s.custom ? 1 : 0
            if (s.custom) { slider.value = s.slider; valueField.text = String(s.slider) }
        } else if (ok) {
            if (win && win.toast) win.toast.show(qsTr("Save_set_success"), true)
        } else {
            showFailure()
        }
    }

    Component.onCompleted: Qt.callLater(read)
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { page.waiting = ""; page.initPage(DeviceInfo.currentPrinterModelName); page.read() }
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
        width: page.width - 60
        spacing: 20
        Text { text: qsTr("Sleep"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Row {
            spacing: 16
            Text { text: qsTr("Time to enter sleep mode"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZComboBox {
                id: modeBox
                objectName: "modeBox"
                width: 220
                model: [qsTr("Default") + "(" + page.preset.shown + page.unitText(page.preset.unit) + ")", qsTr("Customize")]
            }
        }
        Row {
            objectName: "customRow"
            visible: page.custom
            spacing: 10
            Text { text: "1"; font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZSlider {
                id: slider
                objectName: "slider"
                width: 220
                from: 1; to: page.preset.max; stepSize: 1; snapMode: Slider.SnapAlways
                value: 1
                onMoved: valueField.text = String(Math.round(value))
                onValueChanged: if (!valueField.activeFocus) valueField.text = String(Math.round(value))
            }
            Text { text: String(page.preset.max); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            Rectangle {
                width: 60; height: 32; radius: ZConfig.ui_input_box_radius
                border.color: valueField.activeFocus ? ZConfig.ui_input_box_Highlight_color : ZConfig.ui_input_box_normal_color
                TextInput {
                    id: valueField
                    objectName: "valueField"
                    anchors.fill: parent
                    horizontalAlignment: TextInput.AlignHCenter
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14
                    text: "1"
                    validator: RegularExpressionValidator { regularExpression: /^[0-9]{0,3}$/ }
                    onTextEdited: if (text !== "") { var v = Rules.typedValue(text, slider.value, page.preset.max); slider.value = v; if (String(v) !== text) text = String(v) }
                    onEditingFinished: { var v = Rules.typedValue(text, slider.value, page.preset.max); slider.value = v; text = String(v) }
                }
            }
            Text { text: qsTr("Minutes"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    ZPushButton {
        objectName: "applyButton"
        anchors.right: parent.right; anchors.rightMargin: 30
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        width: 140
        text: qsTr("Apply")
        enabled: page.waiting === ""
        onClicked: page.apply()
    }
}
