import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlui/DeviceSettingPage/KasoSettingPage/KasoRules.js" as Rules

// The inkjet pages' rules as tables.
TestCase {
    name: "KasoRules"

    function test_securityIndex_data() {
        return [{ tag: "none", e: 0, i: 0 }, { tag: "WEP", e: 1, i: 1 }, { tag: "WPA", e: 2, i: 2 },
                { tag: "WPA2", e: 4, i: 3 }, { tag: "WPA3", e: 5, i: 4 }]
    }
    function test_securityIndex(d) {
        compare(Rules.securityIndexFor(d.e), d.i)
        compare(Rules.securityValueAt(d.i), d.e)
    }

    function test_keys_data() {
        var hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF"
        return [
            { tag: "WPA 7 printable", s: 2, k: "abcdefg", ok: false },
            { tag: "WPA 8 printable", s: 4, k: "abcdefgh", ok: true },
            { tag: "WPA 63 printable", s: 4, k: new Array(64).join("x"), ok: true },
            { tag: "WPA 64 hex", s: 5, k: hex64, ok: true },
            { tag: "WPA 64 not all hex", s: 4, k: hex64.slice(0, 63) + "g", ok: false },
            { tag: "WPA non-ASCII", s: 4, k: "abcdefgh\u00e9", ok: false },
            { tag: "WEP-64 5 characters", s: 1, k: "ab#de", ok: true },
            { tag: "WEP-128 13 characters", s: 1, k: "abcdefghijklm", ok: true },
            { tag: "WEP-64 10 hex", s: 1, k: "0123456789", ok: true },
            { tag: "WEP-128 26 hex", s: 1, k: "0123456789abcdef0123456789", ok: true },
            { tag: "WEP 10 not hex", s: 1, k: "012345678z", ok: false },
            { tag: "WEP 8", s: 1, k: "abcdefgh", ok: false },
            { tag: "none takes no key", s: 0, k: "", ok: true }
        ]
    }
    function test_keys(d) { compare(Rules.keyAccepted(d.s, d.k), d.ok) }

    function test_wifiConfirm() {
        compare(Rules.wifiConfirmEnabled("", 4, "abcdefgh", false), false, "no name")
        compare(Rules.wifiConfirmEnabled("Home", 4, "abcdefgh", true), false, "the current network")
        compare(Rules.wifiConfirmEnabled("Open", 0, "", false), true, "an open network joins without a key")
        compare(Rules.wifiJson("Open", 0, 3, "left over"), { ssid: "Open", encrypt: 0, level: 3, pwd: "" })
    }

    function test_ipv4_data() {
        return [{ tag: "plain", s: "192.168.1.5", ok: true }, { tag: "zeros", s: "0.0.0.0", ok: true },
                { tag: "255", s: "255.255.255.0", ok: true }, { tag: "256", s: "192.168.1.256", ok: false },
                { tag: "leading zero", s: "192.168.01.5", ok: false }, { tag: "three parts", s: "10.0.1", ok: false },
                { tag: "empty", s: "", ok: false }, { tag: "trailing dot", s: "10.0.0.1.", ok: false }]
    }
    function test_ipv4(d) { compare(Rules.isIPv4(d.s), d.ok) }

    function test_ipDialog() {
        var r = { errorCode: 0, IPSource: 1, IPAddress: "10.0.0.5", SubnetMask: "255.0.0.0", Gateway: "10.0.0.1", PDNS: "10.0.0.2",
                  SDNS: "", PWINS: "", SWINS: "10.0.0.9" }
        var f = Rules.ipFieldsFromReply(r)
        compare(f, { dhcp: false, ip: "10.0.0.5", mask: "255.0.0.0", gateway: "10.0.0.1", dns1: "10.0.0.2", dns2: "", wins1: "", wins2: "10.0.0.9" })
        compare(Rules.ipJson(false, f), { IPSource: 1, IPAddress: "10.0.0.5", subnet: "255.0.0.0", gateway: "10.0.0.1", primaryDNS: "10.0.0.2",
                                          secondaryDNS: "", primaryWINS: "", secondaryWINS: "10.0.0.9" })
        compare(Rules.ipJson(true, f), { IPSource: 0, IPAddress: "", subnet: "", gateway: "", primaryDNS: "", secondaryDNS: "",
                                         primaryWINS: "", secondaryWINS: "" }, "DHCP sends empty texts for all seven")
        compare(Rules.ipConfirmEnabled(false, f), true)
        f.gateway = "10.0.0"
        compare(Rules.ipConfirmEnabled(false, f), false, "Static confirms only complete addresses")
        compare(Rules.ipConfirmEnabled(true, f), true)
        f.gateway = "10.0.0.1"; f.dns2 = "1.2.3"
        compare(Rules.ipConfirmEnabled(false, f), false)
    }

    function test_calibrationItems() {
        compare([Rules.itemCount(0), Rules.itemCount(1), Rules.itemCount(2)], [0, 8, 17])
        var counts = []
        for (var i = 1; i <= 17; ++i) counts.push(Rules.valueCount(i))
        compare(counts, [25, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 25, 25, 25])
        compare(Rules.valuesOf(13)[0], -6)
        compare(Rules.valuesOf(25).length, 25)
        compare(Rules.valuesOf(25)[24], 12)
        compare(Rules.indexOfValue(0, 25), 12, "halved by integer division")
        compare(Rules.indexOfValue(-6, 13), 0)
        compare(Rules.pageItems(1, 0), [1, 2, 3, 4, 5, 6, 7, 8])
        compare(Rules.pageItems(2, 1), [9, 10, 11, 12, 13, 14, 15, 16, 17])
        compare(Rules.aligArray(1, { 1: 3, 8: -2 }).map(function (e) { return [e.index, e.value] }),
                [[1, 3], [2, 0], [3, 0], [4, 0], [5, 0], [6, 0], [7, 0], [8, -2]])
        compare(Rules.calibrationTypes("KS61"), [1, 2])
        compare(Rules.calibrationTypes("KC61"), [0])
        compare(Rules.calibrationTypes("KC62"), [0])
    }

    function test_atEnd_data() {
        return [{ tag: "fits", y: 0, h: 400, c: 300, end: true }, { tag: "top of a long list", y: 0, h: 300, c: 700, end: false },
                { tag: "half-way", y: 200, h: 300, c: 700, end: false }, { tag: "bottom", y: 400, h: 300, c: 700, end: true }]
    }
    function test_atEnd(d) { compare(Rules.atEnd(d.y, d.h, d.c), d.end) }

    function test_texts() {
        compare(Rules.failureHint("Kaso-Network"), "network")
        compare(Rules.failureHint("Kaso USB"), "usb")
        compare(Rules.kasoCopyJson(3, 1, 2, 0), { copies: 3, color: 1, copySize: 2, copyQuality: 0 })
    }
}
