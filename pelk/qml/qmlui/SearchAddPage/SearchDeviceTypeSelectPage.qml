import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../../qmlcontrols"
import "../../qmlcommon"

// How the printer is connected: network search, USB with Wi-Fi set-up, or USB
// only. Pushed by the main window; back() pops it.
Rectangle {
    id: page
    property var window: null
    readonly property var host: page.window ? page.window : Window.window
    property int choice: 0
    signal back()
    color: "#FFF1F3F5"

    function reset() {
        AppSettings.usbDevDetectedWinCtrl = false
        choice = 0
        optNet.checked = true
    }
    function pushPage(url, props) {
        if (!host || !host.mainStackView) return null
        var comp = Qt.createComponent(url)
        if (comp.status !== Component.Ready) { console.warn(comp.errorString()); return null }
        var p = host.mainStackView.push(comp, props, StackView.Immediate)
        if (p && p.back) p.back.connect(function () { host.mainStackView.pop(StackView.Immediate) })
        return p
    }
    function next() {
        if (choice === 0) {
            pushPage("qrc:/qmlui/SearchAddPage/SearchDevicesView.qml", { window: host, isAddDevice: true })
        } else if (choice === 1) {
            pushPage("qrc:/qmlui/SearchAddPage/SearchUSBDevicesView.qml", { window: host })
        } else {
            pushPage("qrc:/qmlui/SearchAddPage/OnlyUSBDevicesPage.qml", { window: host })
            // After the push: the main window clears the flag whenever the stack's page changes.
            AppSettings.usbDevDetectedWinCtrl = true
        }
    }
    onVisibleChanged: if (visible) reset()
    Component.onCompleted: if (visible) reset()

    ZPushButton { objectName: "backButton"; x: 20; y: 16; width: 80; text: qsTr("Back"); onClicked: page.back() }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: qsTr("Choose how to add a printer"); font.pixelSize: 20; font.bold: true; color: "#FF32333C"
    }
    Column {
        x: 80; y: 100
        width: parent.width - 160
        spacing: 18
        Text { text: qsTr("Is the printer connected to the network?"); font.pixelSize: 16; color: "#FF32333C" }
        ButtonGroup { id: group }
        ZRadioTextButton {
            id: optNet; objectName: "optionNetwork"; ButtonGroup.group: group; checked: true
            textString: qsTr("Yes. The printer is connected to the network")
            onClicked: page.choice = 0
        }
        ZRadioTextButton {
            objectName: "optionUsbWifi"; ButtonGroup.group: group
            textString: qsTr("No. The printer has not been connected to the network or wants to reconnect to the network")
            onClicked: page.choice = 1
        }
        ZRadioTextButton {
            objectName: "optionUsbOnly"; ButtonGroup.group: group
            textString: qsTr("Only use USB to connect the computer and printer")
            onClicked: page.choice = 2
        }
    }
    ZPushButton {
        objectName: "nextButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 40
        width: 160
        text: qsTr("Next")
        onClicked: page.next()
    }
}
