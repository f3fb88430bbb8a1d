import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/qmlcontrols"

// The uninstaller's page: pick queues, confirm, wait, see the outcome.
Rectangle {
    id: page
    width: 650
    height: 440
    radius: 12
    color: "white"
    border.color: "#FFE5E6EB"
    border.width: 1

    property var messageBox
    property string currentState: "select"
    property var selectedPrinters: []
    property string loadingText: ""
    readonly property int checkedCount: countChecked()
    readonly property bool allChecked: printerModel.count > 0 && checkedCount === printerModel.count
    readonly property string localStatusText: printerModel.count === 0 ? ""
                                              : qsTr("Selected: %1 printer(s)").arg(checkedCount)
    property int revision: 0
    signal closeRequested()

    ListModel { id: printerModel; objectName: "printerModel" }

    function countChecked() {
        var dummy = revision
        var n = 0
        for (var i = 0; i < printerModel.count; ++i) if (printerModel.get(i).checked) ++n
        return n
    }
    function setChecked(i, value) {
        printerModel.setProperty(i, "checked", value)
        revision += 1
    }
    function loadPrinters() {
        printerModel.clear()
        revision += 1
        loadingText = qsTr("Loading printers...")
        UninstallManager.getLocalPrinters()
    }
    function checkedNames(role) {
        var out = []
        for (var i = 0; i < printerModel.count; ++i)
            if (printerModel.get(i).checked) out.push(printerModel.get(i)[role])
        return out
    }
    function askUninstall() {
        var names = checkedNames("name")
        if (names.length === 0) {
            messageBox.messageText = qsTr("UNINSTALL_DRIVER_TIP")
        } else {
            messageBox.messageText = qsTr("REMOVE_PRINTERS_AND_DRIVER_TIP")
            messageBox.messageText2 = names.join("\n")
        }
        messageBox.titleText = qsTr("Confirm Uninstall")
        messageBox.buttonTypes = [ZMessageBox.ButtonType.BT_CANCEL, ZMessageBox.ButtonType.BT_CONFIRM]
        messageBox.buttonWidth = 120
        messageBox.show("uninstallConfirm")
    }

    Component.onCompleted: loadPrinters()

    Connections {
        target: UninstallManager
        function onPrinterListChanged(jsonData) {
            var list = []
            try { list = JSON.parse(jsonData) } catch (e) { list = [] }
            for (var i = 0; i < list.length; ++i)
                printerModel.append({ name: String(list[i].name), deviceUri: String(list[i].deviceUri),
                                      queueName: String(list[i].queueName !== undefined ? list[i].queueName : list[i].name),
                                      checked: false })
            revision += 1
            if (printerModel.count === 0) loadingText = qsTr("No printers found")
        }
        function onUninstallFinished(success) {
            if (success) {
                page.currentState = "done"
                return
            }
            messageBox.titleText = qsTr("Uninstall Failed")
            messageBox.messageText = qsTr("Failed to uninstall the printer driver. Please try again.")
            messageBox.messageText2 = UninstallManager.failureText
            messageBox.buttonTypes = [ZMessageBox.ButtonType.BT_CONFIRM]
            messageBox.buttonWidth = 120
            messageBox.show("uninstallFailed")
            page.currentState = "select"
            loadPrinters()
        }
    }
    Connections {
        target: messageBox
        function onClosing(objectName) {
            if (objectName !== "uninstallConfirm" || messageBox.retValue !== ZMessageBox.ButtonType.BT_CONFIRM) return
            page.selectedPrinters = checkedNames("name")
            var queues = checkedNames("queueName")
            page.currentState = "uninstalling"
            UninstallManager.uninstallDriver(queues)
        }
    }

    // --- select ---
    Item {
        id: selectView
        objectName: "selectView"
        anchors.fill: parent
        anchors.margins: 20
        visible: page.currentState === "select"

        Text {
            id: explanation
            objectName: "explanation"
            width: parent.width - refresh.width - 20
            text: qsTr("REMOVE_PRINTERS_TEXT")
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#32333C"
        }
        ZPushButton {
            id: refresh
            objectName: "refreshButton"
            anchors.right: parent.right
            width: 100; height: 30
            text: qsTr("Refresh")
            leftPadding: 24
            onClicked: page.loadPrinters()
            Image {
                x: 12; anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16
                source: "qrc:/image/refresh.png"
            }
        }
        ListView {
            id: list
            objectName: "printerList"
            anchors.top: explanation.bottom
            anchors.topMargin: 14
            anchors.bottom: bottomBar.top
            anchors.bottomMargin: 10
            width: parent.width
            clip: true
            spacing: 6
            model: printerModel
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            delegate: Rectangle {
                id: row
                objectName: "printerRow" + index
                width: list.width - 12
                height: 58
                radius: 6
                color: rowMouse.containsMouse ? "#FFE4E5E8" : "#FFF3F4F6"
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: page.setChecked(index, !model.checked)
                }
                Text {
                    id: number
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: (index + 1) + "."
                    font.pixelSize: 14
                    color: "#32333C"
                }
                ZCheckBox {
                    id: box
                    objectName: "rowCheck" + index
                    anchors.left: number.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    iconWidth: 16; iconHeight: 16
                    textVisble: false
                    checked: model.checked
                    onClicked: page.setChecked(index, checked)
                }
                Column {
                    anchors.left: box.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    ZLabel {
                        width: parent.width
                        text: qsTr("Printer Name: %1").arg(model.name)
                        font.pixelSize: 14
                    }
                    ZLabel {
                        width: parent.width
                        text: qsTr("URI: %1").arg(model.deviceUri)
                        font.pixelSize: 12
                        color: "#6B7280"
                    }
                }
            }
        }
        Text {
            objectName: "loadingLabel"
            anchors.centerIn: list
            visible: printerModel.count === 0 && page.loadingText !== ""
            text: page.loadingText
            font.pixelSize: 22
            color: "#9CA3AF"
        }
        Item {
            id: bottomBar
            anchors.bottom: parent.bottom
            width: parent.width
            height: 36
            ZCheckBox {
                id: selectAll
                objectName: "selectAll"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Select All")
                textFontSize: 14
                iconWidth: 16; iconHeight: 16
                enabled: printerModel.count > 0
                checked: page.allChecked
                onClicked: {
                    var value = !page.allChecked
                    for (var i = 0; i < printerModel.count; ++i) printerModel.setProperty(i, "checked", value)
                    page.revision += 1
                    checked = Qt.binding(function() { return page.allChecked })
                }
            }
            ZLabel {
                objectName: "statusLabel"
                anchors.left: selectAll.right
                anchors.leftMargin: 16
                anchors.right: cancel.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: page.localStatusText !== "" ? page.localStatusText : page.loadingText
                font.pixelSize: 14
                color: "#6B7280"
            }
            ZPushButton {
                id: cancel
                objectName: "cancelButton"
                anchors.right: uninstall.left
                anchors.rightMargin: 12
                width: 120; height: 36
                text: qsTr("Cancel")
                onClicked: page.closeRequested()
            }
            ZPushButton {
                id: uninstall
                objectName: "uninstallButton"
                anchors.right: parent.right
                width: 120; height: 36
                btnType: ZPushButton.BtnType.Confirm
                text: qsTr("Uninstall")
                onClicked: page.askUninstall()
            }
        }
    }

    // --- uninstalling ---
    Column {
        objectName: "uninstallingView"
        anchors.centerIn: parent
        width: parent.width - 80
        spacing: 20
        visible: page.currentState === "uninstalling"
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Uninstalling, please wait...")
            font.pixelSize: 18
            color: "#32333C"
        }
        Item {
            width: parent.width
            height: 80
            clip: true
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width; height: 8; radius: 4
                color: "#FFF3F4F6"
            }
            Rectangle {
                id: runner
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width / 3; height: 8; radius: 4
                color: "#EF4444"
                NumberAnimation on x {
                    running: page.currentState === "uninstalling"
                    from: -runner.width; to: runner.parent.width
                    duration: 1200; loops: Animation.Infinite
                }
            }
        }
    }

    // --- done ---
    Item {
        objectName: "doneView"
        anchors.fill: parent
        anchors.margins: 20
        visible: page.currentState === "done"
        Flickable {
            id: doneArea
            anchors.top: parent.top
            anchors.bottom: finish.top
            anchors.bottomMargin: 20
            width: parent.width
            clip: true
            contentHeight: Math.max(doneText.implicitHeight, height)
            ScrollBar.vertical: ScrollBar { policy: doneArea.contentHeight > doneArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            Text {
                id: doneText
                objectName: "doneText"
                width: doneArea.width - 12
                height: Math.max(implicitHeight, doneArea.height)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                font.pixelSize: 18
                color: "#32333C"
                text: page.selectedPrinters.length === 0
                      ? qsTr("Successfully uninstalled the printer driver.\nThank you for your usage.")
                      : qsTr("Successfully deleted the following printers and uninstalled driver:\n%1\nThank you for your usage.")
                            .arg(page.selectedPrinters.join("\n"))
            }
        }
        ZPushButton {
            id: finish
            objectName: "finishButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 120; height: 36
            btnType: ZPushButton.BtnType.Confirm
            text: qsTr("Finish")
            onClicked: {
                UninstallManager.scheduleSelfRemove()
                page.closeRequested()
            }
        }
    }
}
