import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Qt.labs.platform 1.1 as Platform
import com.VeKitBridge 1.0
import com.PlatformInfo 1.0
import "../qmlcontrols"
import "../qmlcommon"
import "./SearchAddPage"
import "./PELKSettings"
import "MainWindow.js" as Rules
import "../qmlcommon/UpdateRules.js" as UpdateRules

// The one top-level window: tabs, pages, shared overlays, tray and USB reactions.
ZWindow {
    id: mainwindow
    visible: true
    systemTrayMode: AppSettings.hasSystemTrayIcon
    readonly property int deviceCount: (DeviceInfo.printerListJson || []).length
    property var showMessageMap: ({})
    property int snmpDelay: 3000
    property int notifyResetInterval: 6 * 60 * 60 * 1000
    property alias rootId: rootId
    property alias mainTabBar: mainTabBar
    property alias mainStackLayout: mainStackLayout
    property alias mainStackView: mainStackView
    property alias maskRectId: maskRectId
    property alias transparentMaskId: transparentMaskId
    property alias messageBox2: messageBox2
    property alias messageBox: messageBox
    property alias toast: toast
    property alias usbDevAutoAddDetWin: usbDevAutoAddDetWin
    property alias tabButtonErroInfo: tabButtonErroInfo
    property alias allDevicesListPage: allDevicesListPage
    property alias settingPage: settingPage
    property alias sysTray: sysTray
    property alias snmpSyncDelayTimer: snmpSyncDelayTimer
    property alias timer: timer
    property alias searchTypeSelectWindow: searchTypeSelectWindow
    // Queues that have reported a status since the last list; the window grab of the
    // tests waits for all of them (grabReady) and gets a fresh frame when they have.
    property var statusSeen: ({})
    property bool grabReady: false
    function updateGrabReady() {
        var list = DeviceInfo.printerListJson || []
        var ready = list.length > 0
        for (var i = 0; i < list.length; ++i) if (statusSeen[list[i].queueName || list[i].name] !== true) ready = false
        if (ready !== grabReady) { grabReady = ready; if (ready) contentItem.update() }
    }
    // Test hook of the window grab (PELK_GRAB_OPEN): "detail:<queue>" chooses that printer
    // and opens its status detail, "snmp" the SNMP settings tab. False when there is none.
    function openForGrab(what) {
        what = String(what)
        if (what.indexOf("detail:") === 0) {
            var m = allDevicesListPage.printerModel
            for (var i = 0; i < m.count; ++i) {
                if (m.get(i).queueName !== what.substring(7)) continue
                allDevicesListPage.choose(i)
                var d = Rules.childNamed(allDevicesListPage, "detail")
                if (!d || d.detailStatusText === "") return false
                d.showMessageBox(d.detailStatusText)
                return true
            }
            return false
        }
        if (what !== "snmp") return false
        mainTabBar.currentIndex = 3
        settingPage.initPage()
        for (var k = 0; k < settingPage.tabs.count; ++k)
            if (settingPage.tabs.get(k).subType === "SNMP Settings") { settingPage.selectTab(k); return true }
        return false
    }
    readonly property bool hasUsbMonitor: typeof usbMonitor !== "undefined" && usbMonitor !== null

    PlatformInfo { id: platFormInfo }

    function showWindow() { mainwindow.show(); mainwindow.raise(); mainwindow.requestActivate() }
    function updateUsbCtrl() {
        AppSettings.usbDevDetectedWinCtrl = Rules.usbDetectAllowed(mainStackLayout.currentIndex, deviceCount)
    }

    StackView {
        id: mainStackView
        objectName: "mainStackView"
        anchors.fill: parent
        Component.onCompleted: {
            push(rootId, {}, StackView.Immediate)
            if (mainwindow.hasUsbMonitor) usbMonitor.start()
        }
        onCurrentItemChanged: {
            AppSettings.usbDevDetectedWinCtrl = currentItem === rootId && mainStackLayout.currentIndex === 0
            if (tabButtonErroInfo.findNewPELK) tabButtonErroInfo.visible = currentItem === rootId
        }
    }
    Item {
        id: rootId
        objectName: "rootId"
        property string detectedOfUsbDevSN: ""
        Column {
            id: tabColumn
            x: 10; y: 10
            width: 56
            // The vertical tab bar: one button per page of the page area.
            Item {
                id: mainTabBar
                objectName: "mainTabBar"
                property int currentIndex: 0
                width: 56
                height: tabs.height
                onCurrentIndexChanged: mainStackLayout.currentIndex = currentIndex
                Column {
                    id: tabs
                    spacing: 6
                    Repeater {
                        model: [
                            { id: "tabButtonAllDevice", icon: "alldevice", tip: qsTr("All Devices"), shown: true },
                            { id: "tabButtonAddDevice", icon: "adddevice", tip: qsTr("Add Device"), shown: true },
                            { id: "tabButtonHelp", icon: "help", tip: qsTr("Help Center"), shown: ZConfig.oemInfo.helpCenter },
                            { id: "tabButtonSetting", icon: "setting", tip: qsTr("App Setting"), shown: true }
                        ]
                        delegate: ZTabButton {
                            objectName: modelData.id
                            visible: modelData.shown
                            width: 56; height: visible ? 52 : 0
                            imageX: 16; imageWidth: 24
                            checkable: false
                            checked: mainTabBar.currentIndex === index
                            normalImage: "qrc:/image/tab/" + modelData.icon + "_normal.png"
                            activedImage: "qrc:/image/tab/" + modelData.icon + "_checked.png"
                            hoveredImage: "qrc:/image/tab/" + modelData.icon + "_hover.png"
                            ToolTip.text: modelData.tip
                            backgroudColor: checked ? "white" : "transparent"
                            onClicked: {
                                mainTabBar.currentIndex = index
                                if (index === 3) settingPage.initPage()
                            }
                        }
                    }
                }
            }
        }
        Image {
            id: tabButtonErroInfo
            objectName: "tabButtonErroInfo"
            property bool findNewPELK: false
            x: 28; y: parent.height - 36
            width: 18; height: 18
            visible: false
            source: "qrc:/image/tab/find_new.png"
            MouseArea {
                id: findNewArea
                anchors.fill: parent; hoverEnabled: true
                onClicked: VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgCheckPELKVersion", "")
            }
            ZTooltip { text: qsTr("Find New"); visible: findNewArea.containsMouse; delay: 1000; timeout: 5000 }
            Component.onCompleted: if (UpdateRules.appCheckAllowed(ZConfig.oemInfo.serviceWebsite, ZConfig.isWindows))
                VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgCheckPELKVersion", "")
        }
        StackLayout {
            id: mainStackLayout
            objectName: "mainStackLayout"
            x: 76; y: 0
            width: parent.width - 76 - 10
            height: parent.height - 10
            onCurrentIndexChanged: mainwindow.updateUsbCtrl()
            Item {
                AllDevicesListPage { id: allDevicesListPage; objectName: "allDevicesListPage"; anchors.fill: parent; visible: mainwindow.deviceCount > 0; window: mainwindow }
                AddNewDevicePage { id: noDevicesListPage; objectName: "noDevicesListPage"; anchors.fill: parent; visible: mainwindow.deviceCount === 0
                                   onHelpClicked: mainTabBar.currentIndex = 2 }
            }
            AddNewDevicePage { id: addNewDevicePage; objectName: "addNewDevicePage"; onHelpClicked: mainTabBar.currentIndex = 2 }
            HelpCenterPage { id: helpCenterPage; objectName: "helpCenterPage" }
            SettingPage { id: settingPage; objectName: "settingPage"; window: mainwindow }
        }
    }
    SearchDeviceTypeSelectPage {
        id: searchTypeSelectWindow
        objectName: "searchTypeSelectWindow"
        visible: false
        onBack: mainStackView.pop(StackView.Immediate)
    }

    Connections {
        target: NotificationCenter
        function onPostEvent(category, event, data) {
            if (category !== "MainWindow" || event !== "TabBarIndexChanged") return
            if (data === 1) mainStackView.push(searchTypeSelectWindow, {}, StackView.Immediate)
            else mainTabBar.currentIndex = data
        }
    }
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgPrinterInfo") return
            var d
            try { d = JSON.parse(msgJsonContent) } catch (e) { return }
            mainwindow.statusSeen[d.name] = true
            mainwindow.updateGrabReady()
            if (!sysTray.visible) return
            var cat = StatusText.getStatusCategorization(d.status)
            if (cat !== StatusText.StatusCategorization.Status_Warning && cat !== StatusText.StatusCategorization.Status_Error) {
                // a report neither error nor warning clears the entry: a new fault after a recovery is notified
                delete showMessageMap[d.name]
                return
            }
            if (!Rules.shouldNotify(cat, mainwindow.visible, showMessageMap[d.name], d.status)) return
            showMessageMap[d.name] = d.status
            sysTray.showMessage(String(d.name), StatusText.getStatusTextMsg(d.status, d.jobType),
                                cat === StatusText.StatusCategorization.Status_Error ? Platform.SystemTrayIcon.Critical : Platform.SystemTrayIcon.Warning)
            sysTray.notifications += 1
        }
        function onWindowRaiseUp(arguments) {
            console.log("windowRaiseUp", arguments)
            if (mainwindow.visibility === Window.Minimized) { if (ZConfig.platformOs === "linux") mainwindow.hide(); mainwindow.showNormal() }
            if (!mainwindow.visible) mainwindow.show()
            if (mainwindow.visibility === Window.Windowed) { mainwindow.raise(); mainwindow.requestActivate() }
        }
        function onWindowPageRaise(page) {
            if (page !== 1) return
            mainTabBar.currentIndex = 1
            mainStackLayout.currentIndex = 1
        }
    }
    Connections {
        target: mainwindow.hasUsbMonitor ? usbMonitor : null
        ignoreUnknownSignals: true
        function onPrinterDetected(serialNumber) {
            console.log("=== Installation start:" + serialNumber + " ===")
            if (!AppSettings.usbDevDetectedWinCtrl) return
            if (ZConfig.isWindows) {
                var list = DeviceInfo.printerListJson || []
                for (var i = 0; i < list.length; ++i) {
                    var sn = String(list[i].serialNumber || "")
                    if (String(list[i].deviceUri || "").indexOf("usb:") >= 0 && sn !== "" && sn.indexOf(serialNumber) >= 0) return
                }
            }
            usbDevAutoAddDetWin.visible = true
        }
        function onPrinterConfigFinished(result, serialNumber) {
            console.log("==== Installation end: " + result + " " + serialNumber + " ===")
            rootId.detectedOfUsbDevSN = ""
            if (result && usbDevAutoAddDetWin.visible) {
                rootId.detectedOfUsbDevSN = serialNumber
                VeKitBridge.updatePrinterWatchListManual()
            } else {
                usbDevAutoAddDetWin.visible = false
            }
        }
    }
    Connections {
        target: DeviceInfo
        function onPrinterListJsonChanged() {
            var list = DeviceInfo.printerListJson || []
            mainwindow.updateGrabReady()
            var r = Rules.snmpKeys(list, function (uri, to) { return gAppSettingsM.snmpKey(uri, to) })
            for (var i = 0; i < r.keys.length; ++i) gAppSettingsM.ensureDefaultSnmpConfig(r.keys[i])
            console.log("[SNMP] 当前网络打印机 IP 列表: " + JSON.stringify(r.keys))
            snmpSyncDelayTimer.stop()
            snmpSyncDelayTimer.activeIPs = r.keys
            snmpSyncDelayTimer.complete = r.complete
            snmpSyncDelayTimer.start()
        }
    }
    Timer {
        id: snmpSyncDelayTimer
        property var activeIPs: []
        property bool complete: true
        property int cleanups: 0
        interval: mainwindow.snmpDelay
        repeat: false
        onTriggered: {
            // with no network queue, or one without a key, nothing is cleaned
            if (activeIPs.length === 0 || !complete) return
            cleanups += 1
            var removed = gAppSettingsM.cleanupOrphanedConfigs(activeIPs)
            if (removed.length > 0) console.log("[SNMP] 延迟清理孤儿配置: " + JSON.stringify(removed))
        }
    }
    Timer { id: timer; interval: mainwindow.notifyResetInterval; repeat: true; running: true; onTriggered: mainwindow.showMessageMap = ({}) }

    Platform.SystemTrayIcon {
        id: sysTray
        property int notifications: 0
        visible: AppSettings.hasSystemTrayIcon
        icon.source: ZConfig.oemInfo.appIconNormal
        tooltip: ZConfig.oemInfo.appTitle
        onActivated: if (!ZConfig.isMac) mainwindow.showWindow()
        onMessageClicked: mainwindow.showWindow()
        menu: Platform.Menu {
            Platform.MenuItem { text: qsTr("Show Application"); onTriggered: mainwindow.showWindow() }
            Platform.MenuSeparator {}
            Platform.MenuItem { text: qsTr("Quit"); onTriggered: Qt.quit() }
        }
    }

    ZMaskRect { id: transparentMaskId; objectName: "transparentMaskId"; anchors.fill: parent; color: "transparent"; z: 900 }
    ZMaskRect { id: maskRectId; objectName: "maskRectId"; x: 0; y: -mainwindow.titleBarHeight; width: mainwindow.width; height: mainwindow.height; z: 1000 }
    ZMessageBox { id: messageBox; anchors.fill: parent }
    ZMessageBox2 { id: messageBox2; objectName: "messageBox2"; anchors.fill: parent }
    USBDeviceAutoAddDetected {
        id: usbDevAutoAddDetWin
        objectName: "usbDevAutoAddDetWin"
        anchors.fill: parent
        z: 800
        onVisibleChanged: if (!visible) {
            if (AppSettings.usbDevDetectedWinCtrl && mainStackView.currentItem !== rootId) mainTabBar.currentIndex = 0
            rootId.detectedOfUsbDevSN = ""
        }
    }
    ZToastManager { id: toast; objectName: "toast"; anchors.bottom: parent.bottom; anchors.bottomMargin: 36 }
}
