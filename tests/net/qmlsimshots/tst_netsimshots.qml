import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import pelk.wifi 1.0
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// Pictures of the network tabs, the IP dialog and the Wi-Fi windows filled by the
// simulated device behind the queue "SimWifi" (test_net_pages_sim); for the eye, in
// PELK_SHOT_DIR.
TestCase {
    name: "NetSimShots"
    when: windowShown
    readonly property string dir: pelkTestEnv.PELK_SHOT_DIR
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

    function save(item, file) {
        waitForRendering(hostWindow.contentItem)
        var done = false
        verify(item.grabToImage(function (r) { done = r.saveToFile(dir + "/" + file) }))
        tryVerify(function () { return done }, 10000)
    }
    function counter(sig) {
        var c = { n: 0 }
        c.f = function () { c.n++ }
        sig.connect(c.f)
        c.done = function () { sig.disconnect(c.f) }
        return c
    }
    function init() {
        var q = "SimWifi"
        DeviceInfo.printerListJson = [{ name: q, queueName: q, displayName: q, makeAndModel: "Zelmar MZ1074DNW",
                                        deviceUri: pelkTestEnv.PELK_NETSIM_URI_V6, status: 0, isConnected: true,
                                        jsonProperty: { hasWiFi: true, hasWiredNetwork: true } }]
        DeviceInfo.currentPrinterModelName = "Zelmar MZ1074DNW"
        DeviceInfo.currentPrinterName = q
    }
    function cleanup() { if (page) page.destroy(); page = null; maskRect.close(); NetConfigs.reset(); wait(0) }
    function open(url, lastRead, props) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var done = counter(lastRead)
        var p = props || {}
        p.window = host; p.width = 800; p.height = 600
        page = c.createObject(host, p)
        verify(page)
        tryVerify(function () { return done.n > 0 }, 20000)
        done.done()
        maskRect.close()
    }
    // Already a queue of this computer (at the address it has first, or after the
    // pages' run applied another): the tab offers another network.
    function openWlan() {
        open("qrc:/qmlui/DeviceSettingPage/WLANPage.qml", NetConfigs.readSoftAPFinished,
             { winAddDevFlag: false, connectedListModel: [{ connectionType: 2, path: "198.51.100.7" },
                                                          { connectionType: 2, path: "198.51.100.9" }] })
    }
    function openWindow(name) {
        mouseClick(page.networkButton)
        var w = maskRect.loaderItem
        tryVerify(function () { return w.scanCount === 1 && w.enabled }, 20000)
        for (var i = 0; i < w.ssidModel.count; ++i)
            if (w.ssidModel.get(i).ssidName === name) { w.comboSSID.currentIndex = i; w.currentSSIDIndex = i }
        w.selectionChanged()
        return w
    }

    function test_1_wlan() {
        openWlan()
        compare(page.hotspotName.text, "DIRECT-SIM-1074")
        compare(page.networkButtonText, qsTranslate("WLANPage", "Replace Network"))
        save(hostWindow.contentItem, "net_wlan.png")
    }
    function test_2_wifiWindow() {
        openWlan()
        var w = openWindow("测试网")
        compare(w.ssidModel.count, 12)
        w.passwordField.text = "shown-as-dots"
        save(hostWindow.contentItem, "net_wifi_window.png")
    }
    function test_3_enterprise() {
        openWlan()
        var cer = counter(NetConfigs.readWifiRadiusResult)
        var w = openWindow("Corp-Secure")
        var e = w.enterpriseItem
        verify(e)
        tryVerify(function () { return cer.n > 0 }, 20000)
        e.eapBox.currentIndex = 0
        e.userIdField.inputText = "alice"
        save(e.contentItem, "net_enterprise_peap.png")
        e.eapBox.currentIndex = 1
        e.clientName = "alice.p12"
        save(e.contentItem, "net_enterprise_tls.png")
    }
    function test_4_ethernet() {
        open("qrc:/qmlui/DeviceSettingPage/EthernetPage.qml", NetConfigs.readConfigsV6Finished)
        save(hostWindow.contentItem, "net_ethernet.png")
        page.openIpSettings()
        tryCompare(maskRect.loaderItem.ipField, "text", "198.51.100.107")
        save(hostWindow.contentItem, "net_ethernet_dialog.png")
    }
    function test_5_ipDialog() {
        openWlan()
        page.openIpSettings()
        tryVerify(function () { return maskRect.loaderItem.ipField.text.indexOf("198.51.100.") === 0 })
        save(hostWindow.contentItem, "net_ip_dialog.png")
        // The IPv6 half, scrolled into view.
        var flick = flickableIn(maskRect.loaderItem)
        verify(flick)
        flick.contentY = flick.contentHeight - flick.height
        save(hostWindow.contentItem, "net_ip_dialog_v6.png")
    }
    function flickableIn(item) {
        if (!item) return null
        if (item.contentY !== undefined && item.flickableDirection !== undefined) return item
        for (var i = 0; i < item.children.length; ++i) { var f = flickableIn(item.children[i]); if (f) return f }
        return null
    }
}
