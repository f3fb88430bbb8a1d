import QtQuick 2.15
import QtQuick.Controls 2.15
import com.adddevice 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "SearchAddRules.js" as Rules

// The network search: finds printers by mDNS through its own AddDevice and
// adds the chosen one. Pushed by the add flow and by the Wi-Fi settings tab.
Rectangle {
    id: page
    property bool isAddDevice: false
    property var window: null        // the main window: mask, message box, stack, device list
    property string scopeId: ""      // the computer's IPv6 scope id, for link-local results
    property bool searching: false
    property bool adding: false
    property var found: []           // the search's whole list
    property var v4List: []
    property var v6List: []
    property var pending: null       // the entry being added
    readonly property bool showIpv6: ipv6Box.checked
    readonly property var shownList: showIpv6 ? v4List.concat(v6List) : v4List
    property alias addDeviceObject: addDevice
    signal back()
    color: "#FFF1F3F5"

    AddDevice {
        id: addDevice
        objectName: "addDevice"
        onPrinterListChanged: page.listArrived(printerlist)
        onPrinterAdded: page.added(result, PrinterNameOrErrorMessage, type)
    }

    function existingQueues() {
        var out = []
        var model = page.window && page.window.allDevicesListPage ? page.window.allDevicesListPage.connectedListModel : null
        if (!model) return out
        for (var i = 0; i < model.count; ++i) {
            var e = model.get(i)
            out.push({ name: e.name, path: e.path, connectionType: e.connectionType, serialNumber: e.serialNumber })
        }
        return out
    }
    function startSearch() {
        found = []; v4List = []; v6List = []
        searching = true
        ipv6Box.visible = false
        ipv6Box.checked = false
        addDevice.searchDevice(2)
    }
    function stopSearch() {
        if (searching) addDevice.quitDeviceSearch()
        searching = false
    }
    function listArrived(text) {
        searching = false
        var list = []
        try { list = JSON.parse(text) } catch (e) { list = [] }
        found = list
        var shown = Rules.displayEntries(list, existingQueues(), scopeId)
        v4List = shown.v4
        v6List = shown.v6
        ipv6Box.visible = shown.v4.length + shown.v6.length > 0
        if (shown.onlyIpv6) ipv6Box.checked = true
    }
    function addEntry(entry) {
        var target = Rules.addTarget(entry, Rules.displayEntries(found, [], scopeId).v6)
        pending = { name: entry.name, url: target.url, type: target.type }
        adding = true
        if (page.window) {
            var mask = page.window.maskRectId
            mask.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
            mask.loaderItem.msg1Text = qsTr("Installing driver")
            mask.loaderItem.msg2Text = qsTr("Please wait")
            mask.open()
        }
        addDevice.addPrinter(entry.name, entry.name, target.url, target.type)
    }
    function added(result, text, type) {
        adding = false
        if (!page.window) return
        var mask = page.window.maskRectId
        mask.close()
        if (!result) {
            console.log("Add printer failed:", text)
            var mb = page.window.messageBox2
            mb.titleType = ZMessageBox2.TitleType.TT_Error
            mb.messageText = qsTr("Added device failed!")
            mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
            mb.show("SearchDevicesView")
            return
        }
        AppSettings.currentPrinterName = text
        if (pending && pending.type !== 0) gAppSettingsM.ensureDefaultSnmpConfig(pending.url)
        mask.loadingItem("qrc:/qmlui/SearchAddPage/IPDeviceAddResultPage.qml")
        var card = mask.loaderItem
        card.targetName = text
        card.modelName = pending ? pending.name : ""
        card.ipAddress = pending ? pending.url : ""
        card.updateButtonLayout(false)
        card.closing.connect(function () {
            mask.close()
            if (page.window.mainStackView) page.window.mainStackView.pop(null, StackView.Immediate)
        })
        mask.open()
    }

    onVisibleChanged: {
        if (visible) startSearch()
        else { ipv6Box.checked = false; ipv6Box.visible = false }
    }
    Component.onCompleted: if (visible) startSearch()
    Connections {
        target: page.window
        ignoreUnknownSignals: true
        function onClosing() { page.stopSearch() }
    }

    ZPushButton {
        id: backButton
        objectName: "backButton"
        x: 20; y: 16; width: 80
        text: qsTr("Back")
        onClicked: { page.stopSearch(); page.back() }
    }
    Text {
        id: header
        objectName: "header"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        font.pixelSize: 20; font.bold: true; color: "#FF32333C"
        text: page.searching ? qsTr("Searching for printers...")
                             : (page.shownList.length === 0 ? qsTr("No printer found") : qsTr("Found printers"))
    }
    BusyIndicator {
        objectName: "searchingAnimation"
        anchors.centerIn: parent
        running: page.searching
        visible: page.searching
    }
    Row {
        x: 40; y: 62; spacing: 20
        ZCheckBox {
            id: ipv6Box
            objectName: "ipv6Box"
            visible: false
            enabled: !page.searching && !page.adding && !(page.v4List.length === 0 && page.v6List.length > 0)
            text: qsTr("Together displaying IPv6 spare devices")
        }
        Text {
            objectName: "ipv6Tip"
            visible: ipv6Box.visible && page.v4List.length === 0 && page.v6List.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Currently only searched for IPv6 devices")
            font.pixelSize: 13; color: "#FFFF8C00"
        }
    }
    GridView {
        id: grid
        objectName: "deviceGrid"
        x: 40; y: 104
        width: parent.width - 80; height: parent.height - 174
        visible: !page.searching && page.shownList.length > 0
        clip: true
        cellWidth: width / 2; cellHeight: 110
        model: page.shownList
        delegate: Rectangle {
            objectName: "card_" + index
            width: grid.cellWidth - 12; height: grid.cellHeight - 12
            radius: 8; color: "white"
            Column {
                x: 16; anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 130; spacing: 6
                Text { width: parent.width; text: modelData.name; font.pixelSize: 15; color: "#FF32333C"; elide: Text.ElideRight }
                Text {
                    width: parent.width
                    text: (modelData.type === 2 ? qsTr("IPv6:") : qsTr("IPv4:")) + " " + modelData.url
                    font.pixelSize: 13; color: "#FF8A8B90"; elide: Text.ElideRight
                    ToolTip.visible: modelData.type === 2 && hover.hovered
                    ToolTip.text: modelData.url
                    HoverHandler { id: hover }
                }
            }
            ZPushButton {
                objectName: "addButton"
                anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
                width: 90
                enabled: !page.adding
                text: qsTr("Add")
                onClicked: page.addEntry(modelData)
            }
        }
    }
    Column {
        objectName: "helpPanel"
        x: 40; y: 100; spacing: 8
        width: parent.width - 80
        visible: !page.searching && page.shownList.length === 0
        Text { text: qsTr("Check these items to help locate your printer"); font.pixelSize: 15; font.bold: true; color: "#FF32333C" }
        Text { width: parent.width; wrapMode: Text.WordWrap; text: qsTr("Ensure the printer is powered on and turned on."); font.pixelSize: 13; color: "#FF8A8B90" }
        Text { width: parent.width; wrapMode: Text.WordWrap; text: qsTr("If the printer is already connected to the network, please make sure that the computer and the printer are on the same network."); font.pixelSize: 13; color: "#FF8A8B90" }
        Text {
            objectName: "refreshHint"
            width: parent.width; wrapMode: Text.WordWrap; textFormat: Text.RichText
            text: qsTr("After preparation, <b>click on the refresh button in the upper right corner</b>, search again, and the application will guide you through the subsequent steps to find the printer. If the issue persists, try adding the printer using the IP address.")
            font.pixelSize: 13; color: "#FF8A8B90"
        }
    }
    // Top right, where the help panel's hint points.
    ZPushButton {
        objectName: "refreshButton"
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 16; width: 100
        visible: !page.searching
        enabled: !page.adding
        text: qsTr("Refresh")
        onClicked: page.startSearch()
    }
    Row {
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20
        ZPushButton {
            objectName: "ipAddButton"
            width: 220
            enabled: !page.adding
            text: qsTr("Add device with IP address")
            onClicked: {
                page.stopSearch()
                if (page.window && page.window.mainStackView) {
                    var comp = Qt.createComponent("qrc:/qmlui/SearchAddPage/AddDeviceWithIPView.qml")
                    if (comp.status === Component.Ready) {
                        var p = page.window.mainStackView.push(comp, { window: page.window, scopeId: page.scopeId },
                                                               StackView.Immediate)
                        p.back.connect(function () { page.window.mainStackView.pop(StackView.Immediate) })
                    }
                }
            }
        }
    }
}
