import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "../../../qmlcommon/ModelNames.js" as ModelNames
import "KasoRules.js" as Rules

// Print-head calibration and nozzle cleaning of the inkjet models.
Item {
    id: page
    objectName: "kasoMaintenancePage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property var types: [0]
    property int aligType: 0
    property string cleanPrinter: ""

    function initPage(model) { types = Rules.calibrationTypes(ModelNames.kasoKind(model)) }
    function openTips(url, onStart) {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem(url)
        var tips = mask.loaderItem
        tips.closing.connect(function () { mask.close() })
        tips.start.connect(function () { mask.close(); onStart() })
        mask.open()
    }
    function calibrate(t) {
        aligType = t
        openTips("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/CalibrationTipsPage.qml", function () {
            VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgPrintAligPage", JSON.stringify({ aligType: page.aligType }))
            var target = page.aligType !== 0 ? win.transparentMaskId : win.maskRectId
            target.loadingItem(page.aligType !== 0 ? "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAligmentPage.qml"
                                                   : "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoAutoAligmentPage.qml")
            var next = target.loaderItem
            if (page.aligType !== 0) { next.aligType = page.aligType; next.initPage() }
            next.closing.connect(function () { target.close() })
            target.open()
        })
    }
    function clean() {
        openTips("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCleanTipsPage.qml", function () {
            page.cleanPrinter = DeviceInfo.currentPrinterName
            VeKitBridge.msgSlotHandler(page.cleanPrinter, "kMsgCleanPrint", JSON.stringify({ clean: 1 }))
        })
    }
    function openGuide() {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem("qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoCalibrationGuide.qml")
        mask.loaderItem.closing.connect(function () { mask.close() })
        mask.open()
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgCleanPrint" || page.cleanPrinter === "" || deviceID !== page.cleanPrinter) return
            page.cleanPrinter = ""
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            var ok = r.errorCode === StatusText.ZShellErrorCode.ERR_ACK
            if (page.win && page.win.toast)
                page.win.toast.show(ok ? qsTr("A cleaning task has been issued.") : qsTr("Failed to issue the cleaning task."), ok)
        }
    }
    component Heading: Text { font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    Column {
        x: 30; y: 24
        width: Math.min(540, page.width - 60)
        spacing: 14
        Row {
            spacing: 8
            Heading { text: qsTr("Nozzle Calibration") }
            Image { objectName: "guideButton"; visible: page.types.length > 1; width: 20; height: 20; source: "qrc:/image/misc/tips.png"
                    anchors.verticalCenter: parent.verticalCenter
                    MouseArea { anchors.fill: parent; onClicked: page.openGuide() } }
        }
        Repeater {
            model: page.types
            Item {
                width: parent.width; height: 36
                Text { anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14; color: ZConfig.textColor
                       text: modelData === 0 ? qsTr("Automatic Calibration: Enhancing Print Quality")
                           : modelData === 1 ? qsTr("General Calibration (For everyday printing)") : qsTr("Deep Calibration (Professional Equipment)") }
                ZPushButton { objectName: "calibrate" + modelData; anchors.right: parent.right; width: 130; text: qsTr("Calibration")
                              onClicked: page.calibrate(modelData) }
            }
        }
        Heading { text: qsTr("Nozzle Cleaning") }
        Item {
            width: parent.width; height: 36
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Nozzle Cleaning"); font.pixelSize: 14; color: ZConfig.textColor }
            ZPushButton { objectName: "cleanButton"; anchors.right: parent.right; width: 130; text: qsTr("Clean"); onClicked: page.clean() }
        }
    }
}
