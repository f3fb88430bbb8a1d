import QtQuick 2.15
import QtTest 1.15
import pelk.wifi 1.0

// NetConfigs and its models as the pages see them through the one registration.
TestCase {
    name: "NetConfigsFromQml"

    WifiConfigsV4 { id: own }
    WifiInfo { id: info }

    function test_singletonAndModels() {
        verify(NetConfigs.aps !== null)
        compare(NetConfigs.aps.apsList.length, 0)
        compare(NetConfigs.wifiConfigsV4.IPAddress, "")
        compare(NetConfigs.ethernetConfigsV6.manualMask, "0")
        verify(!NetConfigs.wifiConfigsReady)
        own.IPAddress = "10.0.0.5"
        compare(own.IPAddress, "10.0.0.5")
        compare(info.ssid, "")
    }

    function test_validators_data() {
        return [
            { tag: "v4", call: function () { return NetConfigs.validateAddrV4("192.168.1.20") }, want: true },
            { tag: "v4 octal trap", call: function () { return NetConfigs.validateSettingV4("192.168.1.010", "255.255.255.248", "192.168.1.9") }, want: true },
            { tag: "mask", call: function () { return NetConfigs.validateNetMaskV4("255.0.255.0") }, want: false },
            { tag: "v6 scoped", call: function () { return NetConfigs.validateAddrV6("fe80::1%eth0") }, want: true },
            { tag: "link-local", call: function () { return NetConfigs.isLinkLocalIPv6("FEBF::1") }, want: true },
            { tag: "compare", call: function () { return NetConfigs.compareIPv6("fe80::0001%en0", "FE80::1/64") }, want: true },
        ]
    }
    function test_validators(d) {
        compare(d.call(), d.want)
    }

    function test_sameSubnetCallbackRunsOnce() {
        var answers = []
        NetConfigs.qmlAreInSameSubnet("192.168.1.20", "255.0.255.0", function (same) { answers.push(same) })
        compare(answers, [false])
    }

    function test_sendBeforeReadFinishesWithMinusOne() {
        var results = []
        var f = function (wifi, result) { results.push([wifi, result]) }
        NetConfigs.sendConfigsV4Finished.connect(f)
        NetConfigs.sendConfigsV4(false)
        NetConfigs.sendConfigsV4Finished.disconnect(f)
        compare(results, [[false, -1]])
    }
}
