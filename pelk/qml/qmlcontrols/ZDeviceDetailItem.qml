import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "../qmlcommon"
import "../qmlcommon/ProductData.js" as ProductData
import "../qmlui/AllDevicesListPage.js" as Rules

// The chosen printer in detail: picture, name, banners, status, supplies.
Item {
    id: root
    property string name: ""
    property string path: ""
    property int tonerLevel: -1
    property int tonerSize: 0
    property int connectionType: 2
    property url printerIcon
    property url statusIcon
    property url connectionIcon
    property url tonerIcon
    property url abnormalIcon
    property string mainStatusText: ""
    property string subStatusText: ""
    property string detailStatusText: ""
    property var status: StatusText.StatusCode.Ready
    property int statusType: StatusText.StatusCategorization.Status_Ready
    property bool isConnected: false
    property int toner_c: -1
    property int toner_k: -1
    property int toner_m: -1
    property int toner_y: -1
    property bool calibration: true
    readonly property bool buyTonerShowAlways: true
    property string inkText: ""
    property var messageBox: null   // the main window's messageBox2
    signal calibrate()
    signal connectCompleted()

    readonly property string printerType: { var p = DeviceInfo.getCurrentPrinterProperty(); return p && p.type ? p.type : "" }
    readonly property bool inkjet: printerType === "SFP_Inkjet" || printerType === "MFP_Inkjet"
    readonly property bool statusBannerVisible: statusType === StatusText.StatusCategorization.Status_Warning
                                                || statusType === StatusText.StatusCategorization.Status_Error || subStatusText !== ""
    readonly property bool calibrationBannerVisible: inkjet && !calibration && !statusBannerVisible && status === 0x1000
    readonly property string severity: Rules.bannerSeverity(statusType, status)
    readonly property bool groupBrand: typeof OEM_BRAND !== "undefined" && OEM_BRAND === "ZELMAR_GROUP"

    onCalibrationBannerVisibleChanged: if (calibrationBannerVisible && connectionType === 0) connectCompleted()
    onStatusBannerVisibleChanged: if (!statusBannerVisible && messageBox && messageBox.msgBox) messageBox.close()

    function tonerInkText() {
        var key = Rules.tonerInkKey(toner_c, toner_k, toner_m, toner_y)
        if (key === null) return inkText
        var words = { buleEmpty: qsTr("buleEmpty"), blackEmpty: qsTr("blackEmpty"), redEmpty: qsTr("redEmpty"),
                      yellowEmpty: qsTr("yellowEmpty"), tonerEmpty: qsTr("tonerEmpty"), allTonerEmpty: qsTr("allTonerEmpty"),
                      tonerNormal: qsTr("tonerNormal") }
        inkText = words[key]
        return inkText
    }
    function showMessageBox(msgText) {
        if (!messageBox) return
        if (statusType === StatusText.StatusCategorization.Status_Offline)
            messageBox.titleText = connectionType === 0 ? qsTr("USB Printer Offline Help") : qsTr("WiFi Printer Offline Help")
        messageBox.titleType = statusType === StatusText.StatusCategorization.Status_Error ? 2 : 0
        messageBox.messageText = msgText
        messageBox.contentAlignment = Text.AlignLeft
        messageBox.messageFontSize = 13
        if (statusType === StatusText.StatusCategorization.Status_Offline && connectionType !== 0)
            messageBox.wWidth = ZConfig.ui_windows_width * 0.9
        messageBox.show("ZDeviceDetailItem")
    }

    Column {
        id: banners
        width: parent.width
        spacing: 4
        Rectangle {
            objectName: "calibrationBanner"
            width: parent.width; height: 35; radius: 8
            visible: root.calibrationBannerVisible
            color: "#668AC9FF"
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 10; spacing: 6
                Image { width: 16; height: 16; source: ProductData.image.msgInfo }
                Text { text: qsTr("Calibrate the print head for optimal service."); font.pixelSize: 13; color: "#FF0C5FE6" }
                Text {
                    objectName: "toCalibration"
                    text: qsTr("To Calibration"); font.pixelSize: 13; font.underline: true; color: "#FF0C5FE6"
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.calibrate() }
                }
            }
        }
        Rectangle {
            id: statusBanner
            objectName: "statusBanner"
            width: parent.width; height: 35; radius: 8
            visible: root.statusBannerVisible
            readonly property var palette: root.groupBrand ? { warning: "#66FFD08A", error: "#66FF8A8A", info: "#668AC9FF" }
                                                           : { warning: "#F2FFECD0", error: "#F2FFD0D0", info: "#F2D0E9FF" }
            readonly property color textColor: ({ warning: "#FFED9050", error: "#FFE60C0C", info: "#FF0C5FE6" })[root.severity]
            color: palette[root.severity]
            Image {
                id: bannerIcon
                x: 10; anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16
                source: root.severity === "error" ? ProductData.image.msgError : root.severity === "warning" ? ProductData.image.msgWarning : ProductData.image.msgInfo
            }
            Text {
                id: bannerText
                objectName: "bannerText"
                anchors.left: bannerIcon.right; anchors.leftMargin: 6
                anchors.right: viewDetail.visible ? viewDetail.left : parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: root.subStatusText; font.pixelSize: 13; color: statusBanner.textColor; elide: Text.ElideRight
                MouseArea { id: bannerHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                ZTooltip { text: root.subStatusText; visible: bannerHover.containsMouse && bannerText.truncated }
            }
            Text {
                id: viewDetail
                objectName: "viewDetail"
                anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter
                visible: root.detailStatusText !== ""
                text: qsTr("View Detail"); font.pixelSize: 13; font.underline: true; color: statusBanner.textColor
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.showMessageBox(root.detailStatusText) }
            }
        }
    }

    Item {
        id: body
        anchors.top: banners.bottom
        anchors.topMargin: 8
        width: parent.width
        height: 150
        Image {
            id: pic
            x: 10
            width: 140; height: 140
            source: root.printerIcon
            fillMode: Image.PreserveAspectFit
        }
        Column {
            anchors.left: pic.right; anchors.leftMargin: 16
            anchors.right: parent.right; anchors.rightMargin: 10
            y: root.groupBrand ? 22 : 35
            spacing: 10
            Text {
                objectName: "name"
                width: parent.width
                text: root.name; font.pixelSize: 18; color: "#FF32333C"; elide: Text.ElideRight
                MouseArea { id: nameHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                ZTooltip { text: root.name; visible: nameHover.containsMouse; delay: 1500 }
            }
            Row {
                spacing: 6
                ZButton {
                    objectName: "buyButton"
                    visible: root.buyTonerShowAlways
                    height: 28
                    leftPadding: 8; rightPadding: 10
                    contentItem: Row {
                        spacing: 4
                        Image { width: 16; height: 16; source: ProductData.image.shopping; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: qsTr("Consumable replenishment"); font.pixelSize: 13; color: ZConfig.accentColor; anchors.verticalCenter: parent.verticalCenter }
                    }
                    background: Rectangle { radius: 14; color: "white"; border.color: ZConfig.accentColor }
                    onClicked: {
                        console.log("Clicked shopping button")
                        Qt.openUrlExternally(DeviceInfo.getBuyTonerUrl(DeviceInfo.currentPrinterModelName))
                    }
                }
            }
        }
    }

    Row {
        id: statusRow
        anchors.top: body.bottom
        anchors.topMargin: 6
        x: 10
        width: parent.width - 20
        spacing: 10
        Rectangle {
            objectName: "statusLine"
            width: root.inkjet ? parent.width * 0.55 : parent.width * 0.6
            height: 58; radius: 12; color: "white"
            Image {
                id: statusImg
                x: 12; anchors.verticalCenter: parent.verticalCenter; width: 24; height: 24
                source: {
                    switch (root.statusType) {
                    case StatusText.StatusCategorization.Status_Busy: return ProductData.image.statusBusy
                    case StatusText.StatusCategorization.Status_Ready:
                    case StatusText.StatusCategorization.Status_Sleep: return ProductData.image.statusReady
                    case StatusText.StatusCategorization.Status_Warning:
                    case StatusText.StatusCategorization.Status_Error: return ProductData.image.statusError
                    case StatusText.StatusCategorization.Status_Updating: return ProductData.image.statusUpdating
                    }
                    return ProductData.image.statusOffline
                }
            }
            Text {
                objectName: "mainStatus"
                anchors.left: statusImg.right; anchors.leftMargin: 10
                anchors.right: parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: root.mainStatusText; font.pixelSize: 14; color: "#FF32333C"
                wrapMode: Text.Wrap; elide: Text.ElideRight
                maximumLineCount: root.detailStatusText !== "" ? 1 : 2
            }
        }
        Rectangle {
            objectName: "tonerBox"
            visible: !root.inkjet
            width: parent.width * 0.4 - 10
            height: 58; radius: 12; color: "white"
            Column {
                x: 12; anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "tonerLevel"
                    text: Rules.tonerLevelText(root.tonerLevel)
                    color: Rules.tonerLevelColor(root.tonerLevel)
                    font.pixelSize: 16; font.bold: true
                }
                Text { text: qsTr("Remain Toner"); font.pixelSize: 12; color: "#FF666666" }
            }
            ZButton {
                id: tips
                objectName: "tonerTips"
                anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20
                enabled: root.tonerLevel >= 0
                hoverEnabled: true
                background: Image { source: ProductData.image.tips; opacity: tips.enabled ? 1 : 0.4 }
                ToolTip {
                    objectName: "tonerBubble"
                    visible: tips.hovered && tips.enabled
                    text: qsTr("Remain Toner: ") + root.tonerLevel + "%\n" + qsTr("EPY: ")
                          + Math.round(root.tonerLevel / 100 * root.tonerSize) + qsTr("Page")
                }
            }
        }
        Rectangle {
            objectName: "inkBox"
            visible: root.inkjet
            width: parent.width * 0.45 - 10
            height: 58; radius: 12; color: "white"
            Row {
                x: 12; anchors.verticalCenter: parent.verticalCenter; spacing: 6
                Repeater {
                    model: [{ c: "#FF00B7EB", v: root.toner_c }, { c: "#FFE4007C", v: root.toner_m },
                            { c: "#FFFFD400", v: root.toner_y }, { c: "#FF000000", v: root.toner_k }]
                    delegate: Rectangle {
                        width: 12; height: 12; radius: 6
                        border.color: modelData.c; border.width: 1.5
                        color: modelData.v > 0 ? modelData.c : "transparent"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Text { objectName: "inkText"; text: root.inkText; font.pixelSize: 12; color: "#FF32333C"; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
