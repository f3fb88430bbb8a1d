import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "."

// A modal message card over the whole window. show(name) opens it; a button
// sets retValue, emits closing(name) and closes it; every close restores the
// defaults.
Item {
    id: box
    enum ButtonType { BT_OK = 1, BT_SAVE, BT_YES, BT_NO, BT_CANCEL, BT_RELOGIN, BT_CLOSE, BT_TIP, BT_CONFIRM }
    enum TitleType { TT_Normal, TT_Warning, TT_Error, TT_Tip }

    readonly property real winWidth: Window.window ? Window.window.width : ZConfig.ui_windows_width
    readonly property real winHeight: Window.window ? Window.window.height : ZConfig.ui_windows_height
    property real wWidth: winWidth * 0.508
    property real wHeight: winHeight * 0.25
    property string titleText: ""
    property string messageText: ""
    property string messageText2: ""
    property int titleFontSize: 14
    property int messageFontSize: 14
    property int retValue: 1
    property real buttonWidth: winWidth * 0.275
    property real buttonHeight: 36
    property int titleType: ZMessageBox.TitleType.TT_Normal
    property int showTitleMode: 0
    property var buttonTypes: [ZMessageBox.ButtonType.BT_CLOSE]
    property var lBtnStyles: []
    property int contentAlignment: Text.AlignHCenter
    property var msgBox: null
    property int generation: 0
    signal closing(var objectName)
    Component.onDestruction: if (msgBox) msgBox.destroy()

    function defaultParam() {
        wWidth = Qt.binding(function() { return winWidth * 0.508 })
        wHeight = Qt.binding(function() { return winHeight * 0.25 })
        titleText = ""; messageText = ""; messageText2 = ""
        titleFontSize = 14; messageFontSize = 14; retValue = 1
        buttonWidth = Qt.binding(function() { return winWidth * 0.275 })
        buttonHeight = 36
        titleType = ZMessageBox.TitleType.TT_Normal
        showTitleMode = 0
        buttonTypes = [ZMessageBox.ButtonType.BT_CLOSE]
        lBtnStyles = []
        contentAlignment = Text.AlignHCenter
    }
    function show(objectName) {
        if (msgBox) { msgBox.destroy(); msgBox = null }
        generation += 1
        // Over the whole window: the top of the visual tree.
        var host = box
        while (host.parent) host = host.parent
        msgBox = overlay.createObject(host, { objectName: objectName })
    }
    function close() {
        defaultParam()
        if (msgBox) { msgBox.destroy(); msgBox = null }
    }
    function buttonText(t) {
        switch (t) {
        case ZMessageBox.ButtonType.BT_OK: return qsTr("OK")
        case ZMessageBox.ButtonType.BT_SAVE: return qsTr("Save")
        case ZMessageBox.ButtonType.BT_YES: return qsTr("Yes")
        case ZMessageBox.ButtonType.BT_NO: return qsTr("No")
        case ZMessageBox.ButtonType.BT_CANCEL: return qsTr("Cancel")
        case ZMessageBox.ButtonType.BT_RELOGIN: return qsTr("Relogin")
        case ZMessageBox.ButtonType.BT_CLOSE: return qsTr("Close")
        case ZMessageBox.ButtonType.BT_TIP: return qsTr("Got it")
        case ZMessageBox.ButtonType.BT_CONFIRM: return qsTr("Confirm")
        }
        return ""
    }
    function buttonStyle(index, t) {
        if (lBtnStyles && lBtnStyles.length > 0) return lBtnStyles[index]
        return (t === ZMessageBox.ButtonType.BT_CLOSE || t === ZMessageBox.ButtonType.BT_CANCEL
                || t === ZMessageBox.ButtonType.BT_NO) ? ZPushButton.BtnType.Normal : ZPushButton.BtnType.Confirm
    }
    function titleFor(t) {
        if (t === ZMessageBox.TitleType.TT_Warning) return qsTr("Warning")
        if (t === ZMessageBox.TitleType.TT_Error) return qsTr("Error")
        return qsTr("Tip")
    }
    function pressed(overlayItem, t) {
        retValue = t
        var gen = generation
        closing(overlayItem.objectName)
        // A handler that showed another box keeps it (and its settings).
        if (gen === generation) close()
        else overlayItem.destroy()
    }

    Component {
        id: overlay
        Rectangle {
            id: shade
            objectName: "messageOverlay"
            anchors.fill: parent
            color: "#4D000000"
            radius: ZConfig.ui_background_radius
            z: 1000
            MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: wheel.accepted = true }

            Rectangle {
                id: card
                objectName: "messageCard"
                anchors.centerIn: parent
                width: box.wWidth
                readonly property real natural: box.wHeight + shortText.implicitHeight + (longArea.visible ? longText.implicitHeight : 0)
                readonly property bool capped: natural > box.winHeight * 0.95
                height: Math.min(natural, box.winHeight * 0.95)
                radius: 16
                color: "white"
                border.color: "#F1F3F5"

                Item {
                    id: titleRow
                    objectName: "messageTitle"
                    visible: box.showTitleMode !== 2
                    y: 16
                    width: parent.width
                    height: box.showTitleMode === 2 ? 0 : 22
                    Text {
                        anchors.centerIn: parent
                        visible: box.showTitleMode === 0
                        text: box.titleText !== "" ? box.titleText : box.titleFor(box.titleType)
                        font.pixelSize: box.titleFontSize
                        font.bold: true
                        color: "#32333C"
                    }
                    Image {
                        anchors.centerIn: parent
                        visible: box.showTitleMode === 1
                        width: 22; height: 22
                        source: ["qrc:/image/msg_info.png", "qrc:/image/msg_warning.png",
                                 "qrc:/image/msg_error.png", "qrc:/image/msg_tip.png"][box.titleType]
                    }
                }
                Text {
                    id: shortText
                    objectName: "messageText"
                    x: 20
                    y: 46
                    width: parent.width - 40
                    text: box.messageText
                    wrapMode: Text.Wrap
                    font.pixelSize: box.messageFontSize
                    horizontalAlignment: box.contentAlignment
                    color: "#32333C"
                }
                Flickable {
                    id: longArea
                    objectName: "messageLongArea"
                    visible: box.messageText2 !== ""
                    x: 20
                    y: shortText.y + shortText.height + 4
                    width: parent.width - 40
                    height: card.capped ? card.height - 120 - shortText.height : longText.implicitHeight
                    clip: true
                    contentHeight: longText.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        objectName: "messageScrollBar"
                        policy: longArea.contentHeight > longArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }
                    Text {
                        id: longText
                        width: longArea.width - 10
                        text: box.messageText2
                        wrapMode: Text.Wrap
                        font.pixelSize: box.messageFontSize
                        horizontalAlignment: box.contentAlignment
                        color: "#32333C"
                    }
                }
                Row {
                    id: buttons
                    objectName: "messageButtons"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    spacing: box.buttonTypes.length === 2 ? 20 : 0
                    Repeater {
                        model: box.buttonTypes
                        ZPushButton {
                            objectName: "messageButton" + index
                            width: box.buttonWidth > 0 ? box.buttonWidth
                                 : box.buttonTypes.length === 2 ? (box.wWidth - 60) / 2 : box.wWidth - 40
                            height: box.buttonHeight
                            btnType: box.buttonStyle(index, modelData)
                            text: box.buttonText(modelData)
                            onClicked: box.pressed(shade, modelData)
                        }
                    }
                }
            }
        }
    }
}
