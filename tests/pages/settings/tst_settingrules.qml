import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlui/DeviceSettingPage/DeviceSettingPage.js" as Tabs
import "qrc:/qmlui/DeviceSettingPage/PowerSavePage.js" as Sleep
import "qrc:/qmlui/DeviceSettingPage/AdvancedPage.js" as Advanced
import "qrc:/qmlui/DeviceSettingPage/MaintenancePage.js" as Maint

// The settings pages' rules as tables.
TestCase {
    name: "SettingRules"

    function test_tabs_data() {
        return [
            { tag: "laser, Wi-Fi and wired", prop: { hasWiFi: true, hasWiredNetwork: true }, kaso: "",
              tabs: ["DeviceInfo", "WLAN", "Ethernet", "PowerSave", "Maint", "Advanced"] },
            { tag: "laser, USB only", prop: { type: "MFP" }, kaso: "", tabs: ["DeviceInfo", "PowerSave", "Maint", "Advanced"] },
            { tag: "absent object", prop: undefined, kaso: "", tabs: ["DeviceInfo", "PowerSave", "Maint", "Advanced"] },
            { tag: "false keys", prop: { hasWiFi: false, hasWiredNetwork: false }, kaso: "", tabs: ["DeviceInfo", "PowerSave", "Maint", "Advanced"] },
            { tag: "wired only", prop: { hasWiredNetwork: true }, kaso: "", tabs: ["DeviceInfo", "Ethernet", "PowerSave", "Maint", "Advanced"] },
            { tag: "Kaso with Wi-Fi", prop: { hasWiFi: true }, kaso: "KC61", tabs: ["DeviceInfo", "WLAN", "PowerSave", "Maint"] },
            { tag: "Kaso without Wi-Fi", prop: {}, kaso: "KS61", tabs: ["DeviceInfo", "PowerSave", "Maint"] }
        ]
    }
    function test_tabs(d) { compare(Tabs.tabs(d.prop, d.kaso), d.tabs) }

    function test_pageUrls_data() {
        var b = "qrc:/qmlui/DeviceSettingPage/"
        return [
            { tag: "info", sub: "DeviceInfo", kaso: "", url: b + "OTAUpgrade/DeviceInfoPage.qml" },
            { tag: "WLAN laser", sub: "WLAN", kaso: "", url: b + "WLANPage.qml" },
            { tag: "WLAN Kaso", sub: "WLAN", kaso: "KC62", url: b + "KasoSettingPage/KasoWLANPage.qml" },
            { tag: "Ethernet", sub: "Ethernet", kaso: "", url: b + "EthernetPage.qml" },
            { tag: "sleep", sub: "PowerSave", kaso: "KC61", url: b + "PowerSavePage.qml" },
            { tag: "maint laser", sub: "Maint", kaso: "", url: b + "MaintenancePage.qml" },
            { tag: "maint Kaso", sub: "Maint", kaso: "KS61", url: b + "KasoSettingPage/KasoMaintenancePage.qml" },
            { tag: "advanced", sub: "Advanced", kaso: "", url: b + "AdvancedPage.qml" }
        ]
    }
    function test_pageUrls(d) { compare(Tabs.pageUrl(d.sub, d.kaso), d.url) }

    function test_presets_data() {
        return [
            { tag: "Kaso", kaso: "KS61", r72: false, p: { value: 5, max: 60, shown: 5, unit: "minutes" } },
            { tag: "R72", kaso: "", r72: true, p: { value: 1, max: 60, shown: 1, unit: "minutes" } },
            { tag: "other", kaso: "", r72: false, p: { value: 254, max: 30, shown: 20, unit: "seconds" } }
        ]
    }
    function test_presets(d) { compare(Sleep.preset(d.kaso, d.r72), d.p) }

    function test_sleepSelection_data() {
        var r72 = Sleep.preset("", true), kaso = Sleep.preset("KC61", false), other = Sleep.preset("", false)
        return [
            { tag: "254 is Default", p: other, v: 254, s: { custom: false, slider: null } },
            { tag: "254 on R72 too", p: r72, v: 254, s: { custom: false, slider: null } },
            { tag: "R72 1 is Default", p: r72, v: 1, s: { custom: false, slider: null } },
            { tag: "R72 7 is custom", p: r72, v: 7, s: { custom: true, slider: 7 } },
            { tag: "Kaso 5 is Default", p: kaso, v: 5, s: { custom: false, slider: null } },
            { tag: "Kaso 1 is custom", p: kaso, v: 1, s: { custom: true, slider: 1 } },
            { tag: "other 1 is custom", p: other, v: 1, s: { custom: true, slider: 1 } },
            { tag: "255 beyond the maximum clamps", p: other, v: 255, s: { custom: true, slider: 30 } },
            { tag: "0 clamps to 1", p: r72, v: 0, s: { custom: true, slider: 1 } }
        ]
    }
    function test_sleepSelection(d) { compare(Sleep.selectionFor(d.v, d.p), d.s) }

    function test_sleepTyped_data() {
        return [
            { tag: "75 over 60", text: "75", slider: 10, max: 60, v: 60 },
            { tag: "in range", text: "12", slider: 10, max: 60, v: 12 },
            { tag: "0 under 1", text: "0", slider: 10, max: 30, v: 1 },
            { tag: "empty takes the slider", text: "", slider: 17, max: 60, v: 17 },
            { tag: "blank takes the slider", text: "  ", slider: 4, max: 30, v: 4 },
            { tag: "31 over 30", text: "31", slider: 4, max: 30, v: 30 }
        ]
    }
    function test_sleepTyped(d) { compare(Sleep.typedValue(d.text, d.slider, d.max), d.v) }

    function test_sleepSent() {
        compare(Sleep.valueToSend(false, 13, Sleep.preset("", false)), 254)
        compare(Sleep.valueToSend(false, 13, Sleep.preset("", true)), 1)
        compare(Sleep.valueToSend(false, 13, Sleep.preset("KC62", false)), 5)
        compare(Sleep.valueToSend(true, 13, Sleep.preset("", false)), 13)
    }

    function test_advancedWrite_data() {
        var read = { leadingEdge: 1, sideToSide: -3, imageDensity: 2, lowHumidityMode: 1, plateControlMode: 7, primaryCoolingMode: 3, errorCode: 0 }
        var shown = { leadingEdge: -2, sideToSide: 6, imageDensity: -3, lowHumidity: false }
        return [
            { tag: "switch shown sends the switch", shown: shown, read: read, sw: true,
              j: { leadingEdge: -2, sideToSide: 6, imageDensity: -3, lowHumidityMode: 0, plateControlMode: 7, primaryCoolingMode: 3 } },
            { tag: "switch hidden sends the value read", shown: shown, read: read, sw: false,
              j: { leadingEdge: -2, sideToSide: 6, imageDensity: -3, lowHumidityMode: 1, plateControlMode: 7, primaryCoolingMode: 3 } },
            { tag: "no read, no write", shown: shown, read: null, sw: true, j: null }
        ]
    }
    function test_advancedWrite(d) { compare(Advanced.setJson(d.shown, d.read, d.sw), d.j) }

    function test_advancedRead() {
        compare(Advanced.shownFromReply({ leadingEdge: 9, sideToSide: -9, imageDensity: 1, lowHumidityMode: 1 }),
                { leadingEdge: 2, sideToSide: -6, imageDensity: 1, lowHumidity: true })
        compare(Advanced.switchShown("ZELMAR_GROUP"), true)
        compare(Advanced.switchShown("ZELMAR"), false)
        compare(Advanced.switchShown(""), false)
    }

    function test_maintenanceRows_data() {
        return [
            { tag: "no chip, separate drum, MFP", prop: { hasIDChip: false, tonerWithDrum: false, type: "MFP" }, r72: false,
              rows: { consumablesShown: true, tonerEnabled: true, drumEnabled: true, calibrationShown: true } },
            { tag: "chip and drum combined, SFP", prop: { hasIDChip: true, tonerWithDrum: true, type: "SFP" }, r72: false,
              rows: { consumablesShown: true, tonerEnabled: false, drumEnabled: false, calibrationShown: false } },
            { tag: "absent keys are false", prop: {}, r72: false,
              rows: { consumablesShown: true, tonerEnabled: true, drumEnabled: true, calibrationShown: false } },
            { tag: "R72 hides the consumables", prop: { type: "MFP" }, r72: true,
              rows: { consumablesShown: false, tonerEnabled: true, drumEnabled: true, calibrationShown: true } }
        ]
    }
    function test_maintenanceRows(d) { compare(Maint.rows(d.prop, d.r72), d.rows) }

    function test_wakeTiming() {
        compare(Maint.wakeInterval(1, 1000, 8000), 8000, "asleep")
        compare(Maint.wakeInterval(0, 1000, 8000), 1000)
        compare(Maint.wakeInterval(2, 1000, 8000), 1000, "busy waits the short tick")
        compare([0, 1, 2, 3, 4, 5, 6].map(Maint.maySend), [true, false, false, true, true, true, true])
    }
}
