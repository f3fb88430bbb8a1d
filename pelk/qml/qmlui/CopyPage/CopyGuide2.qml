import QtQuick 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// The N-in-1 tip (nIn1) or the two-sided copy tip, in the main window's overlay.
Rectangle {
    id: box
    objectName: "copyGuide2"
    signal closing()
    property bool nIn1: true
    property bool isR72Series: false
    readonly property int titleBarHeight: 44
    readonly property var nPics: DeviceInfo.getNIn1GuideImages(DeviceInfo.currentPrinterModelName)
    readonly property var dPics: DeviceInfo.getDuplexCopyGuideImages(DeviceInfo.currentPrinterModelName)
    readonly property real capHeight: ZConfig.ui_windows_height * 0.95
    readonly property real lastTextHeight: nIn1 ? step3.implicitHeight : step2.implicitHeight
    readonly property real needed: nIn1 ? lastTextHeight + 214 + titleBarHeight : lastTextHeight + 258 + titleBarHeight + 10
    width: 554
    height: Math.min(capHeight, Math.max(360, needed))
    anchors.centerIn: parent
    radius: ZConfig.ui_background_radius
    color: "white"

    Item {
        id: titleBar
        width: parent.width; height: box.titleBarHeight
        Text { x: 20; anchors.verticalCenter: parent.verticalCenter; text: qsTr("Tip"); font.pixelSize: 16; font.bold: true; color: ZConfig.textColor }
        Text {
            objectName: "closeButton"
            anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
            text: "\u2715"; font.pixelSize: 16; color: "#FF7A7B80"
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: box.closing() }
        }
    }
    Row {
        id: steps
        x: 20; y: box.titleBarHeight + 6
        spacing: 12
        Repeater {
            model: box.nIn1 ? [[box.nPics.image1, qsTr("Copy the first document")], [box.nPics.image2, qsTr("Copy the second document")],
                               [box.nPics.image3, qsTr("Copy the third document")]]
                            : [[box.dPics.imageA, qsTr("Copy the first side of the document")], [box.dPics.imageB, qsTr("Copy the second side of the document")]]
            Column {
                width: box.nIn1 ? 162 : 249
                spacing: 6
                Image { width: parent.width; height: 110; fillMode: Image.PreserveAspectFit; source: modelData[0] }
                Text { width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; text: modelData[1]; font.pixelSize: 13; color: ZConfig.textColor }
            }
        }
    }
    Column {
        x: 20; y: steps.y + steps.height + 10
        width: box.width - 40
        spacing: 6
        Text { width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: "1. " + (box.nIn1 ? qsTr("Nup_guide_step_1") : qsTr("Duplex_guide_step_1")) }
        Text { id: step2; width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: "2. " + (box.nIn1 ? (box.isR72Series ? qsTr("R72_Nup_guide_step_2") : qsTr("Nup_guide_step_2"))
                                      : (box.isR72Series ? qsTr("R72_Duplex_guide_step_2") : qsTr("Duplex_guide_step_2"))) }
        Text { id: step3; visible: box.nIn1; width: parent.width; wrapMode: Text.WordWrap; font.pixelSize: 13; color: "#FF7A7B80"
               text: "3. " + (box.isR72Series ? qsTr("R72_Nup_guide_step_3") : qsTr("Nup_guide_step_3")) }
    }
}
