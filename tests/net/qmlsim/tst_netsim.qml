import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import pelk.wifi 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The network tabs and Wi-Fi windows on the real NetConfigs, bridge and worker, run by
// test_net_pages_sim against two simulated devices behind the queues "SimWifi" (IPv6
// link-local address, major 2) and "SimWifiV4" (IPv4 only, major 1); the program checks
// the frames the devices took, the queues added and the log. Cases run in name order.
TestCase {
    id: tc
    name: "NetSim"
    when: windowShown
    width: 1000; height: 700
    property var page: null
    readonly property string model: "Zelmar MZ1074DNW"

    Window {
        id: hostWindow
        visible: true
        width: 1000; height: 700
        Item {
            id: host
            anchors.fill: parent
            property alias maskRectId: maskRect
            property alias messageBox2: box
            property alias toast: toastM
            ZMaskRect { id: maskRect; anchors.fill: parent; visible: false; z: 10 }
            ZMessageBox2 { id: box; z: 11 }
            ZToastManager { id: toastM }
        }
    }

    function setPrinter(queue, uri) {
        DeviceInfo.printerListJson = [{ name: queue, queueName: queue, displayName: queue, makeAndModel: model,
                                        deviceUri: uri, status: 0, isConnected: true,
                                        jsonProperty: { hasWiFi: true, hasWiredNetwork: true } }]
        DeviceInfo.currentPrinterModelName = model
        DeviceInfo.currentPrinterName = queue
    }
    // Counts a signal's emissions and keeps the last arguments.
    function counter(sig) {
        var c = { n: 0, args: [] }
        c.f = function () { c.n++; c.args = Array.prototype.slice.call(arguments) }
        sig.connect(c.f)
        c.done = function () { sig.disconnect(c.f) }
        return c
    }
    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (var i = 0; i < item.children.length; ++i) { var f = find(item.children[i], name); if (f) return f }
        return null
    }
    // Opens a tab and waits for its first reads (the worker answers in order: the last
    // request's answer comes last).
    function open(url, props, lastRead) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var done = counter(lastRead)
        var p = props || {}
        p.window = host
        p.width = 760; p.height = 600
        page = c.createObject(host, p)
        verify(page)
        tryVerify(function () { return done.n > 0 }, 20000)
        done.done()
        return page
    }
    function openWlan(props) { return open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", props, NetConfigs.readSoftAPFinished) }
    // The text input inside a field (the password field is a row of a label, an input and an eye).
    function inputOf(item) {
        if (!item) return null
        if (item.cursorPosition !== undefined) return item
        for (var i = 0; i < item.children.length; ++i) { var f = inputOf(item.children[i]); if (f) return f }
        return null
    }
    function type(item, s) {
        hostWindow.requestActivate()
        tryVerify(function () { return hostWindow.active })
        var input = inputOf(item)
        verify(input)
        mouseClick(input)
        tryVerify(function () { return input.activeFocus })
        for (var i = 0; i < s.length; ++i) keyClick(s[i])
        compare(item.text, s)
    }
    function openWindow() {
        verify(page.configWIFI)
        waitForRendering(hostWindow.contentItem)
        mouseClick(page.networkButton)
        var w = maskRect.loaderItem
        verify(w && w.objectName === "wifiSettingWindow")
        tryVerify(function () { return w.scanCount === 1 && w.enabled }, 20000)
        return w
    }
    function pick(w, name) {
        for (var i = 0; i < w.ssidModel.count; ++i)
            if (w.ssidModel.get(i).ssidName === name) { w.comboSSID.currentIndex = i; w.currentSSIDIndex = i; w.selectionChanged(); return }
        fail("no network " + name)
    }
    function listed(ip) { return [{ connectionType: 2, path: ip }] }
    function init() {
        box.close()
        maskRect.close()
        setPrinter("SimWifi", pelkTestEnv.PELK_NETSIM_URI_V6)
    }
    function cleanup() {
        if (page) page.destroy()
        page = null
        maskRect.close()
        box.close()
        NetConfigs.reset()
        wait(0)
    }

    function test_1_theTabShowsWhatTheDeviceReports() {
        openWlan({ connectedListModel: listed("198.51.100.7") })
        compare(NetConfigs.targetPrinter, "SimWifi")
        compare(page.hotspotName.text, "DIRECT-SIM-1074")
        compare(NetConfigs.wifiInfo.ssid, "Office-5G")
        compare(NetConfigs.wifiConfigsV4.IPAddress, "198.51.100.7")
        compare(NetConfigs.wifiConfigsV4.SubnetMask, "255.255.255.0")
        compare(NetConfigs.wifiConfigsV6.linkLocalAddress, "fe80::a00:27ff:fe4e:5")
        // Already a queue here: the filter offers another network, not an add.
        compare(page.networkName, "Office-5G")
        compare(page.networkButtonText, "Replace Network")
        verify(!page.isAddDevice)
        verify(page.applyButton.enabled, "read from this printer")
        verify(box.msgBox === null)
    }

    function test_2_theScanIsReadPageByPageAndTheGb18030NetworkJoined() {
        openWlan({ connectedListModel: listed("198.51.100.7") })
        var w = openWindow()
        var names = []
        for (var i = 0; i < w.ssidModel.count; ++i) names.push(w.ssidModel.get(i).ssidName)
        compare(names, ["Office-5G", "测试网", "Corp-Secure", "Guest", "Lab-0", "Lab-1", "Lab-2", "Lab-3",
                        "Lab-4", "Lab-5", "Lab-6", "Lab-7"])
        compare(w.comboSSID.currentIndex, 0, "the network the device is on")
        pick(w, "测试网")
        compare(w.curEncryptType, 4)
        type(w.passwordField, "Gb-Join-pw1")
        verify(w.confirmButton.enabled)
        var chg = counter(NetConfigs.wifiChanged)
        mouseClick(w.confirmButton)
        tryVerify(function () { return chg.n > 0 }, 20000)
        compare(chg.args[0], 0)
        // The tab took the answer as its own: after a join it forgets the old network.
        tryCompare(NetConfigs.wifiInfo, "ssid", "")
        verify(box.msgBox === null, box.messageText)
        verify(!maskRect.visible || maskRect.loaderItem.objectName !== "wifiSettingWindow")
    }

    function addedBy(queue, uri, addr) {
        setPrinter(queue, uri)
        openWlan({ connectedListModel: [], retryIntervalMs: 1 })
        // The first answer only shows the offer.
        compare(page.networkButtonText, "Add Device")
        verify(page.isAddDevice)
        verify(!page.initParam)
        // The next address that comes in (as after a join) adds the device.
        var added = counter(page.addDevice.printerAdded)
        page.retryTimer.start()
        tryVerify(function () { return added.n > 0 }, 30000)
        compare(added.args[0], true, added.args[1])
        verify(String(added.args[1]).indexOf("Zelmar_MZ1074DNW-Network") === 0, added.args[1])
        var r = maskRect.loaderItem
        tryVerify(function () { return maskRect.visible && maskRect.loaderItem && maskRect.loaderItem.targetName !== undefined })
        r = maskRect.loaderItem
        compare(r.targetName, added.args[1])
        compare(r.modelName, model)
        compare(r.ipAddress, addr)
        waitForRendering(hostWindow.contentItem)
        mouseClick(find(r, "okButton"))
        verify(!maskRect.visible)
    }
    function test_3_theFoundDeviceIsAddedByIPv6WithTheScope() {
        compare(NetConfigs.getIpv6ScopeId(), "veth-c")
        addedBy("SimWifi", pelkTestEnv.PELK_NETSIM_URI_V6, "198.51.100.7")
    }
    function test_4_aDeviceWithoutIPv6IsAddedByIPv4() {
        addedBy("SimWifiV4", pelkTestEnv.PELK_NETSIM_URI_V4, "198.51.100.8")
    }

    function test_5_theDialogsSettingsReachTheDeviceOnApply() {
        openWlan({ connectedListModel: listed("198.51.100.7"), winAddDevFlag: false })
        waitForRendering(hostWindow.contentItem)
        mouseClick(page.editButton)
        var dlg = maskRect.loaderItem
        compare(dlg.objectName, "ipInfoSetting")
        tryCompare(dlg.ipField, "text", "198.51.100.7")
        compare(dlg.v4Mode.currentIndex, 3, "manual address and DNS")
        compare(dlg.gatewayField.text, "198.51.100.2")
        compare(dlg.dnsField.text, "198.51.100.53")
        compare(dlg.v6Mode.currentIndex, 0)
        compare(dlg.v6Address.text, "fd42::20")
        dlg.ipField.text = "198.51.100.9"
        dlg.v6Mode.currentIndex = 1
        dlg.loadV6()
        dlg.v6Address.text = "fd42::99"
        dlg.v6Gateway.text = "fe80::2"
        dlg.v6Prefix.text = "64"
        mouseClick(dlg.confirmButton)
        verify(!maskRect.visible)
        var s4 = counter(NetConfigs.sendConfigsV4Finished), s6 = counter(NetConfigs.sendConfigsV6Finished)
        var back = counter(NetConfigs.readConfigsV4Finished)
        mouseClick(page.applyButton)
        tryVerify(function () { return s6.n > 0 }, 20000)
        compare(s4.args, [true, 0])
        compare(s6.args, [true, 0])
        // The tab reads the device again: it keeps what was sent.
        tryVerify(function () { return back.n > 0 }, 20000)
        compare(NetConfigs.wifiConfigsV4.IPAddress, "198.51.100.9")
        verify(box.msgBox === null, box.messageText)
    }

    function test_6_theWiredTabAppliesDhcp() {
        setPrinter("SimWifiV4", pelkTestEnv.PELK_NETSIM_URI_V4)
        open("qrc:/qmlui/DeviceSettingPage/EthernetPage.qml", {}, NetConfigs.readConfigsV6Finished)
        compare(NetConfigs.ethernetConfigsV4.IPAddress, "198.51.100.108")
        tryVerify(function () { return page.applyButton.enabled })
        maskRect.close()
        waitForRendering(hostWindow.contentItem)
        mouseClick(page.editButton)
        var dlg = maskRect.loaderItem
        compare(dlg.wifiSettings, false)
        dlg.v4Mode.currentIndex = 0
        dlg.loadV4()
        mouseClick(dlg.confirmButton)
        var s4 = counter(NetConfigs.sendConfigsV4Finished)
        mouseClick(page.applyButton)
        tryVerify(function () { return s4.n > 0 }, 20000)
        compare(s4.args, [false, 0])
    }

    function test_7_aJoinFromUsbPollsTheStatusUntilConnected() {
        // The page takes the printer for a USB one (so the status poll runs); its queue
        // leads to the simulated device.
        setPrinter("SimWifi", "usb://Zelmar/MZ1074DNW?serial=SIM1")
        openWlan({ connectedListModel: listed("198.51.100.9"), winAddDevFlag: false, statusPollIntervalMs: 1 })
        verify(page.usb)
        verify(page.isR72Series)
        var w = openWindow()
        pick(w, "Office-5G")
        type(w.passwordField, "Poll-Join-pw3")
        var st = counter(NetConfigs.wifiConfigStatusChanged)
        mouseClick(w.confirmButton)
        tryVerify(function () { return st.n > 0 }, 20000)
        compare(st.args[0], 0)
        compare(page.statusReadCount, -1)
        verify(!page.statusTimer.running)
        verify(box.msgBox === null, box.messageText)
    }

    function test_8_anEnterpriseJoinAndAKeyPick() {
        openWlan({ connectedListModel: listed("198.51.100.9"), winAddDevFlag: false })
        var w = openWindow()
        var cer = counter(NetConfigs.readWifiCerFileResult), rad = counter(NetConfigs.readWifiRadiusResult)
        pick(w, "Corp-Secure")
        verify(w.enterpriseShown)
        var e = w.enterpriseItem
        tryVerify(function () { return cer.n > 0 && rad.n > 0 }, 20000)
        compare(e.caName, "corp-ca.pem")
        compare(e.serverIdField.inputText, "radius.corp.test")
        e.eapBox.currentIndex = 0
        e.userIdField.inputText = "alice"
        e.passwordField.text = "Ent-Join-pw2"
        verify(e.confirmEnabled)
        var chg = counter(NetConfigs.wifiChanged), srv = counter(NetConfigs.setWifiServerResult)
        e.confirm()
        tryVerify(function () { return chg.n > 0 }, 20000)
        compare(srv.args, [0])
        compare(chg.args[0], 0)
        // The tab took the answer as its own: after a join it forgets the old network.
        tryCompare(NetConfigs.wifiInfo, "ssid", "")
        cleanup()

        // TLS: a key picked with its password goes over USB only; a network printer refuses it.
        openWlan({ connectedListModel: listed("198.51.100.9"), winAddDevFlag: false })
        w = openWindow()
        pick(w, "Corp-Secure")
        e = w.enterpriseItem
        e.eapBox.currentIndex = 1
        e.passwordField.text = "Tls-Key-pw4"
        var set = counter(NetConfigs.setWifiCerFileResult)
        e.chooseKey("/nonexistent/pelk-netsim/key.pem")
        tryVerify(function () { return set.n > 0 }, 20000)
        compare(set.args[0], -1)
    }
}
