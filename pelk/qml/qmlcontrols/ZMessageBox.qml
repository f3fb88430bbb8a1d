import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// The older message box: one button per bit of btnType. The main window only creates it.
Item {
    id: root
    enum ButtonType { MB_OK = 1, MB_SAVE = 2, MB_YES = 4, MB_NO = 8, MB_CANCEL = 16, MB_RELOGIN = 32, MB_CLOSE = 64, MB_TIP = 128 }
    enum MessageType { MSG_Normal, MSG_Warning, MSG_Error, MSG_Tip, MSG_NoIcon }

    property string message: ""
    property string tipText: ""
    property int btnType: ZMessageBox.ButtonType.MB_CLOSE
    property int retValue: 1
    property int msgType: ZMessageBox.MessageType.MSG_Normal
    property string source: ""
    property var msgBox: null
    property real wHeight: ZConfig.ui_windows_width * 0.175
    property real wWidth: ZConfig.ui_windows_width * 0.508
    property bool overturn: false
    signal closing(var objectName)

    function defaultParam() {
        message = ""; tipText = ""; btnType = ZMessageBox.ButtonType.MB_CLOSE; retValue = 1
        msgType = ZMessageBox.MessageType.MSG_Normal; source = ""; overturn = false
        wHeight = ZConfig.ui_windows_width * 0.175; wWidth = ZConfig.ui_windows_width * 0.508
    }
    // Button order: the "white" ones first unless overturned.
    function buttonOrder() {
        var order = overturn ? [1, 2, 4, 32, 128, 8, 16, 64] : [8, 16, 64, 1, 2, 4, 32, 128]
        return order.filter(function (b) { return (btnType & b) !== 0 })
    }
    function show(name) {
        if (msgBox) { var old = msgBox; msgBox = null; old.destroy() }
        var box = overlay.createObject(root.parent)
        msgBox = box
        box.closed.connect(function () { if (msgBox !== box) return; root.closing(name); root.close() })
        box.forceActiveFocus()
        return box
    }
    function close() { var b = msgBox; msgBox = null; defaultParam(); if (b) b.destroy() }

    Component {
        id: overlay
        Rectangle {
            id: shade
            signal closed()
            y: -ZConfig.ui_titleBar_height
            z: 10000
            width: ZConfig.ui_windows_width
            height: ZConfig.ui_windows_height
            color: "#4D32333C"
            focus: true
            Keys.onPressed: shade.closed()
            MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
            Rectangle {
                anchors.centerIn: parent
                width: root.wWidth
                height: root.wHeight + msg.implicitHeight - 50 + 60
                radius: 12
                color: "white"
                Column {
                    anchors.top: parent.top
                    anchors.topMargin: 16
                    width: parent.width
                    spacing: 8
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.msgType !== ZMessageBox.MessageType.MSG_NoIcon && root.msgType !== ZMessageBox.MessageType.MSG_Normal
                        width: ZConfig.ui_windows_width * 0.033; height: width
                        source: MessageTexts.titleIcon(root.msgType)
                    }
                    Text { visible: root.tipText !== ""; text: root.tipText; font.pixelSize: 13; anchors.horizontalCenter: parent.horizontalCenter }
                    Text {
                        id: msg
                        width: parent.width - 40
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.message
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        horizontalAlignment: root.message.length > 100 ? Text.AlignLeft : Text.AlignHCenter
                    }
                }
                Row {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    Repeater {
                        model: root.buttonOrder()
                        delegate: Button {
                            readonly property bool white: (modelData === 8 || modelData === 16 || modelData === 64) !== root.overturn
                            focusPolicy: Qt.NoFocus
                            text: MessageTexts.buttonText(modelData)
                            contentItem: Text { text: parent.text; color: parent.white ? "#D4BA98" : "white"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                            background: Rectangle { radius: 16; border.color: "#D4BA98"; color: parent.white ? "white" : "#D4BA98"; implicitWidth: 90; implicitHeight: 32 }
                            onClicked: { root.retValue = modelData; shade.closed() }
                        }
                    }
                }
            }
        }
    }
}
