import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import pelk.filesaver 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "scanresult.js" as Rules

// The scanned pages: thumbnails with check marks, preview, reorder by long drag,
// delete, edit and save as.
Rectangle {
    id: root
    signal backMain()

    property var scanPage: null           // the scan page: startToScan() and urlToPath()
    property var window: null             // the main window; tests give their own
    readonly property var win: window ? window : Window.window
    property int checkCount: 0
    property string curFilePath: ""
    property var pendingDeletion: null    // {tag, paths}: kept by path, so moves meanwhile do not matter
    property var scanImageEditWindow: null
    property var comp: null
    property int currentIndex: -1
    property int infoBarInterval: 5000
    readonly property bool isWindows: Qt.platform.os === "windows"
    property alias scannedImageList: scannedImageList
    property alias grid: grid
    property alias infoBar: infoBar
    property alias fileSaver: fileSaver

    color: ZConfig.pageColor

    ListModel { id: scannedImageList }
    FileSaver { id: fileSaver }

    Component.onCompleted: comp = Qt.createComponent("ScanImageEditWindow.qml")
    Component.onDestruction: if (scanImageEditWindow) scanImageEditWindow.destroy()

    function entries() {
        var out = []
        for (var i = 0; i < scannedImageList.count; ++i) out.push(scannedImageList.get(i))
        return out
    }
    function recount() { checkCount = Rules.checkedCount(entries()) }
    function localPath(url) { return scanPage ? scanPage.urlToPath(url) : String(url).replace(/^file:\/\//, "") }
    function folderUrl(path) { return (isWindows ? "file:///" : "file://") + path }

    function initPage() {
        scannedImageList.clear()
        checkCount = 0
        currentIndex = -1
        preview.source = ""
        pendingDeletion = null
    }
    function addScanResult(scanResult) {
        scannedImageList.append({ name: String(scanResult.name), imageFile: String(scanResult.imageFile),
                                  imagePath: String(scanResult.imagePath), checked: !!scanResult.checked,
                                  resolution: Number(scanResult.resolution) })
        recount()
    }
    function scanNotVisble() {
        infoBar.visible = true
        infoTimer.restart()
    }
    function deleteLocalScanImage(obj) {
        for (var i = 0; i < scannedImageList.count; ++i) {
            if (scannedImageList.get(i).name !== obj.fileName) continue
            removeAt(i)
            break
        }
        recount()
    }
    function removeAt(i) {
        if (i === currentIndex) { currentIndex = -1; preview.source = "" }
        else if (i < currentIndex) currentIndex -= 1
        scannedImageList.remove(i)
    }
    // Moves one entry; the current page stays the same page.
    function moveEntry(from, to) {
        var cur = currentIndex
        scannedImageList.move(from, to, 1)
        if (cur === from) currentIndex = to
        else if (from < cur && cur <= to) currentIndex = cur - 1
        else if (to <= cur && cur < from) currentIndex = cur + 1
    }
    function setCurrent(i) {
        currentIndex = i
        preview.source = ""
        preview.source = i >= 0 ? scannedImageList.get(i).imageFile : ""
    }
    function toggleChecked(i) {
        scannedImageList.setProperty(i, "checked", !scannedImageList.get(i).checked)
        recount()
    }
    function selectAll() {
        var target = Rules.selectAllTarget(entries())
        for (var i = 0; i < scannedImageList.count; ++i) scannedImageList.setProperty(i, "checked", target)
        recount()
    }
    function selectLabelText() {
        var l = Rules.selectLabel(entries())
        return l.count > 0 ? qsTr("Selected %1 Pages").arg(l.count) : qsTr("Selected All")
    }
    function openFolder() { Qt.openUrlExternally(folderUrl(curFilePath)) }
    function openCurrentFile() {
        if (currentIndex < 0) return
        Qt.openUrlExternally(scannedImageList.get(currentIndex).imageFile)
    }
    // The checked pages in list order, as the saver takes them.
    function saveAsRequest() {
        var paths = [], dpis = []
        var idx = Rules.checkedIndices(entries())
        for (var i = 0; i < idx.length; ++i) {
            paths.push(scannedImageList.get(idx[i]).imagePath)
            dpis.push(scannedImageList.get(idx[i]).resolution)
        }
        return { paths: paths, caption: qsTr("Save File"), resolutions: dpis, folder: localPath(AppSettings.scanImageSavePath) }
    }
    function saveAs() {
        var r = saveAsRequest()
        if (r.paths.length === 0) return
        fileSaver.saveFile(r.paths, r.caption, r.resolutions, r.folder)
    }

    function askDeletion(tag, paths, text) {
        pendingDeletion = { tag: tag, paths: paths }
        var mb = win ? win.messageBox2 : null
        if (!mb) return
        mb.wWidth = 350
        mb.buttonWidth = 120
        mb.titleType = ZMessageBox2.TitleType.TT_Tip
        mb.messageText = text
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_OK, ZMessageBox2.ButtonType.BT_CANCEL]
        mb.show(tag)
    }
    function askDeleteOne(i) {
        askDeletion("SingleDelete", [scannedImageList.get(i).imagePath], qsTr("Confirm deletion of selected images?"))
    }
    function askBatchDelete() {
        var idx = Rules.checkedIndices(entries())
        if (idx.length === 0) return
        var paths = idx.map(function (i) { return scannedImageList.get(i).imagePath })
        askDeletion("BatchDelete", paths, qsTr("Confirm batch deletion of %1 images?").arg(idx.length))
    }
    // The box closed: OK deletes the pending paths' files; a page whose file stays is kept listed.
    function deletionClosed(tag, ok) {
        var pending = pendingDeletion
        pendingDeletion = null
        if (!ok || !pending || pending.tag !== tag) return
        var results = {}
        for (var i = 0; i < pending.paths.length; ++i)
            results[pending.paths[i]] = VeKitBridge.deleteLocalImage(pending.paths[i])
        var r = Rules.afterDeletion(entries(), pending.paths, results)
        for (var k = 0; k < r.remove.length; ++k) removeAt(r.remove[k])
        recount()
        if (r.failed > 0 && win && win.toast)
            win.toast.show(qsTr("%1 page file(s) could not be deleted").arg(r.failed), false)
    }
    Connections {
        target: root.win && root.win.messageBox2 ? root.win.messageBox2 : null
        ignoreUnknownSignals: true
        function onClosing(objectName) {
            if (objectName !== "SingleDelete" && objectName !== "BatchDelete") return
            root.deletionClosed(objectName, root.win.messageBox2.retValue === ZMessageBox2.ButtonType.BT_OK)
        }
    }

    function editAt(i) {
        setCurrent(i)
        if (scanImageEditWindow) { scanImageEditWindow.destroy(); scanImageEditWindow = null }
        if (!comp || comp.status !== Component.Ready) { console.warn(comp ? comp.errorString() : "no edit window"); return }
        var w = comp.createObject(root, { resultPage: root, mainWindow: root.win })
        scanImageEditWindow = w
        w.refresh.connect(root.refreshImage)
        w.visibleChanged.connect(function () {
            if (!w.visible && root && root.win && root.win.maskRectId) root.win.maskRectId.close()
        })
        w.initWithImage(scannedImageList.get(i).imagePath)
        w.show()
        if (win && win.maskRectId) win.maskRectId.open()
    }
    function refreshImage(imagePath) {
        var url = (isWindows ? "file:" : "file://") + imagePath
        for (var i = 0; i < scannedImageList.count; ++i) {
            if (scannedImageList.get(i).imageFile !== url) continue
            scannedImageList.setProperty(i, "imageFile", "")
            scannedImageList.setProperty(i, "imageFile", url)
        }
        setCurrent(currentIndex)
    }

    Timer { id: infoTimer; interval: root.infoBarInterval; onTriggered: infoBar.visible = false }

    // clicks that hit no control
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: false }

    // header
    ZButton {
        id: backArrow
        objectName: "resultBackButton"
        x: 20; y: 12; width: 32; height: 32
        background: Item {}
        contentItem: Image { source: "qrc:/image/arrow/arrow_left.png"; fillMode: Image.PreserveAspectFit }
        onClicked: root.backMain()
    }
    Text {
        id: title
        objectName: "resultTitle"
        x: 60; anchors.verticalCenter: backArrow.verticalCenter
        text: qsTr("Scan Result")
        font.pixelSize: 20; font.bold: true; color: "#FF32333C"
    }
    Text {
        anchors.left: title.right; anchors.leftMargin: 12; anchors.baseline: title.baseline
        text: qsTr("*Long drag the order")
        font.pixelSize: 12; color: "#FFA7A7A7"
    }
    Rectangle {
        id: infoBar
        objectName: "infoBar"
        visible: false
        anchors.right: parent.right; anchors.rightMargin: 20
        anchors.verticalCenter: backArrow.verticalCenter
        width: infoRow.implicitWidth + 24; height: 30
        radius: 15
        color: "#FFFFF4EF"
        border.color: ZConfig.accentColor
        Row {
            id: infoRow
            anchors.centerIn: parent
            spacing: 8
            Image { source: "qrc:/image/misc/tips.png"; width: 16; height: 16; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("The scanned file has been saved to the default path."); font.pixelSize: 12; color: "#FF32333C"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "clickView"
                text: qsTr("Click View"); font.pixelSize: 12; font.underline: true; color: ZConfig.accentColor
                anchors.verticalCenter: parent.verticalCenter
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.openFolder() }
            }
        }
    }

    // thumbnails
    Rectangle {
        id: gridFrame
        x: 20; y: 56
        width: 500; height: 332
        radius: ZConfig.ui_background_radius
        color: "white"
        GridView {
            id: grid
            objectName: "thumbGrid"
            x: 11; y: 4
            width: 478; height: 324
            cellWidth: 118; cellHeight: 160
            clip: true
            interactive: !dragging
            property bool dragging: false
            model: scannedImageList
            ScrollBar.vertical: ScrollBar { policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            move: Transition { NumberAnimation { properties: "x,y"; duration: 300 } }
            moveDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 300 } }
            displaced: Transition { NumberAnimation { properties: "x,y"; duration: 300 } }
            delegate: Item {
                id: cell
                objectName: "thumb_" + index
                width: 118; height: 160
                property bool held: false
                Rectangle {
                    id: card
                    anchors.centerIn: parent
                    width: 100; height: 140
                    radius: 6
                    opacity: cell.held ? 0.5 : 1
                    color: index === root.currentIndex ? "#FFFFF4EF" : "#FFF7F8F9"
                    border.color: index === root.currentIndex ? ZConfig.accentColor : "transparent"
                    Text { x: 6; y: 3; text: index + 1; font.pixelSize: 11; color: "#FF717171" }
                    Image {
                        id: thumb
                        objectName: "thumbImage"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 18; width: 80; height: 116
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: false
                        source: model.imageFile
                        sourceSize.width: 160
                    }
                    MouseArea {
                        id: cellArea
                        objectName: "cellArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        pressAndHoldInterval: 300
                        onClicked: { root.setCurrent(index); root.toggleChecked(index) }
                        onPressAndHold: { cell.held = true; grid.dragging = true }
                        onReleased: { cell.held = false; grid.dragging = false }
                        onCanceled: { cell.held = false; grid.dragging = false }
                        onPositionChanged: {
                            if (!cell.held) return
                            var p = mapToItem(grid.contentItem, mouse.x, mouse.y)
                            var to = grid.indexAt(p.x, p.y)
                            if (to >= 0 && to !== index) root.moveEntry(index, to)
                        }
                    }
                    Rectangle {
                        objectName: "veil"
                        anchors.fill: parent
                        radius: 6
                        color: "#8032333C"
                        visible: (cellArea.containsMouse || veilDelete.hovered || veilEdit.hovered) && !cell.held
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            ZButton {
                                id: veilDelete
                                objectName: "deleteButton"
                                width: 36; height: 44
                                hoverEnabled: true
                                background: Item {}
                                contentItem: Column { spacing: 2
                                    Image { source: "qrc:/image/scan/delete.png"; anchors.horizontalCenter: parent.horizontalCenter }
                                    Text { text: qsTr("Delete"); color: "white"; font.pixelSize: 11; anchors.horizontalCenter: parent.horizontalCenter } }
                                onClicked: root.askDeleteOne(index)
                            }
                            ZButton {
                                id: veilEdit
                                objectName: "editButton"
                                width: 36; height: 44
                                hoverEnabled: true
                                background: Item {}
                                contentItem: Column { spacing: 2
                                    Image { source: "qrc:/image/scan/edit.png"; anchors.horizontalCenter: parent.horizontalCenter }
                                    Text { text: qsTr("Edit"); color: "white"; font.pixelSize: 11; anchors.horizontalCenter: parent.horizontalCenter } }
                                onClicked: root.editAt(index)
                            }
                        }
                    }
                    ZButton {
                        objectName: "checkButton"
                        x: parent.width - 24; y: 2; width: 22; height: 22
                        background: Item {}
                        contentItem: Image { source: model.checked ? "qrc:/image/check/checked.png" : "qrc:/image/check/normal.png"; fillMode: Image.PreserveAspectFit }
                        onClicked: root.toggleChecked(index)
                    }
                }
            }
        }
    }

    // preview
    Rectangle {
        id: previewFrame
        anchors.left: gridFrame.right; anchors.leftMargin: 10
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 56; height: 332
        radius: ZConfig.ui_background_radius
        color: "white"
        Text {
            objectName: "previewLabel"
            x: 10; y: 4
            text: root.currentIndex >= 0 ? qsTr("Preview - Page %1").arg(root.currentIndex + 1) : ""
            font.pixelSize: 12; color: "#FF717171"
        }
        Image {
            id: preview
            objectName: "preview"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18; width: 221; height: 312
            fillMode: Image.PreserveAspectFit
            cache: false
            asynchronous: true
            sourceSize.width: 442
        }
        ZButton {
            objectName: "magnifier"
            visible: root.currentIndex >= 0
            anchors.right: parent.right; anchors.rightMargin: 6; anchors.bottom: parent.bottom; anchors.bottomMargin: 6
            width: 28; height: 28
            background: Rectangle { radius: 14; color: "#CCFFFFFF" }
            contentItem: Image { source: "qrc:/image/scan/magnifier.png"; fillMode: Image.PreserveAspectFit }
            onClicked: root.openCurrentFile()
        }
    }

    // bottom bar
    Row {
        x: 20; y: 396
        height: 36
        spacing: 10
        ZButton {
            objectName: "selectAllButton"
            height: 36; width: 150
            background: Item {}
            contentItem: Row { spacing: 6
                Image { anchors.verticalCenter: parent.verticalCenter; width: 20; height: 20
                        readonly property string st: root.checkCount === 0 ? "none" : root.checkCount === scannedImageList.count ? "all" : "some"
                        source: "qrc:/image/scan/select_" + st + ".png" }
                Text { objectName: "selectLabel"; anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 13; color: "#FF32333C"
                       text: { root.checkCount; scannedImageList.count; return root.selectLabelText() } } }
            onClicked: root.selectAll()
        }
        ZButton {
            objectName: "batchDeleteButton"
            visible: root.checkCount > 0
            height: 36; width: 110
            background: Item {}
            contentItem: Row { spacing: 4
                Image { anchors.verticalCenter: parent.verticalCenter; source: "qrc:/image/scan/delete_dark.png" }
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Batch Delete"); font.pixelSize: 13; color: "#FF32333C" } }
            onClicked: root.askBatchDelete()
        }
    }
    Row {
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 396
        spacing: 10
        ZPushButton { objectName: "viewResultsButton"; width: 110; height: 36; btnType: ZPushButton.BtnType.Cancel; text: qsTr("View  results"); onClicked: root.openFolder() }
        ZPushButton { objectName: "continueButton"; width: 150; height: 36; btnType: ZPushButton.BtnType.Cancel; text: qsTr("Continue Scanning"); onClicked: if (root.scanPage) root.scanPage.startToScan(false) }
        ZPushButton { objectName: "saveAsButton"; width: 110; height: 36; enabled: root.checkCount > 0; text: qsTr("Save As"); onClicked: root.saveAs() }
    }
}
