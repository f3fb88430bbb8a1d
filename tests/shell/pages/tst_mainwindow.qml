import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The main window shell against the bridge double, the fake USB monitor and the real store.
TestCase {
    name: "MainWindowShell"
    when: windowShown
    property var w: null

    function printer(name, uri, status, extra) {
        var p = { name: name, queueName: name, displayName: name, makeAndModel: "Zelmar MZ1004DN", deviceUri: uri,
                  connectTo: uri.indexOf("socket://") === 0 ? uri.substring(9).split(":")[0] : "", status: status,
                  toner: 50, tonerSize: 1500, isConnected: true, serialNumber: "", jsonProperty: { type: "MFP" } }
        if (extra) for (var k in extra) p[k] = extra[k]
        return p
    }
    function sendList(list) { testBridge.emitMessage("All", "kMsgPrinterList", JSON.stringify(list)) }
    function sendInfo(name, status) {
        testBridge.emitMessage(name, "kMsgPrinterInfo", JSON.stringify({ name: name, status: status, jobType: 1 }))
    }

    function init() {
        ZConfig.platformOs = "linux"
        AppSettings.hasSystemTrayIcon = false
        AppSettings.currentPrinterName = ""
        DeviceInfo.printerListJson = []
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        compare(c.status, Component.Ready, c.errorString())
        w = c.createObject(null, { snmpDelay: 40 })
        verify(w)
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        w.destroy()
        w = null
        wait(0)
        ZConfig.platformOs = Qt.platform.os
    }

    function test_theDeviceAreaShowsTheAddPageUntilAQueueExists() {
        var list = findChild(w.contentItem, "allDevicesListPage"), add = findChild(w.contentItem, "noDevicesListPage")
        verify(add.visible)
        verify(!list.visible)
        sendList([printer("Office", "socket://127.0.0.2:9100", 0)])
        verify(list.visible)
        verify(!add.visible)
        compare(w.deviceCount, 1)
    }

    function test_theEventBus() {
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 1)
        compare(w.mainStackView.currentItem, w.searchTypeSelectWindow, "1 pushes the search-type page")
        compare(w.mainTabBar.currentIndex, 0)
        mouseClick(findChild(w.searchTypeSelectWindow, "backButton"))
        compare(w.mainStackView.currentItem, w.rootId)
        NotificationCenter.postEvent("MainWindow", "TabBarIndexChanged", 3)
        compare(w.mainStackLayout.currentIndex, 3)
        NotificationCenter.postEvent("Other", "TabBarIndexChanged", 0)
        NotificationCenter.postEvent("MainWindow", "Other", 0)
        compare(w.mainTabBar.currentIndex, 3, "other events are ignored")
    }

    function test_tabClicksAndTheAddPrintStart() {
        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        compare(w.mainStackLayout.currentIndex, 3)
        verify(!findChild(w.contentItem, "tabButtonHelp").visible, "no help centre for this brand")
        testBridge.windowPageRaise(1)
        compare(w.mainTabBar.currentIndex, 1)
        compare(w.mainStackLayout.currentIndex, 1)
        testBridge.windowPageRaise(2)
        compare(w.mainStackLayout.currentIndex, 1)
    }

    function test_usbDetectionIsAllowedOnTheDeviceAreaOrAnEmptyAddPage() {
        w.mainTabBar.currentIndex = 1
        verify(AppSettings.usbDevDetectedWinCtrl, "no queue yet")
        w.mainTabBar.currentIndex = 3
        verify(!AppSettings.usbDevDetectedWinCtrl)
        sendList([printer("Office", "socket://127.0.0.2:9100", 0)])
        w.mainTabBar.currentIndex = 1
        verify(!AppSettings.usbDevDetectedWinCtrl, "queues exist")
        w.mainTabBar.currentIndex = 0
        verify(AppSettings.usbDevDetectedWinCtrl)
        tryVerify(function () { return String(testHost.storedValue("usbDevDetectedWinCtrl")) === "true" }, 3000, "written to the store")
    }

    function test_trayNotificationsOncePerNewFaultWhileHidden() {
        sendList([printer("Office", "socket://127.0.0.2:9100", 0)])
        w.hide()
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 0, "no tray icon, no notification")
        AppSettings.hasSystemTrayIcon = true
        verify(w.sysTray.visible, "the icon shows at once")
        verify(w.systemTrayMode)
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 1)
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 1, "the same state once")
        w.show(); w.hide()
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 1, "showing the window does not reset it")
        sendInfo("Office", 0xC1)
        compare(w.sysTray.notifications, 2, "a new fault")
        sendInfo("Office", 0)
        sendInfo("Office", 0xC1)
        compare(w.sysTray.notifications, 3, "a recovery clears the entry")
        w.show()
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 3, "a visible window never notifies")
        w.hide()
        w.timer.interval = 20
        tryVerify(function () { return Object.keys(w.showMessageMap).length === 0 })
        sendInfo("Office", 0xBA)
        compare(w.sysTray.notifications, 4, "after the reset interval a lasting fault is notified again")
        AppSettings.hasSystemTrayIcon = false
        verify(!w.sysTray.visible)
        verify(!w.systemTrayMode)
    }

    function test_snmpSyncEnsuresEveryTimeAndCleansOnceAfterTheLastChange() {
        gAppSettingsM.updateSnmpConfigForPrinter("10.9.9.9", 0, "old", 0, "", "", "")
        var list = [printer("Office", "socket://127.0.0.2:9100", 0), printer("Desk", "usb://Zelmar/MZ1004DN?serial=S1", 0)]
        sendList(list); sendList(list); sendList(list)
        verify(gAppSettingsM.snmpConfiguredPrinters().indexOf("127.0.0.2") >= 0, "defaults for the network queue")
        compare(gAppSettingsM.snmpConfiguredPrinters().indexOf("10.9.9.9") >= 0, true, "not cleaned before the delay")
        tryCompare(w.snmpSyncDelayTimer, "cleanups", 1)
        wait(100)
        compare(w.snmpSyncDelayTimer.cleanups, 1, "one clean-up for three changes")
        compare(gAppSettingsM.snmpConfiguredPrinters().indexOf("10.9.9.9"), -1, "the orphan is gone")
        verify(testHost.storedGroups().length >= 0)
    }

    function test_noCleanUpWhileANetworkQueueHasNoKey() {
        gAppSettingsM.updateSnmpConfigForPrinter("10.9.9.8", 0, "kept", 0, "", "", "")
        sendList([printer("Office", "socket://127.0.0.2:9100", 0),
                  printer("Mdns", "dnssd://Office._pdl-datastream._tcp.local/", 0, { connectTo: "" })])
        compare(w.snmpSyncDelayTimer.complete, false)
        wait(150)
        compare(w.snmpSyncDelayTimer.cleanups, 0)
        verify(gAppSettingsM.snmpConfiguredPrinters().indexOf("10.9.9.8") >= 0)
        sendList([])
        wait(150)
        compare(w.snmpSyncDelayTimer.cleanups, 0, "an empty list cleans nothing")
        gAppSettingsM.removeSnmpConfigByIP("10.9.9.8")
    }

    function test_aQueueBehindAHostNameIsKeyedByItsResolvedAddress() {
        sendList([printer("Local", "socket://localhost:9100", 0, { connectTo: "127.0.0.1" })])
        verify(gAppSettingsM.snmpConfiguredPrinters().indexOf("127.0.0.1") >= 0)
        tryCompare(w.snmpSyncDelayTimer, "cleanups", 1)
        verify(gAppSettingsM.snmpConfiguredPrinters().indexOf("127.0.0.1") >= 0, "the clean-up keeps the record the client reads")
    }

    function test_usbMonitorFlow() {
        verify(usbMonitor.startCalls >= 1)
        var win = w.usbDevAutoAddDetWin
        AppSettings.usbDevDetectedWinCtrl = false
        usbMonitor.printerDetected("SN42")
        verify(!win.visible, "not while detection is off")
        AppSettings.usbDevDetectedWinCtrl = true
        usbMonitor.printerDetected("SN42")
        verify(win.visible)
        usbMonitor.printerConfigFinished(true, "SN42")
        compare(w.rootId.detectedOfUsbDevSN, "SN42")
        compare(testBridge.updatePrinterWatchListManualCalls, 1)
        sendList([printer("Usb", "usb://Zelmar/MZ1004DN?serial=SN42", 0, { serialNumber: "SN42" })])
        verify(!win.visible, "the new queue closes the auto-add window")
        compare(w.rootId.detectedOfUsbDevSN, "")
        AppSettings.usbDevDetectedWinCtrl = true
        usbMonitor.printerDetected("SN43")
        usbMonitor.printerConfigFinished(false, "SN43")
        verify(!win.visible)
    }

    function test_windowsChecksForAQueueWithTheSerial() {
        ZConfig.platformOs = "windows"
        sendList([printer("Usb", "usb://Zelmar/MZ1004DN?serial=SN42", 0, { serialNumber: "SN42" }),
                  printer("Usb2", "usb://Zelmar/MZ1004DN?serial=", 0, { serialNumber: "" })])
        w.mainTabBar.currentIndex = 0
        AppSettings.usbDevDetectedWinCtrl = true
        usbMonitor.printerDetected("SN42")
        verify(!w.usbDevAutoAddDetWin.visible, "a queue has this serial")
        usbMonitor.printerDetected("SN77")
        verify(w.usbDevAutoAddDetWin.visible, "an empty serial matches nothing")
    }

    function test_theGrabWaitsForEveryPrintersFirstStatus() {
        verify(!w.grabReady, "no printer yet")
        sendList([printer("A", "socket://127.0.0.2:9100", 241), printer("B", "usb://Zelmar/X?serial=1", 241)])
        verify(!w.grabReady)
        sendInfo("A", 0)
        verify(!w.grabReady)
        sendInfo("B", 0xBA)
        verify(w.grabReady)
    }

    function test_aSecondStartShowsTheHiddenWindow() {
        w.hide()
        testBridge.windowRaiseUp("--show")
        verify(w.visible)
    }
}
