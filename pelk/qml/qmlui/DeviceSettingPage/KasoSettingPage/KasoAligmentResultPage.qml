import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../../../qmlcontrols"
import "../../../qmlcommon"
import "KasoRules.js" as Rules

// The calibration's outcome; after success it closes itself when the countdown ends.
Rectangle {
    id: page
    objectName: "kasoAligmentResultPage"
    signal closing()
    signal back()
    property bool success: false
    property int seconds: 5
    property int tickMs: 1000
    property string printerName: DeviceInfo.currentPrinterName
    width: 460; height: 330; radius: 16; color: "white"
    anchors.centerIn: parent

    function showAligResult(result) {
        success = result === true
        seconds = 5
        if (success) countdown.restart(); else countdown.stop()
    }
    function close() { countdown.stop(); page.closing() }
    Timer {
        id: countdown
        interval: page.tickMs; repeat: true
        onTriggered: { page.seconds -= 1; if (page.seconds <= 0) page.close() }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 26
        width: parent.width - 48
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72; height: 72; radius: 36
            color: page.success ? "#FF52C41A" : "#FFFF4D4F"
            Text { anchors.centerIn: parent; text: page.success ? "\u2714" : "\u2716"; font.pixelSize: 34; color: "white" }
        }
        Text { objectName: "resultText"; width: parent.width; horizontalAlignment: Text.AlignHCenter; font.pixelSize: 16; font.bold: true; color: ZConfig.textColor
               text: page.success ? qsTr("Printing head calibration successful.") : qsTr("Printing head calibration failed.") }
        Text { objectName: "hintText"; width: parent.width; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; font.pixelSize: 13; color: "#FF7A7B80"
               text: page.success ? qsTr("Settings-Device Maintenance-Recalibrate print head.")
                                  : Rules.failureHint(page.printerName) === "network" ? qsTr("Keep network stable and printer clear.")
                                                                                     : qsTr("Check USB connection and ensure printer is idle.") }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 18
        spacing: 20
        ZPushButton { objectName: "homeButton"; width: 200
                      text: page.success ? qsTr("Return Home Page") + "(" + page.seconds + ")" : qsTr("Return Home Page")
                      btnType: page.success ? ZPushButton.BtnType.Confirm : ZPushButton.BtnType.Cancel
                      onClicked: page.close() }
        ZPushButton { objectName: "recalibrateButton"; width: 160; visible: !page.success; text: qsTr("Recalibrate"); onClicked: page.back() }
    }
}
