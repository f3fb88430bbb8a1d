import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// A blocking progress box; the scan page uses it with one button type at a time.
Rectangle {
    id: root
    enum ButtonType { MB_OK = 1, MB_SAVE = 2, MB_YES = 4, MB_NO = 8, MB_CANCEL = 16, MB_RELOGIN = 32, MB_CLOSE = 64, MB_SCAN_INKJET = 128 }
    enum MessageType { MSG_Normal, MSG_Warning, MSG_Error }

    property string message: ""
    property string source: ""
    property int btnType: ZProgressBox.ButtonType.MB_CANCEL
    property int msgType: ZProgressBox.MessageType.MSG_Normal
    property int retValue: 1
    property int progress: 0
    property var shownButtons: []
    signal scanCancel()

    function rebuildButtons() {
        var list = []
        ;[1, 16, 64, 128].forEach(function (b) { if ((btnType & b) !== 0) list.push(b) })
        shownButtons = list
    }
    onVisibleChanged: if (visible) rebuildButtons()
    onBtnTypeChanged: rebuildButtons()
    Component.onCompleted: rebuildButtons()

    anchors.fill: parent
    color: "#4D32333C"
    visible: false
    z: 10000
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }

    Rectangle {
        anchors.centerIn: parent
        width: ZConfig.ui_windows_width * 0.5
        height: ZConfig.ui_windows_width * 0.2225
        radius: 12
        color: "white"
        Column {
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 10
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Image {
                    visible: root.msgType !== ZProgressBox.MessageType.MSG_Normal
                    width: 22; height: 22
                    source: MessageTexts.titleIcon(root.msgType)
                }
                Text { objectName: "message"; text: root.message; font.pixelSize: 16; color: "#FF32333C" }
            }
            Row {
                width: parent.width
                spacing: 8
                ProgressBar {
                    id: bar
                    width: parent.width - percent.width - 8
                    from: 0; to: 100
                    value: root.progress
                    anchors.verticalCenter: parent.verticalCenter
                    background: Rectangle { implicitHeight: 8; radius: 4; color: "#FFF1F3F5" }
                    contentItem: Item {
                        implicitHeight: 8
                        Rectangle { width: bar.visualPosition * parent.width; height: 8; radius: 4; color: ZConfig.accentColor }
                    }
                }
                Text { id: percent; objectName: "percent"; text: root.progress + "%"; font.pixelSize: 12 }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Repeater {
                    model: root.shownButtons
                    delegate: ZPushButton {
                        id: pb
                        objectName: "button_" + modelData
                        property bool hiddenByClick: false
                        height: 32
                        width: 100
                        visible: !hiddenByClick && (modelData !== ZProgressBox.ButtonType.MB_SCAN_INKJET || root.progress > 30)
                        text: MessageTexts.buttonText(modelData === 128 ? 16 : modelData)
                        btnType: root.btnType <= 4 ? ZPushButton.BtnType.Confirm : ZPushButton.BtnType.Cancel
                        onClicked: {
                            hiddenByClick = true
                            root.retValue = root.btnType
                            if (root.btnType === ZProgressBox.ButtonType.MB_SCAN_INKJET || root.btnType === ZProgressBox.ButtonType.MB_CANCEL)
                                root.scanCancel()
                            else
                                root.visible = false
                        }
                    }
                }
            }
        }
    }
}
