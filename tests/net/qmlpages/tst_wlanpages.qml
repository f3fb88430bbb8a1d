import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import pelk.wifi 1.0
import com.VeKitBridge 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// The Wi-Fi tab and the Wi-Fi window on the real NetConfigs; the printer is not
// reachable, so the worker answers every read with a failure.
TestCase {
    id: tc
    name: "WlanPages"
    when: windowShown
    width: 1000; height: 700
    property var page: null

    // The main window's shared pieces the pages use by name.
    Window {
        id: hostWindow
        visible: true
        width: 1000; height: 700
    Item {
        id: host
        parent: hostWindow.contentItem
        anchors.fill: parent
        property alias maskRectId: maskRect
        property alias messageBox2: box
        property alias toast: toastM
        ZMaskRect { id: maskRect; anchors.fill: parent; visible: false; z: 10 }
        ZMessageBox2 { id: box; z: 11 }
        ZToastManager { id: toastM }
    }
    }

    function setPrinter(uri) {
        DeviceInfo.printerListJson = [{ name: "P1", queueName: "P1", displayName: "P1", makeAndModel: "Zelmar MZ1004DN",
                                        deviceUri: uri, status: 0, isConnected: true, jsonProperty: { hasWiFi: true, hasWiredNetwork: true } }]
        DeviceInfo.currentPrinterModelName = "Zelmar MZ1004DN"
        DeviceInfo.currentPrinterName = "P1"
    }
    function open(url, props) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var p = props || {}
        p.window = host
        if (p.width === undefined) { p.width = 760; p.height = 600 }
        page = c.createObject(host, p)
        verify(page)
        return page
    }
    function init() {
        box.close()
        maskRect.close()
        setPrinter("usb://Zelmar/MZ1004DN?serial=1")
    }
    function cleanup() {
        if (page) page.destroy()
        page = null
        maskRect.close()
        box.close()
        NetConfigs.wifiInfo.ssid = ""
        NetConfigs.wifiConfigsV4.IPAddress = ""
        wait(0)
    }
    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        var kids = item.children
        for (var i = 0; i < kids.length; ++i) { var f = find(kids[i], name); if (f) return f }
        return null
    }

    function test_loadLeavesApplyDisabledAndHotspotDashes() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        compare(page.position, "settingWIFI")
        compare(page.initParam, true)
        compare(NetConfigs.targetPrinter, "P1")
        // The reads fail: the hotspot keeps "-", nothing was read to send back.
        tryVerify(function () { return !maskRect.visible || box.msgBox !== null }, 10000)
        compare(page.hotspotName.text, "-")
        compare(page.hotspotPassword.text, "-")
        verify(!NetConfigs.wifiConfigsReady)
        verify(!page.applyButton.enabled)
        compare(page.networkButtonText, "Connect Network")
    }

    function test_retryTimerReadsFrequencyTimes() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", { retryIntervalMs: 1 })
        NetConfigs.wifiInfo.ssid = "HomeNet"
        NetConfigs.wifiConfigsV4.IPAddress = "0.0.0.0"
        page.frequency = 5
        NetConfigs.configsV4Changed(true, "settingWIFI")
        verify(page.retryTimer.running)
        tryCompare(page, "triggerCount", 5, 10000)
        tryVerify(function () { return !page.retryTimer.running })
        compare(page.triggerCount, 5, "no sixth read")
        // The last answer ends the retries: counter zeroed, the filter decides.
        NetConfigs.configsV4Changed(true, "settingWIFI")
        compare(page.triggerCount, 0)
        verify(!page.retryTimer.running)
        compare(page.networkName, "HomeNet")
    }

    function test_otherTagsAreIgnored() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", { retryIntervalMs: 100000 })
        NetConfigs.wifiInfo.ssid = "HomeNet"
        NetConfigs.configsV4Changed(true, "settingEthernet")
        verify(!page.retryTimer.running)
    }

    function test_statusPoll_data() {
        return [
            { tag: "connected reloads", status: 0, box: false },
            { tag: "disconnected", status: 1, box: true, text: "Connection failed, please try again." },
            { tag: "not configured", status: 2, box: true, text: "Connection failed, please try again." },
            { tag: "not found", status: 4, box: true, text: "Connection failed, please try again." },
            { tag: "wrong key", status: 5, box: true, text: "PASSWORD_ERROR" },
            { tag: "device failed", status: 6, box: true, text: "Operation failed!" },
        ]
    }
    function test_statusPoll(d) {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", { statusPollIntervalMs: 100000 })
        page.isR72Series = true
        NetConfigs.wifiInfo.ssid = "HomeNet"
        NetConfigs.wifiChanged(0, "settingWIFI")
        verify(page.statusTimer.running)
        compare(page.statusReadCount, 0)
        box.close()
        NetConfigs.wifiConfigStatusChanged(3, "settingWIFI")
        verify(page.statusTimer.running, "associating waits")
        NetConfigs.wifiConfigStatusChanged(d.status, "settingWIFI")
        verify(!page.statusTimer.running)
        compare(page.statusReadCount, -1)
        compare(box.msgBox !== null, d.box)
        if (d.box) {
            compare(box.messageText, d.text)
            compare(page.networkButtonText, "Replace Network")
            verify(page.configWIFI)
        }
        // Without an active poll a status is not looked at.
        box.close()
        NetConfigs.wifiConfigStatusChanged(5, "settingWIFI")
        verify(box.msgBox === null)
    }

    function test_statusPollGivesUpAfterElevenReads() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", { statusPollIntervalMs: 100000 })
        page.isR72Series = true
        NetConfigs.wifiChanged(0, "settingWIFI")
        for (var i = 0; i < 11; ++i) page.statusTimer.triggered()
        compare(page.statusReadCount, 11)
        verify(!page.statusTimer.running)
        box.close()
        NetConfigs.wifiConfigStatusChanged(3, "settingWIFI")
        compare(box.messageText, "Connection failed, please try again.")
        compare(page.statusReadCount, -1)
    }

    function test_networkPrinterSkipsThePoll() {
        setPrinter("socket://127.0.95.1:9100")
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", { statusPollIntervalMs: 100000 })
        page.isR72Series = true
        NetConfigs.wifiChanged(0, "settingWIFI")
        verify(!page.statusTimer.running)
        compare(page.statusReadCount, -1)
    }

    function test_deviceFilter_data() {
        return [
            { tag: "already a queue by IPv4", list: [{ connectionType: 2, path: "127.0.95.7" }], button: "Replace Network" },
            { tag: "already a queue by IPv6", list: [{ connectionType: 2, path: "FE80::0007%lo" }], v6: "fe80::7", button: "Replace Network" },
            { tag: "a USB entry does not count", list: [{ connectionType: 0, path: "127.0.95.7" }], button: "" },
        ]
    }
    function test_deviceFilter(d) {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        page.initParam = false
        NetConfigs.wifiInfo.ssid = "HomeNet"
        NetConfigs.wifiConfigsV4.IPAddress = "127.0.95.7"
        NetConfigs.wifiConfigsV4.SubnetMask = "255.0.0.0"
        NetConfigs.wifiConfigsV6.linkLocalAddress = d.v6 || ""
        page.connectedListModel = d.list
        page.winAddDevFlag = false
        page.deviceFilter()
        if (d.button !== "") {
            compare(page.networkButtonText, d.button)
            verify(!page.isAddDevice)
        }
        compare(page.networkName, "HomeNet")
        NetConfigs.wifiConfigsV6.linkLocalAddress = ""
    }

    function test_noNetworkNameMeansAdd() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        NetConfigs.wifiInfo.ssid = ""
        page.deviceFilter()
        verify(page.isAddDevice)
        verify(!page.initParam)
    }

    function test_addTarget_data() {
        return [
            { tag: "no scope: IPv4", scope: "", v6: { useManualAddress: false, linkLocalAddress: "fe80::5", manualAddress: "" }, addr: "10.0.0.5", type: 1 },
            { tag: "link-local with scope", scope: "veth-a", v6: { useManualAddress: false, linkLocalAddress: "fe80::5", manualAddress: "" }, addr: "fe80::5%veth-a", type: 2 },
            { tag: "manual global", scope: "eth0", v6: { useManualAddress: true, linkLocalAddress: "fe80::5", manualAddress: "2001:db8::5" }, addr: "2001:db8::5", type: 2 },
            { tag: "invalid candidate", scope: "eth0", v6: { useManualAddress: true, linkLocalAddress: "fe80::5", manualAddress: "zz" }, addr: "10.0.0.5", type: 1 },
        ]
    }
    function test_addTarget(d) {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        var t = page.addTarget("10.0.0.5", d.v6, d.scope)
        compare(t.addr, d.addr)
        compare(t.type, d.type)
    }

    function test_setWlanMessage() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        box.close()
        VeKitBridge.sendMsgSignal("P1", "kMsgSetWLAN", JSON.stringify({ errorCode: 3 }))
        compare(box.messageText, "Operation failed!")
    }

    // ---- the Wi-Fi window
    function openWindow() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        page.configWIFI = true
        // The failed IPv4 read of the first load shows its error.
        tryVerify(function () { return box.msgBox !== null }, 10000)
        maskRect.close()
        box.close()
        waitForRendering(hostWindow.contentItem)
        mouseClick(page.networkButton)
        verify(maskRect.visible)
        var w = maskRect.loaderItem
        verify(w && w.objectName === "wifiSettingWindow")
        compare(w.ctrlPosition, "settingWIFI")
        compare(w.targetPrinter, "P1")
        // The scan fails on this printer: empty list, window enabled again.
        tryVerify(function () { return w.scanCount === 1 && w.enabled }, 10000)
        compare(w.ssidModel.count, 0)
        return w
    }
    function fill(w, list) {
        w.ssidModel.clear()
        for (var i = 0; i < list.length; ++i) w.ssidModel.append({ ssidName: list[i][0], encrypt: list[i][1] })
        w.comboSSID.currentIndex = 0
        w.currentSSIDIndex = 0
        w.selectionChanged()
    }
    function type(item, s) {
        hostWindow.requestActivate()
        tryVerify(function () { return hostWindow.active })
        mouseClick(item)
        tryVerify(function () { return item.activeFocus })
        for (var i = 0; i < s.length; ++i) keyClick(s[i])
    }

    function test_windowOpensAndCancelCloses() {
        var w = openWindow()
        compare(w.confirmButton.text, "Set and connect")
        verify(!w.confirmButton.enabled)
        mouseClick(w.cancelButton)
        verify(!maskRect.visible)
    }

    function test_passwordRules_data() {
        var hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
        return [
            { tag: "no security, no password", enc: 0, pw: "", ok: true },
            { tag: "WPA 7", enc: 4, pw: "1234567", ok: false },
            { tag: "WPA 8", enc: 4, pw: "12345678", ok: true },
            { tag: "WPA empty", enc: 4, pw: "", ok: false },
            { tag: "WPA 64 hex", enc: 4, pw: hex64, ok: true },
            { tag: "WEP 5", enc: 1, pw: "abcde", ok: true },
            { tag: "WEP 6", enc: 1, pw: "abcdef", ok: false },
            { tag: "WEP 13", enc: 1, pw: "abcdefghijklm", ok: true },
        ]
    }
    function test_passwordRules(d) {
        var w = openWindow()
        fill(w, [["Net", d.enc]])
        compare(w.curEncryptType, d.enc)
        compare(w.passwordField.readOnly, d.enc === 0)
        compare(w.hintText, d.enc === 1 ? "Open Wi-Fi" : "Password cannot be less than 8 characters")
        if (d.pw !== "") w.passwordField.text = d.pw
        compare(w.confirmButton.enabled, d.ok)
    }

    function test_64NonHexIsRefusedWhileTyping() {
        var w = openWindow()
        fill(w, [["Net", 4]])
        w.passwordField.text = "g".repeat(63)
        w.passwordField.text = "g".repeat(64)
        compare(w.passwordField.text.length, 63)
    }

    function test_confirmSendsWithTheTag() {
        var w = openWindow()
        fill(w, [["Net", 4]])
        w.passwordField.text = "secret-key-1"
        box.close()
        mouseClick(w.confirmButton)
        compare(page.frequency, 5, "a change was requested")
        // The device cannot be reached: the tab, whose tag went with the request, reports it.
        tryVerify(function () { return box.msgBox !== null }, 10000)
        compare(box.messageText, "Operation failed!")
    }

    function test_manualAddGoesAsPersonal() {
        var w = openWindow()
        fill(w, [["Office", 4]])
        mouseClick(w.manualRadio)
        verify(w.manualAdd)
        compare(w.curEncryptType, 0)
        compare(w.hintText, "")
        verify(!w.confirmButton.enabled)
        type(w.manualName, "Typed")
        verify(w.confirmButton.enabled)
        var r = w.request()
        compare(r.ssid, "Typed")
        compare(r.encrypt, 0)
    }

    function test_selectionRule_data() {
        return [
            { tag: "current network preselected", set: false, cur: "B", want: 1 },
            { tag: "current absent, isSetWIFI", set: true, cur: "Z", want: 0 },
            { tag: "current absent", set: false, cur: "Z", want: -1 },
            { tag: "last of equal names", set: false, cur: "A", want: 2 },
        ]
    }
    function test_selectionRule(d) {
        var w = openWindow()
        w.isSetWIFI = d.set
        NetConfigs.wifiInfo.ssid = d.cur
        w.ssidModel.clear()
        w.ssidModel.append({ ssidName: "A", encrypt: 4 })
        w.ssidModel.append({ ssidName: "B", encrypt: 4 })
        w.ssidModel.append({ ssidName: "A", encrypt: 4 })
        compare(w.selectionRule(), d.want)
    }

    // ---- the IP settings dialog
    function openDialog(wifi) {
        var c = Qt.createComponent("qrc:/qmlui/DeviceSettingPage/IPInfoSetting.qml")
        verify(c.status === Component.Ready, c.errorString())
        var d = c.createObject(host, { wifiSettings: wifi, ctrlPosition: "settingWIFI" })
        d.fill()
        page = d
        waitForRendering(hostWindow.contentItem)
        return d
    }
    function setV4(m, manualDNS, addrMode) {
        m.UseManualDNS = manualDNS; m.IPAddressMode = addrMode
        m.IPAddress = "192.168.1.20"; m.SubnetMask = "255.255.255.0"; m.GatewayAddress = "192.168.1.1"; m.DNSAddress = "192.168.1.2"
    }
    function test_dialogModes_data() {
        return [
            { tag: "DHCP", dns: false, am: 0, mode: 0, addr: false, dnsEd: false },
            { tag: "Manual Address", dns: false, am: 4, mode: 1, addr: true, dnsEd: false },
            { tag: "Manual DNS", dns: true, am: 0, mode: 2, addr: false, dnsEd: true },
            { tag: "Manual", dns: true, am: 4, mode: 3, addr: true, dnsEd: true },
        ]
    }
    function test_dialogModes(d) {
        setV4(NetConfigs.ethernetConfigsV4, d.dns, d.am)
        var dlg = openDialog(false)
        compare(dlg.v4Mode.currentIndex, d.mode)
        compare(dlg.ipField.text, "192.168.1.20")
        compare(dlg.ipField.enabled, d.addr)
        compare(dlg.maskField.enabled, d.addr)
        compare(dlg.gatewayField.enabled, d.addr)
        compare(dlg.dnsField.enabled, d.dnsEd)
    }
    function test_dhcpKeepsTheTextsShown() {
        setV4(NetConfigs.wifiConfigsV4, true, 4)
        var dlg = openDialog(true)
        dlg.v4Mode.currentIndex = 0
        dlg.loadV4()
        var closed = 0
        dlg.closing.connect(function () { closed++ })
        mouseClick(dlg.confirmButton)
        compare(closed, 1)
        compare(NetConfigs.wifiConfigsV4.IPAddressMode, 0)
        compare(NetConfigs.wifiConfigsV4.UseManualDNS, false)
        compare(NetConfigs.wifiConfigsV4.IPAddress, "192.168.1.20")
    }
    function test_prefixInManual_data() {
        return [
            { tag: "0", prefix: "0", ok: false }, { tag: "129", prefix: "129", ok: false },
            { tag: "064", prefix: "064", ok: false }, { tag: "64", prefix: "64", ok: true },
            { tag: "128", prefix: "128", ok: true },
        ]
    }
    function test_prefixInManual(d) {
        setV4(NetConfigs.wifiConfigsV4, false, 0)
        var dlg = openDialog(true)
        dlg.v6Mode.currentIndex = 1
        dlg.loadV6()
        dlg.v6Address.text = "2001:db8::20"
        dlg.v6Gateway.text = "2001:db8::1"
        dlg.v6Prefix.text = d.prefix
        var closed = 0
        dlg.closing.connect(function () { closed++ })
        mouseClick(dlg.confirmButton)
        compare(closed, d.ok ? 1 : 0)
        compare(dlg.errorText.visible, !d.ok)
        if (d.ok) {
            compare(NetConfigs.wifiConfigsV6.manualMask, d.prefix)
            compare(NetConfigs.wifiConfigsV6.useManualAddress, true)
            compare(NetConfigs.wifiConfigsV6.dhcpV6, 0)
        }
    }
    function test_badManualAddressKeepsItOpen() {
        setV4(NetConfigs.ethernetConfigsV4, false, 4)
        NetConfigs.ethernetConfigsV4.SubnetMask = "255.0.255.0"
        var dlg = openDialog(false)
        verify(!dlg.maskField.textValid)
        mouseClick(dlg.confirmButton)
        verify(dlg.errorText.visible)
    }

    // ---- the wired tab
    function test_wiredRetriesAndApply() {
        open("qrc:/qmlui/DeviceSettingPage/EthernetPage.qml", { retryIntervalMs: 1 })
        verify(!page.applyButton.enabled, "nothing read yet")
        NetConfigs.ethernetConfigsV4.IPAddress = "0.0.0.0"
        page.frequency = 5
        NetConfigs.configsV4Changed(false, "settingEthernet")
        tryCompare(page, "triggerCount", 5, 10000)
        tryVerify(function () { return !page.retryTimer.running })
        NetConfigs.configsV4Changed(false, "settingEthernet")
        compare(page.triggerCount, 0)
        verify(!page.retryTimer.running)
    }
    function test_wiredEditOpensTheDialog() {
        open("qrc:/qmlui/DeviceSettingPage/EthernetPage.qml")
        tryVerify(function () { return box.msgBox !== null }, 10000)
        maskRect.close(); box.close()
        waitForRendering(hostWindow.contentItem)
        mouseClick(page.editButton)
        verify(maskRect.visible)
        compare(maskRect.loaderItem.objectName, "ipInfoSetting")
        compare(maskRect.loaderItem.wifiSettings, false)
        mouseClick(maskRect.loaderItem.cancelButton)
        verify(!maskRect.visible)
    }

    // ---- the enterprise window
    function counter(sig) {
        var c = { n: 0 }
        c.f = function () { c.n++ }
        sig.connect(c.f)
        c.done = function () { sig.disconnect(c.f) }
        return c
    }
    // The worker runs one command at a time: once this read answers, every earlier request has.
    function barrier() {
        var c = counter(NetConfigs.readSoftAPFinished)
        NetConfigs.readSoftAP()
        tryVerify(function () { return c.n > 0 }, 10000)
        c.done()
    }
    function openEnterprise() {
        var w = openWindow()
        var adv = counter(NetConfigs.readWifiAdvancedResult)
        var cer = counter(NetConfigs.readWifiCerFileResult)
        var rad = counter(NetConfigs.readWifiRadiusResult)
        fill(w, [["Home", 4], ["Office", 10]])
        w.comboSSID.currentIndex = 1
        w.selectionChanged()
        verify(w.enterpriseShown)
        w.selectionChanged()
        barrier()
        adv.done(); cer.done(); rad.done()
        compare([adv.n, cer.n, rad.n], [1, 1, 1], "asked once while shown")
        return w
    }
    function test_enterpriseLayout_data() {
        return [
            { tag: "PEAP without CA", eap: 0, ca: "", cert: false, radius: false, state: "(Optional)" },
            { tag: "PEAP with CA", eap: 0, ca: "ca.pem", cert: false, radius: true, state: "(Installed)" },
            { tag: "TLS without CA", eap: 1, ca: "", cert: true, radius: false, state: "(Noinstalled)" },
            { tag: "TLS with CA", eap: 1, ca: "ca.pem", cert: true, radius: false, state: "(Installed)" },
            { tag: "TTLS with CA", eap: 2, ca: "ca.pem", cert: false, radius: true, state: "(Installed)" },
        ]
    }
    function test_enterpriseLayout(d) {
        var w = openEnterprise()
        var e = w.enterpriseItem
        e.eapBox.currentIndex = d.eap
        e.caName = d.ca
        compare(e.userCertRow.visible, d.cert)
        compare(e.userKeyRow.visible, d.cert)
        compare(e.radiusBox.visible, d.radius)
        compare(e.caState(), d.state)
        compare(e.caChooser.fileFilters, ["Certificate Files(*.pem *.crt *.cer *.der)"])
        compare(e.certChooser.fileFilters, ["Certificate Files (*.pem *.crt *.cer *.der *.p12 *.pfx)"])
    }
    function test_enterpriseConfirm_data() {
        return [
            { tag: "TLS sends no RADIUS request", eap: 1, radius: 0 },
            { tag: "PEAP sends the RADIUS server first", eap: 0, radius: 1 },
            { tag: "TTLS sends the RADIUS server first", eap: 2, radius: 1 },
        ]
    }
    function test_enterpriseConfirm(d) {
        var w = openEnterprise()
        var e = w.enterpriseItem
        e.eapBox.currentIndex = d.eap
        e.caName = "ca.pem"; e.clientName = "me.pem"
        e.userIdField.inputText = "alice"
        e.passwordField.text = "pw-123456"
        verify(e.confirmEnabled)
        var r = e.request()
        compare(r.ssid, "Office")
        compare(r.eap, d.eap)
        compare(r.auth, 10)
        compare(r.identity, "alice")
        compare(r.bssid, "")
        var srv = counter(NetConfigs.setWifiServerResult)
        var chg = counter(NetConfigs.wifiChanged)
        e.confirm()
        // The tab's error closes the windows once the change answers.
        tryVerify(function () { return chg.n > 0 }, 10000)
        srv.done(); chg.done()
        compare(srv.n, d.radius)
        verify(!maskRect.visible)
    }
    function test_enterpriseConfirmRules_data() {
        return [
            { tag: "TLS needs CA and user certificate", eap: 1, ca: "ca", cert: "", id: "", pw: "", ok: false },
            { tag: "TLS with both", eap: 1, ca: "ca", cert: "c", id: "", pw: "", ok: true },
            { tag: "PEAP needs user ID and password", eap: 0, ca: "", cert: "", id: "bob", pw: "", ok: false },
            { tag: "PEAP with both", eap: 0, ca: "", cert: "", id: "bob", pw: "x", ok: true },
        ]
    }
    function test_enterpriseConfirmRules(d) {
        var w = openEnterprise()
        var e = w.enterpriseItem
        e.eapBox.currentIndex = d.eap
        e.caName = d.ca; e.clientName = d.cert
        e.userIdField.inputText = d.id
        e.passwordField.text = d.pw
        compare(e.confirmEnabled, d.ok)
    }
    function test_tlsResendsTheCertificateWhenThePasswordChanged_data() {
        return [
            { tag: "password unchanged", second: "first-pw", sets: 1 },
            { tag: "password changed", second: "second-pw", sets: 2 },
        ]
    }
    function test_tlsResendsTheCertificateWhenThePasswordChanged(d) {
        var w = openEnterprise()
        var e = w.enterpriseItem
        e.eapBox.currentIndex = 1
        var sets = counter(NetConfigs.setWifiCerFileResult)
        var chg = counter(NetConfigs.wifiChanged)
        e.passwordField.text = "first-pw"
        e.chooseCert("/nonexistent/pelk-test/me.pem")
        e.caName = "ca.pem"; e.clientName = "me.pem"
        e.passwordField.text = d.second
        e.confirm()
        tryVerify(function () { return chg.n > 0 }, 10000)
        sets.done(); chg.done()
        compare(sets.n, d.sets)
    }
    function test_enterpriseManualAddClears() {
        var w = openEnterprise()
        var e = w.enterpriseItem
        e.eapBox.currentIndex = 2
        e.caName = "ca.pem"
        e.userIdField.inputText = "bob"
        e.manualRadio.checked = true
        e.clearAll()
        compare(e.eapBox.currentIndex, 0)
        compare(e.caName, "")
        compare(e.userIdField.inputText, "")
        e.passwordField.text = "x"; e.userIdField.inputText = "bob"
        verify(!e.confirmEnabled, "a typed name is needed")
        e.manualName.text = "Typed"
        verify(e.confirmEnabled)
    }
    function test_enterpriseCancelClosesTheWifiWindow() {
        var w = openEnterprise()
        w.enterpriseItem.cancel()
        verify(!maskRect.visible)
    }
}
