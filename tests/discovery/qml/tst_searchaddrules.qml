import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlui/SearchAddPage/SearchAddRules.js" as Rules

// The choices of the search-and-add pages over found-device lists.
TestCase {
    name: "SearchAddRules"

    function entry(name, url, type, service) {
        return { name: name, url: url, type: type, serial: "", serviceName: service, vid: 0, pid: 0, mibOid: "" }
    }
    function urls(list) { return list.map(function (e) { return e.url }) }

    function test_anIpv4CardIsAddedByItsIpv6Twin() {
        var all = [entry("Zelmar PZ3004DW", "198.51.100.2", 1, "B\u00fcro 2.OG"),
                   entry("Zelmar PZ3004DW", "fd42::2", 2, "B\u00fcro 2.OG"),
                   entry("Zelmar MZ1004DN", "198.51.100.7", 1, "Hall")]
        compare(Rules.addTarget(all[0], all), { url: "fd42::2", type: 2 })
        compare(Rules.addTarget(all[2], all), { url: "198.51.100.7", type: 1 })
        compare(Rules.addTarget(all[1], all), { url: "fd42::2", type: 2 })
        // No twin by an empty service name.
        var typed = [entry("M", "192.0.2.1", 1, ""), entry("M", "fd42::9", 2, "")]
        compare(Rules.addTarget(typed[0], typed), { url: "192.0.2.1", type: 1 })
    }

    function test_queuedPrintersAreNotOfferedAgain_data() {
        var all = [entry("Zelmar PZ3004DW", "198.51.100.2", 1, "A"),
                   entry("Zelmar PZ3004DW", "fd42::2", 2, "A"),
                   entry("Zelmar MZ1004DN", "198.51.100.7", 1, "B"),
                   entry("Zelmar MZ1004DN", "fd42::7", 2, "B")]
        return [
            { tag: "nothing queued", queues: [], v4: ["198.51.100.2", "198.51.100.7"], v6: ["fd42::2", "fd42::7"], all: all },
            { tag: "queued by IPv6: its IPv4 card goes too", all: all,
              queues: [{ name: "q", path: "fd42::2", connectionType: 2, serialNumber: "" }],
              v4: ["198.51.100.7"], v6: ["fd42::7"] },
            { tag: "queued by IPv4: its IPv6 card stays", all: all,
              queues: [{ name: "q", path: "198.51.100.7", connectionType: 1, serialNumber: "" }],
              v4: ["198.51.100.2"], v6: ["fd42::2", "fd42::7"] },
            { tag: "a USB queue hides nothing", all: all,
              queues: [{ name: "u", path: "198.51.100.2", connectionType: 0, serialNumber: "S" }],
              v4: ["198.51.100.2", "198.51.100.7"], v6: ["fd42::2", "fd42::7"] },
        ]
    }
    function test_queuedPrintersAreNotOfferedAgain(data) {
        var shown = Rules.displayEntries(data.all, data.queues, "")
        compare(urls(shown.v4), data.v4)
        compare(urls(shown.v6), data.v6)
        verify(!shown.onlyIpv6)
    }

    function test_onlyIpv6ResultsCheckTheBoxAndLinkLocalOnesGetTheScope() {
        var all = [entry("Zelmar PZ3004DW", "fe80::2", 2, "A"), entry("Zelmar MZ1004DN", "fd42::7", 2, "B")]
        var shown = Rules.displayEntries(all, [], "veth-c")
        verify(shown.onlyIpv6)
        compare(urls(shown.v6), ["fe80::2%veth-c", "fd42::7"])
        compare(all[0].url, "fe80::2", "the search's own list is left alone")
        verify(!Rules.displayEntries([], [], "").onlyIpv6, "nothing found is not IPv6 only")
        compare(urls(Rules.displayEntries(all, [], "").v6), ["fe80::2", "fd42::7"], "no scope id, no zone")
    }

    function test_typedAddresses_data() {
        return [
            { tag: "IPv4", text: "198.51.100.2", want: { url: "198.51.100.2", type: 1 } },
            { tag: "IPv6", text: "fd42::2", want: { url: "fd42::2", type: 2 } },
            { tag: "IPv6 in brackets", text: "[fd42::2]", want: { url: "fd42::2", type: 2 } },
            { tag: "link-local gets the scope", text: "fe80::1", want: { url: "fe80::1%en5", type: 2 } },
            { tag: "link-local keeps its zone", text: "fe80::1%eth0", want: { url: "fe80::1%eth0", type: 2 } },
            { tag: "full IPv6", text: "2001:db8:0:0:0:0:0:1", want: { url: "2001:db8:0:0:0:0:0:1", type: 2 } },
            { tag: "IPv4 out of range", text: "198.51.100.256", want: null },
            { tag: "two double colons", text: "fd42::1::2", want: null },
            { tag: "a name", text: "printer.local", want: null },
            { tag: "empty", text: "", want: null },
        ]
    }
    function test_typedAddresses(data) {
        compare(Rules.typedTarget(data.text, "en5"), data.want)
    }

    function test_anAddressOfAnExistingNetworkQueueIsRefused() {
        var queues = [{ name: "a", path: "198.51.100.2", connectionType: 1, serialNumber: "" },
                      { name: "u", path: "192.0.2.9", connectionType: 0, serialNumber: "S" }]
        verify(Rules.alreadyQueued(queues, "198.51.100.2"))
        verify(!Rules.alreadyQueued(queues, "198.51.100.20"))
        verify(!Rules.alreadyQueued(queues, "192.0.2.9"), "only network queues count")
    }

    // ---- USB search and Wi-Fi set-up ----
    function usb(name, serial) {
        return { name: name, url: "usb://Zelmar/" + name.split(" ")[1] + (serial ? "?serial=" + serial : ""), type: 0,
                 serial: serial, serviceName: "", vid: 0, pid: 0, mibOid: "" }
    }
    function names(list) { return list.map(function (e) { return e.name + "/" + e.serial }) }

    function test_usbListings_data() {
        return [
            { tag: "none", list: [], choice: "none" },
            { tag: "no serial number: not told apart", list: [usb("Zelmar PZ3004DW", "")], choice: "none" },
            { tag: "one", list: [usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar MZ1004DN", "")], choice: "one" },
            { tag: "two printers", list: [usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar MZ1004DN", "SN2")], choice: "multiple" },
        ]
    }
    function test_usbListings(d) {
        compare(Rules.usbChoice(Rules.withSerial(d.list)), d.choice)
    }

    function test_theUsbOnlyPageLeavesInkjetAndQueuedPrintersAlone() {
        var list = [usb("Zelmar PZ3004DW", "SN1"), usb("Zelmar KC61", "SN2"), usb("Zelmar MZ1004DN", "SN3"),
                    usb("Zelmar KS61", "SN4"), usb("Zelmar PZ8584DW", "")]
        var queues = [{ name: "Zelmar_MZ1004DN-USB", path: "", connectionType: 0, serialNumber: "SN3" },
                      { name: "net", path: "198.51.100.2", connectionType: 1, serialNumber: "SN1" }]
        var resolve = function (n) { return n }
        compare(names(Rules.onlyUsbEntries(list, queues, resolve)), ["Zelmar PZ3004DW/SN1"],
                "a network queue of the same serial number is no USB queue")
        compare(Rules.usbQueueName(queues, "SN3"), "Zelmar_MZ1004DN-USB")
        compare(Rules.usbQueueName(queues, "SN1"), "")
        compare(Rules.usbQueueName(queues, ""), "", "an empty serial number matches nothing")
    }

    function test_theSystemsUsbQueueIsFoundByItsSerialNumber() {
        var list = [{ name: "Net", deviceUri: "socket://198.51.100.2", serialNumber: "SN1" },
                    { name: "Other", deviceUri: "usb://Zelmar/PZ3004DW?serial=SN9", serialNumber: "SN9" },
                    { name: "Zelmar_PZ3004DW-USB", deviceUri: "usb://Zelmar/PZ3004DW?serial=SN1", serialNumber: "SN1" }]
        compare(Rules.usbPrinterNamed(list, "SN1"), "Zelmar_PZ3004DW-USB")
        compare(Rules.usbPrinterNamed(list, "SN2"), "")
        compare(Rules.usbPrinterNamed(list, ""), "")
    }

    function test_inkjetModelsAreToldByTheModelNameFunction() {
        verify(Rules.isKaso("Zelmar KC61"))
        verify(Rules.isKaso("Zelmar KC62"))
        verify(Rules.isKaso("Zelmar KS61"))
        verify(!Rules.isKaso("Zelmar PZ3004DW"))
        verify(!Rules.isKaso(""))
    }

    function test_usbWaits_data() {
        return [
            { tag: "first tick", tick: 1, exists: false, want: "wait" },
            { tag: "before the last", tick: 2, exists: false, want: "wait" },
            { tag: "the last tick adds", tick: 3, exists: false, want: "add" },
            { tag: "the system added it", tick: 1, exists: true, want: "done" },
            { tag: "the system added it at the end", tick: 3, exists: true, want: "done" },
        ]
    }
    function test_usbWaits(d) {
        compare(Rules.usbWaitStep(d.tick, 3, d.exists), d.want)
    }

    function test_wifiStatuses_data() {
        return [
            { tag: "0 connected", status: 0, reads: 1, want: "address" },
            { tag: "1", status: 1, reads: 1, want: "connectFailed" },
            { tag: "2", status: 2, reads: 1, want: "connectFailed" },
            { tag: "4", status: 4, reads: 1, want: "connectFailed" },
            { tag: "5 wrong key", status: 5, reads: 1, want: "password" },
            { tag: "6", status: 6, reads: 1, want: "failed" },
            { tag: "3 still connecting", status: 3, reads: 1, want: "poll" },
            { tag: "3 at the last read", status: 3, reads: 11, want: "connectFailed" },
            { tag: "unknown keeps polling", status: 9, reads: 10, want: "poll" },
            { tag: "unknown at the last read", status: 9, reads: 11, want: "connectFailed" },
        ]
    }
    function test_wifiStatuses(d) {
        compare(Rules.wifiStatusOutcome(d.status, d.reads, 11), d.want)
    }

    function test_theWifiQueueAddress_data() {
        var v6 = function (manual, addr, ll) { return { useManualAddress: manual, manualAddress: addr, linkLocalAddress: ll } }
        return [
            { tag: "no scope: IPv4", scope: "", v6: v6(true, "fd42::9", "fe80::9"), want: { url: "198.51.100.9", type: 1 } },
            { tag: "manual IPv6", scope: "en5", v6: v6(true, "fd42::9", "fe80::9"), want: { url: "fd42::9", type: 2 } },
            { tag: "link-local with the scope", scope: "en5", v6: v6(false, "fd42::9", "fe80::9"), want: { url: "fe80::9%en5", type: 2 } },
            { tag: "manual on but empty", scope: "en5", v6: v6(true, "", "fe80::9"), want: { url: "fe80::9%en5", type: 2 } },
            { tag: "no IPv6 address", scope: "en5", v6: v6(false, "", ""), want: { url: "198.51.100.9", type: 1 } },
            { tag: "not an address", scope: "en5", v6: v6(false, "", "0.0.0.0"), want: { url: "198.51.100.9", type: 1 } },
        ]
    }
    function test_theWifiQueueAddress(d) {
        compare(Rules.wifiQueueTarget("198.51.100.9", d.v6, d.scope), d.want)
    }
}
