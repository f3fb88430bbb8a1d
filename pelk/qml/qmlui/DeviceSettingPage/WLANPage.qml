import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import com.adddevice 1.0
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "NetworkRules.js" as Rules

// The Wi-Fi tab: hotspot, the network the device is on, its IP settings.
Item {
    id: page
    objectName: "wlanPage"
    property var window: null
    property var settingPage: null
    readonly property var win: window ? window : Window.window
    property string position: "settingWIFI"
    property var connectedListModel: []
    property int triggerCount: 0
    property int frequency: 1
    property int statusReadCount: -1
    property bool configWIFI: false
    property bool isAddDevice: false
    property bool initParam: false
    property bool supportSearchAddDev: true
    property bool isR72Series: false
    property bool winAddDevFlag: true
    property int retryIntervalMs: 3000
    property int statusPollIntervalMs: 2000
    property string networkName: qsTr("Not connected to the network")
    property string networkButtonText: qsTr("Connect Network")
    property alias retryTimer: retryTimer
    property alias statusTimer: statusTimer
    property alias hotspotName: hotspotName
    property alias hotspotPassword: hotspotPassword
    property alias networkButton: networkButton
    property alias editButton: editButton
    property alias applyButton: applyButton
    property var addDevice: adder
    signal searchRequested()

    readonly property bool usb: DeviceInfo.getCurrentPrinterConnectionType() === 0

    function mask() { return win && win.maskRectId ? win.maskRectId : null }
    function closeMask() { var m = mask(); if (m) m.close() }
    function loadingShown() { var m = mask(); return m && m.visible && m.loaderItem && m.loaderItem.objectName !== "wifiSettingWindow" }
    function closeLoading() { if (loadingShown()) closeMask() }
    function openLoading(text, width) {
        if (settingPage && settingPage.loadingToast && !text) { settingPage.loadingToast(); return }
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (m.loaderItem) {
            m.loaderItem.msg1Text = text ? text : qsTr("Loading")
            if (width) m.loaderItem.rWidth = width
        }
        m.open()
    }
    function showError(text) {
        closeMask()
        if (!win || !win.messageBox2) return
        var mb = win.messageBox2
        mb.titleType = ZMessageBox2.TitleType.TT_Error
        mb.messageText = text
        mb.buttonTypes = [ZMessageBox2.ButtonType.BT_CLOSE]
        mb.show("WLANPage")
    }
    function showToast(text, good) { if (win && win.toast) win.toast.show(text, good) }
    function ssid() { return NetConfigs.wifiInfo.ssid }

    function loadWifiInfo(withSoftAP) {
        openLoading()
        NetConfigs.targetPrinter = DeviceInfo.currentPrinterName
        NetConfigs.readWifiInfo()
        NetConfigs.readConfigsV6(true, position)
        NetConfigs.readConfigsV4(true, position)
        if (withSoftAP) NetConfigs.readSoftAP()
    }
    function resetNetworkLine(cfg) {
        if (ssid() === "") configWIFI = cfg
        networkName = qsTr("Not connected to the network")
        networkButtonText = qsTr("Connect Network")
    }
    function initialLoad(withSoftAP) {
        var p = DeviceInfo.getCurrentPrinterProperty()
        if (!p || p.hasWiFi !== true) return
        initParam = true
        isR72Series = VeKitBridge.isBelongsToR72Series(String(DeviceInfo.currentPrinterModelName))
        loadWifiInfo(withSoftAP)
        resetNetworkLine(false)
    }
    function reloadIpData() {
        var m = mask()
        if (m && m.loaderItem && m.loaderItem.objectName === "wifiSettingWindow") closeMask()
        NetConfigs.reset()
        resetNetworkLine(true)
        if (usb) loadWifiInfo(false)
    }
    function listArray() {
        var l = connectedListModel
        if (!l) return []
        if (l.count !== undefined && l.get) { var a = []; for (var i = 0; i < l.count; ++i) a.push(l.get(i)); return a }
        return l
    }
    function deviceFilter() {
        if (ssid() === "") { isAddDevice = true; initParam = false; return }
        var v4 = NetConfigs.wifiConfigsV4, v6 = NetConfigs.wifiConfigsV6
        var exist = Rules.alreadyListed(listArray(), v4, v6, NetConfigs.compareIPv6)
        var ipValid = NetConfigs.validateAddrV4(v4.IPAddress)
        networkName = ssid()
        NetConfigs.qmlAreInSameSubnet(v4.IPAddress, v4.SubnetMask, function (same) {
            isAddDevice = ipValid && same && !exist
            configWIFI = !isAddDevice
            if (initParam && !ipValid) initParam = false
            if (ipValid && !same) showToast(qsTr("CHECK_THE_NETWORK"), false)
            networkButtonText = configWIFI ? qsTr("Replace Network") : qsTr("Add Device")
        })
    }
    function addTarget(ipv4, v6, scope) {
        var t = { addr: ipv4, type: 1 }
        if (Qt.platform.os === "windows") return t
        var cand = v6.useManualAddress ? v6.manualAddress : v6.linkLocalAddress
        if (scope !== "" && NetConfigs.validateAddrV6(cand))
            t = { addr: NetConfigs.isLinkLocalIPv6(cand) ? cand + "%" + scope : cand, type: 2 }
        return t
    }
    function addThisDevice() {
        openLoading(qsTr("In get printer information"), (win ? win.width : 800) / 4)
        var t = addTarget(NetConfigs.wifiConfigsV4.IPAddress, NetConfigs.wifiConfigsV6, NetConfigs.getIpv6ScopeId())
        console.log("=== add device target addr: " + t.addr + " add type:" + t.type + " ===")
        var model = DeviceInfo.currentPrinterModelName
        page.pendingAdd = t
        adder.addPrinter(model, model, t.addr, t.type)
    }
    property var pendingAdd: null
    function goFirstPage() {
        if (win && win.stackView && win.stackView.pop) win.stackView.pop(null)
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 0)
    }
    function openWifiWindow() {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/WiFiSettingWindow.qml")
        var w = m.loaderItem
        if (!w) return
        w.ctrlPosition = position
        w.isAddDevice = isAddDevice
        w.supportSearchAddDev = supportSearchAddDev
        w.targetPrinter = DeviceInfo.currentPrinterName
        w.configNetwork.connect(function () { page.frequency = 5 })
        w.closing.connect(function () { page.closeMask() })
        m.open()
        w.visible = true
    }
    function networkClicked() {
        if (configWIFI || !supportSearchAddDev) { openWifiWindow(); return }
        searchRequested()
        if (win && win.stackView && win.stackView.push) {
            var v = win.stackView.push("qrc:/qmlui/SearchDevicesView.qml", { isAddDevice: true })
            if (v && v.back) v.back.connect(function () { win.stackView.pop(); page.initialLoad(false) })
        }
    }
    function openIpSettings() {
        var m = mask()
        if (!m) return
        m.loadingItem("qrc:/qmlui/DeviceSettingPage/IPInfoSetting.qml")
        if (!m.loaderItem) return
        m.loaderItem.wifiSettings = true
        m.loaderItem.ctrlPosition = position
        m.loaderItem.closing.connect(function () { page.closeMask() })
        m.open()
        if (m.loaderItem.fill) m.loaderItem.fill()
    }
    function apply() {
        console.log("Apply WLAN settings...")
        NetConfigs.sendConfigsV4(true)
        NetConfigs.sendConfigsV6(true)
    }

    Component.onCompleted: initialLoad(true)

    AddDevice {
        id: adder
        onPrinterAdded: function (result, msg) {
            page.closeMask()
            if (result) {
                var m = page.mask()
                if (!m) return
                m.loadingItem("qrc:/qmlui/SearchAddPage/IPDeviceAddResultPage.qml")
                var r = m.loaderItem
                if (r) {
                    r.targetName = msg
                    r.modelName = DeviceInfo.currentPrinterModelName
                    r.ipAddress = NetConfigs.wifiConfigsV4.IPAddress
                    if (r.updateButtonLayout) r.updateButtonLayout(false)
                    if (r.closing) r.closing.connect(function () { page.closeMask(); page.goFirstPage() })
                    m.open()
                }
            } else {
                console.log("WLAN page add printer error: " + msg)
                page.showError(qsTr("Added device failed!"))
            }
        }
    }
    Connections {
        target: NetConfigs
        function onWifiInfoChanged() {
            console.log("=== Current ssid: " + NetConfigs.wifiInfo.ssid + " ===")
            page.frequency = Rules.retriesFor(NetConfigs.wifiInfo.ssid)
            page.resetNetworkLine(true)
        }
        function onReadWifiInfoFinished(result) { if (result <= -1) page.closeLoading() }
        function onSoftAPChanged() {
            hotspotName.text = NetConfigs.softAP.ssid
            hotspotPassword.text = NetConfigs.softAP.pswd
        }
        function onReadSoftAPFinished(result) {
            if (retryTimer.running) return
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { hotspotName.text = "-"; hotspotPassword.text = "-" }
            page.closeLoading()
        }
        function onReadConfigsV4Finished(wifi, result, tag) {
            if (tag !== page.position) return
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) page.showError(qsTr("Operation failed!"))
        }
        function onConfigsV4Changed(wifi, tag) {
            if (tag !== page.position) return
            if (page.ssid() !== "" && NetConfigs.validateAddrV4(NetConfigs.wifiConfigsV4.IPAddress)) {
                page.closeMask()
                if (retryTimer.running) { retryTimer.stop(); page.triggerCount = 0 }
                page.deviceFilter()
                if (!page.initParam && page.isAddDevice && page.winAddDevFlag) page.addThisDevice()
                page.initParam = false
            } else if (page.triggerCount === page.frequency) {
                page.closeLoading()
                page.triggerCount = 0
                page.deviceFilter()
            } else {
                console.log("WLAN:Start the loop read timer")
                retryTimer.start()
            }
        }
        function onSendConfigsV6Finished(wifi, result) {
            if (!wifi) return
            if (result === StatusText.ZShellErrorCode.ERR_ACK) {
                if (page.ssid() !== "") {
                    page.frequency = Rules.retriesAfterSend(NetConfigs.wifiConfigsV4.IPAddressMode)
                    page.loadWifiInfo(false)
                }
            } else {
                page.showError(qsTr("Operation failed!"))
            }
        }
        function onWifiChanged(result, tag) {
            if (tag !== page.position) return
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { page.showError(qsTr("Operation failed!")); return }
            if (page.isR72Series && page.usb) {
                page.statusReadCount = 0
                statusTimer.start()
                page.closeMask()
                page.openLoading()
                NetConfigs.readWifiInfo()
            } else {
                if (!page.usb) page.goFirstPage()
                page.reloadIpData()
            }
        }
        function onReadWiFiConfigStatusFinished(result, tag) {
            if (tag !== page.position) return
            if (result === -1) {
                statusTimer.stop()
                page.statusReadCount = -1
                page.showError(qsTr("Operation failed!"))
            }
        }
        function onWifiConfigStatusChanged(status, tag) {
            if (tag !== page.position || page.statusReadCount === -1) return
            console.log("=== Wi-Fi config status: " + status + " " + tag)
            var o = Rules.statusOutcome(status)
            if (!o.final) {
                if (page.statusReadCount > 9) {
                    statusTimer.stop()
                    page.statusReadCount = -1
                    page.showError(qsTr("Connection failed, please try again."))
                }
                return
            }
            statusTimer.stop()
            page.statusReadCount = -1
            if (status !== 0) {
                page.configWIFI = true
                page.networkName = page.ssid()
                page.networkButtonText = qsTr("Replace Network")
            }
            if (o.text === "reload") page.reloadIpData()
            else if (o.text === "PASSWORD_ERROR") page.showError(qsTr("PASSWORD_ERROR"))
            else if (o.text === "Operation failed!") page.showError(qsTr("Operation failed!"))
            else page.showError(qsTr("Connection failed, please try again."))
        }
    }
    Connections {
        target: DeviceInfo
        function onCurrentPrinterNameChanged() { hotspotName.text = "-"; hotspotPassword.text = "-" }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgSetWLAN") return
            var r = {}
            try { r = JSON.parse(msgJsonContent) } catch (e) { r = { errorCode: -1 } }
            if (r.errorCode === StatusText.ZShellErrorCode.ERR_ACK) page.showToast(qsTr("Save_set_success"), true)
            else page.showError(qsTr("Operation failed!"))
        }
    }
    Timer {
        id: retryTimer
        interval: page.retryIntervalMs
        repeat: true
        onTriggered: {
            page.triggerCount++
            if (page.triggerCount === page.frequency) stop()
            NetConfigs.targetPrinter = DeviceInfo.currentPrinterName
            NetConfigs.readConfigsV4(true, page.position)
        }
    }
    Timer {
        id: statusTimer
        interval: page.statusPollIntervalMs
        repeat: true
        onTriggered: {
            page.statusReadCount++
            if (page.statusReadCount > 9) stop()
            NetConfigs.readWifiConfigStatus(page.position)
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: 80
        contentHeight: col.height + 40
        clip: true
        Column {
            id: col
            x: 30; y: 24
            width: page.width - 60
            spacing: 14
            Text { text: qsTr("Hotspot"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
            ZDynamicTextInput {
                id: hotspotName
                objectName: "hotspotName"
                width: parent.width
                name: qsTr("Hotspot Name")
                text: "-"
                enabled: false
            }
            ZDynamicTextInput {
                id: hotspotPassword
                objectName: "hotspotPassword"
                width: parent.width
                name: qsTr("Hotspot Password")
                text: "-"
                echoMode: TextInput.Password
                enabled: false
            }
            Text { text: qsTr("Wireless Network"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
            Item {
                width: parent.width; height: 40
                Text {
                    objectName: "networkName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - networkButton.width - 20
                    elide: Text.ElideRight
                    text: qsTr("Wireless Name: ") + page.networkName
                    font.pixelSize: 14; color: ZConfig.textColor
                }
                ZButton {
                    id: networkButton
                    objectName: "networkButton"
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    width: 160
                    text: page.networkButtonText
                    onClicked: page.networkClicked()
                }
            }
            Item {
                width: parent.width; height: 40
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Network settings (IPv4/IPv6)")
                    font.pixelSize: 14; color: ZConfig.textColor
                }
                ZButton {
                    id: editButton
                    objectName: "editButton"
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    width: 160
                    text: qsTr("Edit")
                    enabled: NetConfigs.wifiInfo.ssid !== ""
                    onClicked: page.openIpSettings()
                }
            }
        }
    }
    ZPushButton {
        id: applyButton
        objectName: "applyButton"
        anchors.right: parent.right; anchors.rightMargin: 30
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        width: 140
        text: qsTr("Apply")
        // Only a model read from this printer may be sent back.
        enabled: NetConfigs.wifiConfigsReady
        onClicked: page.apply()
    }
}
