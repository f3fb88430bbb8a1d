import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../qmlcontrols"

// The editing window of one scanned page: crop, rotate, restore, contrast and
// brightness, then save into the page file.
ZWindow {
    id: win
    objectName: "scanImageEditWindow"
    property string imageFile: ""
    property bool isSaving: false
    property bool controlsEnabled: true
    property bool cropMode: false
    property var resultPage: null
    property var mainWindow: null
    property var editor: typeof ImgProcess !== "undefined" ? ImgProcess : null
    signal refresh(string imageFile)

    minButtonVisible: false
    modality: Qt.ApplicationModal
    width: ZConfig.ui_windows_height * 0.8
    height: ZConfig.ui_windows_width * 0.8 - titleBarHeight
    title: qsTr("Scanning Results - Page %1").arg(resultPage ? resultPage.currentIndex + 1 : 1)

    function initWithImage(path) {
        contrastSlider.value = 0
        brightnessSlider.value = 0
        if (editor) editor.loadImage(path)
        image.source = ""
        image.source = "image://EditImage"
        imageFile = path
        fitImage()
    }
    function fitImage() {
        if (!editor) return
        var w = editor.imageWidth(), h = editor.imageHeight()
        if (w <= 0 || h <= 0) return
        var ratio = h / w
        var sw, sh
        if (ratio > 1) { sh = 368; sw = 368 / ratio } else { sw = 368; sh = 368 * ratio }
        if (w < sw && h < sh) { sw = w; sh = h }
        image.width = sw
        image.height = sh
    }
    function setControlsEnabled(on) {
        controlsEnabled = on
    }
    function toggleCrop() {
        cropMode = !cropMode
        cropLoader.source = cropMode ? "qrc:/qmlui/ScanPage/Screenshot.qml" : ""
        setControlsEnabled(!cropMode)
    }
    function applyCut(x, y, w, h) {
        if (!editor) return
        var f = image.width > 0 ? editor.imageWidth() / image.width : 0
        editor.cutImage(Math.round(x * f), Math.round(y * f), Math.round(w * f), Math.round(h * f))
    }
    function adjust() { if (editor) editor.contrast_brightness(contrastSlider.value, brightnessSlider.value) }
    function save() {
        if (!editor) return
        editor.contrast_brightness(contrastSlider.value, brightnessSlider.value)
        editor.save()
    }

    Connections {
        target: win.editor
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() {
            image.source = ""
            image.source = "image://EditImage"
            win.fitImage()
        }
        function onSaveStarted() {
            win.isSaving = true
            loadingToast.show()
            win.setControlsEnabled(false)
        }
        function onSaveFinished(success) {
            win.isSaving = false
            loadingToast.hide()
            if (success) {
                win.refresh(win.imageFile)
                win.close()
                return
            }
            win.setControlsEnabled(true)
            win.close()
            if (win.mainWindow && win.mainWindow.toast) win.mainWindow.toast.show(qsTr("Save failed, please try again"), false)
        }
    }

    Item {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        width: 372; height: 564
        Rectangle {
            id: imageArea
            x: 1; y: 4
            width: 370; height: 370
            border.color: "#FFD1D3D6"
            color: "white"
            Image {
                id: image
                objectName: "editImage"
                anchors.centerIn: parent
                width: 368; height: 368
                cache: false
                fillMode: Image.PreserveAspectFit
                Loader {
                    id: cropLoader
                    objectName: "cropLoader"
                    anchors.fill: parent
                    onLoaded: {
                        item.closing.connect(function () { if (win.cropMode) win.toggleCrop() })
                        item.cut.connect(win.applyCut)
                    }
                }
            }
        }
        Row {
            id: tools
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: imageArea.bottom; anchors.topMargin: 8
            spacing: 40
            component ToolButton: ZButton {
                property string iconBase: ""
                property alias label: lbl.text
                width: 60; height: 48
                background: Item {}
                contentItem: Column { spacing: 2
                    Image { anchors.horizontalCenter: parent.horizontalCenter; source: parent.parent.iconBase + (parent.parent.enabled ? "" : "_disabled") + ".png" }
                    Text { id: lbl; anchors.horizontalCenter: parent.horizontalCenter; font.pixelSize: 12; color: parent.parent.enabled ? "#FF32333C" : "#FFA7A7A7" } }
            }
            ToolButton { objectName: "cropButton"; iconBase: "qrc:/image/scan/crop"; label: qsTr("Crop"); onClicked: win.toggleCrop() }
            ToolButton { objectName: "rotateButton"; iconBase: "qrc:/image/scan/rotate"; label: qsTr("Rotate"); enabled: win.controlsEnabled; onClicked: if (win.editor) win.editor.rotate90() }
            ToolButton {
                objectName: "restoreButton"; iconBase: "qrc:/image/scan/restore"; label: qsTr("Restore"); enabled: win.controlsEnabled
                onClicked: { contrastSlider.value = 0; brightnessSlider.value = 0; if (win.editor) win.editor.restore() }
            }
        }
        // the sliders' light track needs a white ground
        Rectangle { anchors.fill: sliders; anchors.margins: -6; radius: 8; color: "white" }
        Grid {
            id: sliders
            anchors.top: tools.bottom; anchors.topMargin: 10
            x: 10
            columns: 2
            rowSpacing: 10; columnSpacing: 10
            verticalItemAlignment: Grid.AlignVCenter
            Text { text: qsTr("Contrast"); font.pixelSize: 13; width: 80; elide: Text.ElideRight }
            ZSlider { id: contrastSlider; objectName: "contrastSlider"; width: 262; from: -1; to: 1; stepSize: 0.01; value: 0; enabled: win.controlsEnabled; onValueChanged: win.adjust() }
            Text { text: qsTr("Brightness"); font.pixelSize: 13; width: 80; elide: Text.ElideRight }
            ZSlider { id: brightnessSlider; objectName: "brightnessSlider"; width: 262; from: -1; to: 1; stepSize: 0.01; value: 0; enabled: win.controlsEnabled; onValueChanged: win.adjust() }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: sliders.bottom; anchors.topMargin: 12
            spacing: 20
            ZPushButton {
                objectName: "cancelButton"; width: 120; height: 36; btnType: ZPushButton.BtnType.Cancel
                text: qsTr("Cancel"); enabled: win.controlsEnabled
                onClicked: if (!win.isSaving) win.close()
            }
            ZPushButton {
                objectName: "saveButton"; width: 120; height: 36
                text: win.isSaving ? qsTr("Saving...") : qsTr("Save")
                enabled: win.controlsEnabled && !win.isSaving
                onClicked: win.save()
            }
        }
    }
    ZLoadingToast { id: loadingToast; objectName: "loadingToast"; anchors.centerIn: parent; msg1Text: qsTr("Saving..."); visible: false }
}
