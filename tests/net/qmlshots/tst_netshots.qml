import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import pelk.wifi 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// Pictures of the network tabs, the IP dialog and the Wi-Fi windows in a real
// window (run under Xvfb); the files, in build/tests/screenshots/, are for the eye.
TestCase {
    name: "NetShots"
    when: windowShown
    // PELK_SHOT_DIR names the folder; else build/tests/screenshots beside the host.
    readonly property string dir: {
        if (pelkTestEnv.PELK_SHOT_DIR) return pelkTestEnv.PELK_SHOT_DIR
        var a = String(Qt.application.arguments[0])
        return a.substring(0, a.lastIndexOf("/")) + "/screenshots"
    }
    property var page: null

    Window {
        id: hostWindow
        visible: true
        width: 800; height: 600
        color: "white"
        Rectangle {
            id: host
            color: "white"
            anchors.fill: parent
            property alias maskRectId: maskRect
            property alias toast: toastM
            ZMaskRect { id: maskRect; anchors.fill: parent; visible: false; z: 10 }
            ZToastManager { id: toastM }
        }
    }

    function shot(item, file) {
        waitForRendering(hostWindow.contentItem)
        var done = false
        verify(item.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 10000)
    }
    function waitFor(sig) {
        var c = { n: 0 }
        var f = function () { c.n++ }
        sig.connect(f)
        return { wait: function () { tryVerify(function () { return c.n > 0 }, 10000); sig.disconnect(f) } }
    }
    function init() {
        DeviceInfo.printerListJson = [{ name: "P1", queueName: "P1", displayName: "P1", makeAndModel: "Zelmar MZ1004DN",
                                        deviceUri: "usb://Zelmar/MZ1004DN?serial=1", status: 0, isConnected: true,
                                        jsonProperty: { hasWiFi: true, hasWiredNetwork: true } }]
        DeviceInfo.currentPrinterModelName = "Zelmar MZ1004DN"
        DeviceInfo.currentPrinterName = "P1"
    }
    function cleanup() { if (page) page.destroy(); page = null; maskRect.close(); wait(0) }
    function fillModels() {
        NetConfigs.wifiInfo.ssid = "Office-5G"
        NetConfigs.softAP.ssid = "DIRECT-MZ1004DN"
        NetConfigs.softAP.pswd = "hotspot-key"
        var v4s = [NetConfigs.wifiConfigsV4, NetConfigs.ethernetConfigsV4]
        for (var i = 0; i < 2; ++i) {
            var v4 = v4s[i]
            v4.UseManualDNS = i === 1; v4.IPAddressMode = 4
            v4.IPAddress = i === 0 ? "192.0.2.20" : "192.0.2.21"; v4.SubnetMask = "255.255.255.0"
            v4.GatewayAddress = "192.0.2.1"; v4.DNSAddress = "192.0.2.2"
        }
        var v6 = NetConfigs.wifiConfigsV6
        v6.dhcpV6 = 1
        v6.autoStatefulAddress = "2001:db8::20"; v6.autoGatewayAddress = "fe80::1"
        v6.statelessAddress1 = "2001:db8::a00:27ff:fe4e:66a1"; v6.statelessAddress2 = ""; v6.statelessAddress3 = ""
        v6.linkLocalAddress = "fe80::a00:27ff:fe4e:66a1"
    }
    function openPage(url) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var v4 = waitFor(NetConfigs.readConfigsV4Finished)
        page = c.createObject(host, { window: host, width: 800, height: 600, connectedListModel: [{ connectionType: 2, path: "192.0.2.20" }] })
        verify(page)
        v4.wait()
        maskRect.close()
    }

    function test_1_wlan() {
        var ap = waitFor(NetConfigs.readSoftAPFinished)
        openPage("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        ap.wait()
        fillModels()
        NetConfigs.softAPChanged()
        // What the device filter shows for a device already set up here (its reachability
        // check would reach outside the loopback network).
        page.networkName = NetConfigs.wifiInfo.ssid
        page.configWIFI = true
        page.networkButtonText = qsTranslate("WLANPage", "Replace Network")
        shot(hostWindow.contentItem, "net_wlan.png")
    }
    function test_2_wifiWindow() {
        openPage("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        fillModels()
        page.configWIFI = true
        page.openWifiWindow()
        var w = maskRect.loaderItem
        tryVerify(function () { return w.scanCount === 1 && w.enabled }, 10000)
        w.ssidModel.append({ ssidName: "Office-5G", encrypt: 4 })
        w.ssidModel.append({ ssidName: "Guest", encrypt: 1 })
        w.comboSSID.currentIndex = 0
        w.selectionChanged()
        w.passwordField.text = "secret-key"
        shot(hostWindow.contentItem, "net_wifi_window.png")
    }
    function test_3_enterprise() {
        openPage("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        page.configWIFI = true
        page.openWifiWindow()
        var w = maskRect.loaderItem
        tryVerify(function () { return w.scanCount === 1 && w.enabled }, 10000)
        w.ssidModel.append({ ssidName: "Corp", encrypt: 10 })
        w.comboSSID.currentIndex = 0
        w.selectionChanged()
        var e = w.enterpriseItem
        verify(e)
        e.eapBox.currentIndex = 0
        e.caName = "corp-ca.pem"
        e.userIdField.inputText = "alice"
        e.serverIdField.inputText = "radius.corp.test"
        waitForRendering(e.contentItem)
        var done = false
        verify(e.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/net_enterprise_peap.png") }))
        tryVerify(function () { return done }, 10000)
        e.eapBox.currentIndex = 1
        e.clientName = "alice.p12"
        waitForRendering(e.contentItem)
        done = false
        verify(e.contentItem.grabToImage(function (r) { done = r.saveToFile(dir + "/net_enterprise_tls.png") }))
        tryVerify(function () { return done }, 10000)
    }
    function test_4_ethernet() {
        openPage("qrc:/qmlui/DeviceSettingPage/EthernetPage.qml")
        fillModels()
        shot(hostWindow.contentItem, "net_ethernet.png")
    }
    function test_5_ipDialog() {
        openPage("qrc:/qmlui/DeviceSettingPage/WLANPage.qml")
        fillModels()
        page.openIpSettings()
        shot(hostWindow.contentItem, "net_ip_dialog.png")
    }
}
