import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtQuick.Dialogs 1.3 as Dialogs
import com.VeKitBridge 1.0
import pelk.filesaver 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "scanpage.js" as Rules

// The scan page: settings of the current printer, start and cancel, and the
// embedded result page shown over it as pages arrive.
Rectangle {
    id: page
    objectName: "scanPage"
    signal backMain()

    // The main window (messageBox2, toast, maskRectId); tests give their own.
    property var window: null
    readonly property var win: window ? window : Window.window

    property bool isADF: false
    property bool isDADF: false
    property string printerName: ""
    property string modelName: ""
    property string scanResolution: "300"
    property bool bScanCancel: false
    property bool bScanUSBReset: false
    property int scanUSBResetStatusAcqCount: 0
    property string savePath: ""          // the folder as shown (a local path)
    property bool scanFromFlatbed: true   // the running scan's source
    readonly property bool isInkjet: Rules.isInkjetModel(modelName)
    readonly property bool isR72: modelName !== "" && VeKitBridge.isBelongsToR72Series(modelName)
    readonly property bool isWindows: Qt.platform.os === "windows"
    property string currentSource: "Flatbed"   // follows the source list (its own entries below)
    property alias resultPage: resultPage
    property alias laserProgressBox: laserProgressBox
    property alias inkjetProgressBox: inkjetProgressBox
    property alias folderDialog: folderDialog

    color: ZConfig.pageColor

    // Entry texts as the user reads them (the lists carry the source texts).
    function entryWord(text) {
        var words = {
            "Flatbed": qsTr("Flatbed"), "Auto Document Feeder": qsTr("Auto Document Feeder"), "Duplex ADF": qsTr("Duplex ADF"),
            "Full Size": qsTr("Full Size"), "A4": qsTr("A4"), "Letter": qsTr("Letter"), "B5": qsTr("B5"), "A5": qsTr("A5"),
            "A6": qsTr("A6"), "Post Card": qsTr("Post Card"), "Grayscale": qsTr("Grayscale"), "Color": qsTr("Color"),
            "BlackWhite": qsTr("BlackWhite"), "LongEdge": qsTr("LongEdge"), "ShortEdge": qsTr("ShortEdge")
        }
        return words[text] !== undefined ? words[text] : text
    }
    function translated(entries) {
        return entries.map(function (e) { return { value: e.value, text: page.entryWord(e.text) } })
    }
    // A list takes new entries only when they differ, and then starts at its default.
    function setEntries(combo, entries, defaultIndex) {
        var next = translated(entries)
        if (JSON.stringify(next) === JSON.stringify(combo.entries)) return
        combo.entries = next
        combo.model = next
        combo.currentIndex = Math.min(defaultIndex, next.length - 1)
    }
    function updateSource() {
        var e = sourceCombo.entries
        var i = sourceCombo.currentIndex
        var s = isADF && i >= 0 && i < e.length ? e[i].value : "Flatbed"
        if (s === currentSource) return
        currentSource = s
        refreshLists()
    }
    function refreshLists() {
        setEntries(sourceCombo, Rules.sourceEntries(isDADF), 0)
        setEntries(resolutionCombo, Rules.resolutionEntries(modelName, isR72, currentSource), Rules.defaultResolutionIndex(modelName))
        setEntries(sizeCombo, Rules.pageSizeEntries(modelName, currentSource), 1)
        var colours = Rules.colourEntries(modelName)
        setEntries(colourCombo, colours, Math.max(0, Rules.indexOfValue(colours, "Color")))
        setEntries(duplexCombo, [{ value: "LongEdge", text: "LongEdge" }, { value: "ShortEdge", text: "ShortEdge" }], 0)
    }

    function urlToPath(url) { return Rules.urlToPath(url, isWindows) }
    function entryValue(combo) {
        var e = combo.entries
        return combo.currentIndex >= 0 && combo.currentIndex < e.length ? String(e[combo.currentIndex].value) : ""
    }

    function initPage() {
        printerName = DeviceInfo.currentPrinterName
        modelName = DeviceInfo.currentPrinterModelName
        var prop = DeviceInfo.getCurrentPrinterProperty() || {}
        isADF = !!(prop.hasADF || prop.hasDADF)
        isDADF = !!prop.hasDADF
        var combos = [sourceCombo, resolutionCombo, sizeCombo, colourCombo, duplexCombo]
        combos.forEach(function (c) { c.entries = []; c.model = [] })
        currentSource = "Flatbed"
        refreshLists()
        updateSource()
        scanResolution = "300"
        savePath = urlToPath(AppSettings.scanImageSavePath)
        bScanCancel = false
        bScanUSBReset = false
        scanUSBResetStatusAcqCount = 0
        resultPage.initPage()
        resultPage.visible = false
    }

    function folderChosen(url) {
        AppSettings.scanImageSavePath = String(url)
        savePath = urlToPath(url)
    }

    function startToScan(resume) {
        bScanCancel = false
        if (!VeKitBridge.verifyDir(savePath)) {
            showMessageBox(qsTr("Error verifying folder!"), -1, true)
            return
        }
        scanFromFlatbed = currentSource === "Flatbed"
        scanResolution = entryValue(resolutionCombo)
        var req = Rules.scanRequest({ isADF: isADF, source: currentSource, resolution: scanResolution,
                                      pageSize: entryValue(sizeCombo), colour: entryValue(colourCombo),
                                      duplex: entryValue(duplexCombo), folder: savePath }, resume === true)
        VeKitBridge.msgSlotHandler(printerName, "kMsgScanImage", JSON.stringify(req))
        var box = isInkjet ? inkjetProgressBox : laserProgressBox
        box.progress = 0
        box.visible = true
    }
    function cancelScan() {
        VeKitBridge.msgSlotHandler(printerName, "kMsgScanCancel", "")
        bScanCancel = true
    }

    // The error box; `literal` shows the text as given, else the scanner text of the code.
    function showMessageBox(text, code, literal) {
        laserProgressBox.visible = false
        var mb = win ? win.messageBox2 : null
        if (!mb) return
        if (mb.msgBox) mb.close()
        mb.titleType = Rules.errorTitleKind(code) === "tip" ? ZMessageBox2.TitleType.TT_Tip : ZMessageBox2.TitleType.TT_Error
        mb.messageText = literal ? text : StatusText.getScannerErrorString(code, modelName)
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("ScanPage")
    }
    function showSavingBox() {
        var mb = win ? win.messageBox2 : null
        if (!mb) return
        if (mb.msgBox) mb.close()
        mb.titleType = ZMessageBox2.TitleType.TT_Tip
        mb.messageText = qsTr("Saving in progress, Please wait...")
        mb.buttonTypes = []
        mb.show("ScanSaving")
    }

    function addPage(msg) {
        resultPage.addScanResult(Rules.resultEntry(msg))
        resultPage.curFilePath = savePath
        resultPage.visible = true
        resultPage.scanNotVisble()
    }
    function handleEnd(kind, msg) {
        var r = Rules.scanEndReaction(kind, msg, scanFromFlatbed, isInkjet)
        if (r === "add") addPage(msg)
        else if (r === "ignore") console.log("scan end after a USB reset: " + msg.errorCode)
        else if (r === "error") showMessageBox("", msg.errorCode, false)
        else if (r === "saving") showSavingBox()
    }
    function checkScanUSBReset(status) {
        var state = { active: bScanUSBReset, count: scanUSBResetStatusAcqCount }
        var step = Rules.usbResetStep(state, Number(status))
        bScanUSBReset = state.active
        scanUSBResetStatusAcqCount = state.count
        if (step === "resume") {
            console.log("Start resume scan job")
            startToScan(true)
        }
    }
    function handleMessage(deviceID, msgID, json) {
        var d = {}
        if (json !== undefined && json !== "") {
            try { d = JSON.parse(json) } catch (e) { return }
        }
        switch (msgID) {
        case "kMsgScanProgress":
            if (d.scanProgress % 10 === 0) console.log("scan progress " + d.scanProgress)
            var p = Rules.progressToShow(d.scanProgress, bScanCancel)
            if (p < 0) break
            if (inkjetProgressBox.visible) inkjetProgressBox.progress = p
            if (laserProgressBox.visible) laserProgressBox.progress = p
            break
        case "kMsgScanPageEnd":
            handleEnd("page", d)
            break
        case "kMsgScanJobEnd":
            laserProgressBox.visible = false
            inkjetProgressBox.visible = false
            if (scanFromFlatbed && !isInkjet && win && win.messageBox2 && win.messageBox2.msgBox) win.messageBox2.close()
            handleEnd("job", d)
            break
        case "kMsgPrinterInfo":
            if (d.name === printerName && bScanUSBReset) checkScanUSBReset(d.status)
            break
        case "kMsgScanUSBReset":
            bScanUSBReset = true
            break
        case "kMsgScanResultDeleted":
            resultPage.deleteLocalScanImage(d)
            break
        }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) { page.handleMessage(deviceID, msgID, msgJsonContent) }
    }

    Dialogs.FileDialog {
        id: folderDialog
        title: qsTr("Choose Save Folder")
        selectFolder: true
        selectExisting: true
        folder: AppSettings.scanImageSavePath
        onAccepted: page.folderChosen(folderDialog.fileUrl)
    }

    // left panel: back, title, device picture, guide
    Rectangle {
        id: leftPanel
        x: 10; y: 10
        width: 270; height: parent.height - 20
        radius: ZConfig.ui_background_radius
        color: "white"
        ZButton {
            id: backButton
            objectName: "backButton"
            x: 12; y: 12; width: 32; height: 32
            background: Item {}
            contentItem: Image { source: "qrc:/image/arrow/arrow_left.png"; fillMode: Image.PreserveAspectFit }
            onClicked: page.backMain()
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: backButton.verticalCenter
            x: 52
            text: qsTr("Scan")
            font.pixelSize: 20; font.bold: true
            color: "#FF32333C"
        }
        Image {
            id: devicePicture
            objectName: "devicePicture"
            y: 70
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200; height: 160
            fillMode: Image.PreserveAspectFit
            readonly property string picture: page.modelName !== "" ? DeviceInfo.getOpenCoverIcon(page.modelName, false, sourceCombo.currentIndex) : ""
            source: picture !== "" ? picture : "qrc:/image/scan/scanner.png"
        }
        Text {
            objectName: "guide"
            anchors.top: devicePicture.bottom; anchors.topMargin: 16
            x: 16; width: parent.width - 32
            text: page.currentSource === "Flatbed" ? qsTr("FLATBED_OPERATION_GUIDE") : qsTr("AUTO_DOCUMENT_FEEDER_OPERATION_GUIDE")
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#FF717171"
        }
    }

    // settings
    Rectangle {
        id: rightPanel
        anchors.left: leftPanel.right; anchors.leftMargin: 10
        anchors.right: parent.right; anchors.rightMargin: 10
        y: 10; height: parent.height - 20
        radius: ZConfig.ui_background_radius
        color: "white"
        Column {
            id: rows
            x: 24; y: 16
            width: parent.width - 48
            component Row44: Item { width: rows.width; height: 44; property alias label: lbl.text
                Text { id: lbl; width: parent.width - 212; anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 14; color: "#FF32333C"; elide: Text.ElideRight } }
            Row44 {
                objectName: "sourceRow"; visible: page.isADF; label: qsTr("Scan Source")
                ZComboBox { id: sourceCombo; objectName: "sourceCombo"; onCurrentIndexChanged: page.updateSource(); anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; height: 32; textRole: "text"; valueRole: "value"; model: []; property var entries: [] }
            }
            Row44 {
                label: qsTr("Resolution")
                ZComboBox { id: resolutionCombo; objectName: "resolutionCombo"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; height: 32; textRole: "text"; valueRole: "value"; model: []; property var entries: [] }
            }
            Row44 {
                label: qsTr("Page Size")
                ZComboBox { id: sizeCombo; objectName: "sizeCombo"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; height: 32; textRole: "text"; valueRole: "value"; model: []; property var entries: [] }
            }
            Row44 {
                label: qsTr("Color Mode")
                ZComboBox { id: colourCombo; objectName: "colourCombo"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; height: 32; textRole: "text"; valueRole: "value"; model: []; property var entries: [] }
            }
            Row44 {
                objectName: "duplexRow"; visible: page.currentSource === "DADF"; label: qsTr("OriginalDuplexDocument\u200c")
                ZComboBox { id: duplexCombo; objectName: "duplexCombo"; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; height: 32; textRole: "text"; valueRole: "value"; model: []; property var entries: [] }
            }
            Row44 {
                label: qsTr("Save path")
                ZButton {
                    id: pathButton
                    objectName: "pathButton"
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    width: 200; height: 32
                    hoverEnabled: true
                    background: Rectangle { radius: ZConfig.ui_input_box_radius; border.color: pathButton.hovered ? ZConfig.ui_input_box_Highlight_color : ZConfig.ui_input_box_normal_color }
                    contentItem: Item {
                        Text { id: pathText; objectName: "pathText"; anchors.left: parent.left; anchors.right: changeText.left; anchors.rightMargin: 6; anchors.verticalCenter: parent.verticalCenter
                               text: page.savePath; elide: Text.ElideMiddle; font.pixelSize: 13; color: "#FF32333C" }
                        Text { id: changeText; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: qsTr("Change"); font.pixelSize: 13; color: ZConfig.accentColor }
                    }
                    ToolTip.visible: hovered && pathText.truncated
                    ToolTip.text: page.savePath
                    onClicked: folderDialog.open()
                }
            }
            Row44 {
                label: qsTr("Scan Result")
                ZButton {
                    objectName: "viewResultsButton"
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    width: 200; height: 32
                    background: Rectangle { radius: ZConfig.ui_input_box_radius; border.color: ZConfig.ui_input_box_normal_color }
                    contentItem: Text { text: qsTr("View scanned files"); horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; font.pixelSize: 13; color: ZConfig.accentColor; elide: Text.ElideRight }
                    onClicked: resultPage.visible = true
                }
            }
        }
        ZPushButton {
            objectName: "startScanButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 20
            width: 200; height: 40
            text: qsTr("Start Scan")
            onClicked: page.startToScan(false)
        }
    }

    ScanResultPage {
        id: resultPage
        objectName: "resultPage"
        anchors.fill: parent
        visible: false
        scanPage: page
        z: 100
        onBackMain: resultPage.visible = false
    }

    ZProgressBox {
        id: laserProgressBox
        objectName: "laserProgressBox"
        message: qsTr("Scanning...")
        btnType: ZProgressBox.ButtonType.MB_CANCEL
        onScanCancel: page.cancelScan()
    }
    ZProgressBox {
        id: inkjetProgressBox
        objectName: "inkjetProgressBox"
        message: qsTr("Scanning...")
        btnType: ZProgressBox.ButtonType.MB_SCAN_INKJET
        onScanCancel: page.cancelScan()
    }
}
