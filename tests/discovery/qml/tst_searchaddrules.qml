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
}
