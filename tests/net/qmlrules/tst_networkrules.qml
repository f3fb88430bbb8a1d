import QtQuick 2.15
import QtTest 1.15
import pelk.wifi 1.0
import "../../../pelk/qml/qmlui/DeviceSettingPage/NetworkRules.js" as Rules

TestCase {
    name: "NetworkRules"

    function test_ipv4ModeBothWays_data() {
        return [
            { tag: "DHCP", dns: false, addr: 0, mode: 0 },
            { tag: "Manual Address", dns: false, addr: 4, mode: 1 },
            { tag: "Manual DNS", dns: true, addr: 0, mode: 2 },
            { tag: "Manual", dns: true, addr: 4, mode: 3 },
        ]
    }
    function test_ipv4ModeBothWays(d) {
        compare(Rules.ipv4Mode(d.dns, d.addr), d.mode)
        var f = Rules.ipv4Fields(d.mode)
        compare(f.useManualDNS, d.dns)
        compare(f.ipAddressMode, d.addr)
        compare(Rules.addressEditable(d.mode), d.addr === 4)
        compare(Rules.dnsEditable(d.mode), d.dns)
    }

    function test_prefix_data() {
        return [
            { tag: "0", text: "0", ok: false }, { tag: "1", text: "1", ok: true },
            { tag: "64", text: "64", ok: true }, { tag: "128", text: "128", ok: true },
            { tag: "129", text: "129", ok: false }, { tag: "064", text: "064", ok: false },
            { tag: "empty", text: "", ok: false }, { tag: "6a", text: "6a", ok: false },
        ]
    }
    function test_prefix(d) { compare(Rules.prefixAccepted(d.text), d.ok) }

    function test_fieldTexts() {
        verify(Rules.ipv4TextAccepted("192.168.1.20"))
        verify(!Rules.ipv4TextAccepted("192.168.001.020."))
        verify(!Rules.ipv4TextAccepted("10.0.0.x"))
        verify(Rules.ipv6TextAccepted("[fe80::1%veth-c]".replace("-", "")))
        verify(!Rules.ipv6TextAccepted("fe80::1 "))
        verify(Rules.ipv6TextFits("2001:0db8:0000:0000:0000:0000:0000:0001"))
        verify(!Rules.ipv6TextFits("2001:0db8:0000:0000:0000:0000:0000:0001%ab"))
    }

    function test_confirm_data() {
        var v4ok = { address: "192.168.1.20", mask: "255.255.255.0", gateway: "192.168.1.1", dns: "192.168.1.1" }
        var v4bad = { address: "192.168.1.20", mask: "255.255.255.0", gateway: "192.168.2.1", dns: "1.2.3" }
        var v6ok = { address: "2001:db8::5", gateway: "2001:db8::1", prefix: "64" }
        var v6long = { address: "2001:0db8:0000:0000:0000:0000:0000:0005%abcd", gateway: "2001:db8::1", prefix: "64" }
        var empty = { address: "", mask: "", gateway: "", dns: "" }
        return [
            { tag: "DHCP accepts empty fields", m4: 0, v4: empty, m6: 0, v6: v6ok, ok: true },
            { tag: "manual good", m4: 3, v4: v4ok, m6: 1, v6: v6ok, ok: true },
            { tag: "gateway off the network", m4: 1, v4: v4bad, m6: 2, v6: v6ok, ok: false },
            { tag: "bad DNS", m4: 2, v4: v4bad, m6: 2, v6: v6ok, ok: false },
            { tag: "v6 prefix 0", m4: 0, v4: empty, m6: 1, v6: { address: "2001:db8::5", gateway: "2001:db8::1", prefix: "0" }, ok: false },
            { tag: "v6 over 40 bytes", m4: 0, v4: empty, m6: 1, v6: v6long, ok: false },
        ]
    }
    function test_confirm(d) {
        compare(Rules.settingsAccepted(d.m4, d.v4, d.m6, d.v6, NetConfigs), d.ok)
    }

    function test_statusOutcome() {
        compare(Rules.statusOutcome(0).text, "reload")
        compare(Rules.statusOutcome(5).text, "PASSWORD_ERROR")
        verify(!Rules.statusOutcome(3).final)
        compare(Rules.statusOutcome(4).text, "Connection failed, please try again.")
        compare(Rules.statusOutcome(6).text, "Operation failed!")
    }

    function test_deviceFilter() {
        var v4 = { IPAddress: "192.168.1.20" }
        var v6 = { manualAddress: "", linkLocalAddress: "fe80::0001", statelessAddress1: "",
                   statelessAddress2: "", statelessAddress3: "" }
        var cmp = function (a, b) { return NetConfigs.compareIPv6(a, b) }
        verify(Rules.alreadyListed([{ connectionType: 2, path: "192.168.1.20" }], v4, v6, cmp))
        verify(Rules.alreadyListed([{ connectionType: 2, path: "FE80::1%en0" }], v4, v6, cmp))
        verify(!Rules.alreadyListed([{ connectionType: 0, path: "192.168.1.20" }], v4, v6, cmp))
        verify(!Rules.alreadyListed([], v4, v6, cmp))
        compare(Rules.retriesFor(""), 1)
        compare(Rules.retriesFor("home"), 5)
        compare(Rules.retriesAfterSend(0), 5)
        compare(Rules.retriesAfterSend(4), 1)
    }
}
