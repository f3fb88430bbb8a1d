import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// The message box of the pages: set its parameters, call show(name), read retValue
// in onClosing (before close() restores the defaults).
Item {
    id: root
    enum ButtonType { BT_OK = 1, BT_SAVE = 2, BT_YES = 4, BT_NO = 8, BT_CANCEL = 16, BT_RELOGIN = 32, BT_CLOSE = 64, BT_TIP = 128 }
    enum TitleType { TT_Normal, TT_Warning, TT_Error, TT_Tip }

    property real wHeight: ZConfig.ui_windows_width * 0.15
    property real wWidth: ZConfig.ui_windows_width * 0.508
    property string titleText: ""
    property string messageText: ""
    property int titleFontSize: 16
    property int messageFontSize: 14
    property int retValue: 1
    property real buttonWidth: ZConfig.ui_windows_width * 0.275
    property int titleType: ZMessageBox2.TitleType.TT_Normal
    property int showTitleMode: 0
    property var buttonTypes: [ZMessageBox2.ButtonType.BT_CLOSE]
    property var lBtnStyles: []
    property int contentAlignment: Text.AlignHCenter
    property var msgBox: null
    signal closing(var objectName)

    function defaultParam() {
        wHeight = ZConfig.ui_windows_width * 0.15
        wWidth = ZConfig.ui_windows_width * 0.508
        titleText = ""
        messageText = ""
        titleFontSize = 16
        messageFontSize = 14
        retValue = 1
        buttonWidth = ZConfig.ui_windows_width * 0.275
        titleType = ZMessageBox2.TitleType.TT_Normal
        showTitleMode = 0
        buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        lBtnStyles = []
        contentAlignment = Text.AlignHCenter
    }

    function show(name) {
        if (msgBox) {
            // the replaced box goes without a closing signal
            var old = msgBox
            msgBox = null
            old.destroy()
        }
        var box = overlay.createObject(root.parent, { boxName: name })
        msgBox = box
        box.closed.connect(function () {
            if (msgBox !== box) return
            root.closing(name)
            root.close()
        })
        return box
    }

    function close() {
        var box = msgBox
        msgBox = null
        defaultParam()
        if (box) box.destroy()
    }

    Component {
        id: overlay
        Rectangle {
            id: shade
            objectName: "ZMessageBox2Overlay"
            property string boxName: ""
            signal closed()
            x: 0
            y: -ZConfig.ui_titleBar_height
            z: 10000
            width: ZConfig.ui_windows_width
            height: ZConfig.ui_windows_height
            color: "#4D32333C"
            readonly property real capHeight: ZConfig.ui_windows_height * 0.95
            readonly property bool capped: root.wHeight + message.implicitHeight > capHeight

            MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: wheel.accepted = true }
            Rectangle {
                id: box
                objectName: "box"
                anchors.centerIn: parent
                width: root.wWidth
                height: Math.min(root.wHeight + message.implicitHeight, shade.capHeight)
                radius: 16
                color: "white"
                border.color: "#F1F3F5"

                Item {
                    id: title
                    anchors.top: parent.top
                    anchors.topMargin: 16
                    width: parent.width
                    height: root.showTitleMode === 2 ? 0 : 24
                    Text {
                        objectName: "titleText"
                        anchors.centerIn: parent
                        visible: root.showTitleMode === 0
                        text: root.titleText !== "" ? root.titleText : MessageTexts.titleText(root.titleType)
                        font.bold: true
                        font.pixelSize: root.titleFontSize
                        color: "#FF32333C"
                    }
                    Image {
                        objectName: "titleIcon"
                        anchors.centerIn: parent
                        visible: root.showTitleMode === 1
                        width: 22
                        height: 22
                        source: MessageTexts.titleIcon(root.titleType)
                    }
                }
                Flickable {
                    id: scroller
                    objectName: "scroller"
                    anchors.top: title.bottom
                    anchors.topMargin: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 40
                    height: shade.capped ? box.height - 120 : message.implicitHeight
                    contentHeight: message.implicitHeight
                    clip: true
                    interactive: shade.capped
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        objectName: "scrollBar"
                        policy: shade.capped ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        visible: shade.capped
                    }
                    Text {
                        id: message
                        objectName: "message"
                        width: scroller.width - (shade.capped ? 10 : 0)
                        text: root.messageText
                        wrapMode: Text.Wrap
                        font.pixelSize: root.messageFontSize
                        horizontalAlignment: root.contentAlignment
                        color: "#FF32333C"
                    }
                }
                Row {
                    id: buttons
                    objectName: "buttons"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: root.buttonTypes.length === 2 ? 20 : 0
                    Repeater {
                        model: root.buttonTypes
                        delegate: ZPushButton {
                            objectName: "button_" + modelData
                            height: 40
                            width: root.buttonWidth > 0 ? root.buttonWidth
                                   : root.buttonTypes.length === 2 ? (root.wWidth - 60) / 2 : root.wWidth - 40
                            text: MessageTexts.buttonText(modelData)
                            btnType: root.lBtnStyles.length > 0 ? root.lBtnStyles[index] : MessageTexts.buttonStyle(modelData)
                            onClicked: {
                                root.retValue = modelData
                                shade.closed()
                            }
                        }
                    }
                }
            }
        }
    }
}
