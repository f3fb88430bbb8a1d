import QtQuick 2.15

// Before a nozzle cleaning: the same check as before a calibration.
CalibrationTipsPage {
    objectName: "kasoCleanTipsPage"
    titleText: qsTr("Printing head cleaning")
    tipText: qsTr("After confirmation of cleaning")
    subTipText: qsTr("A notification will be sent to the printer to print a cleaning test report.")
    buttonText: qsTr("Begin clean.")
}
