import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"
import "qrc:/qmlcommon/UpdateRules.js" as UpdateRules

// The update pages and their rules, in the main window, fed and recorded by the bridge double.
TestCase {
    name: "Updates"
    when: windowShown
    property var w: null
    property var page: null

    // ---- rules
    function test_versions_data() {
        return [
            { tag: "2.10.0 > 2.5.6", a: "2.10.0", b: "2.5.6", newer: true },
            { tag: "2.5.6 < 2.10.0", a: "2.5.6", b: "2.10.0", newer: false },
            { tag: "2.5 = 2.5.0", a: "2.5", b: "2.5.0", newer: false },
            { tag: "2.5.0 = 2.5", a: "2.5.0", b: "2.5", newer: false },
            { tag: "equal", a: "2.5.6", b: "2.5.6", newer: false },
            { tag: "longer and greater", a: "2.5.6.1", b: "2.5.6", newer: true },
            { tag: "unreadable part is 0", a: "2.x.1", b: "2.0.0", newer: true },
            { tag: "empty", a: "", b: "0.0.1", newer: false }
        ]
    }
    function test_versions(d) {
        compare(UpdateRules.compareVersions(d.a, d.b), d.newer)
        compare(UpdateRules.versionOrder(d.a, d.b) > 0, d.newer)
    }

    function test_inkjetComparison_data() {
        return [
            { tag: "same major, greater minor", cur: "V01.02.03", got: "V01.02.05", newer: true },
            { tag: "same major, same minor", cur: "V01.02.03", got: "V01.02.03", newer: false },
            { tag: "same major, smaller minor", cur: "V01.02.05", got: "V01.02.03", newer: false },
            { tag: "minor grows but major differs", cur: "V01.02.03", got: "V01.03.09", newer: false },
            { tag: "greater major alone", cur: "V01.02.03", got: "V01.03.03", newer: false },
            { tag: "decimal, not text: 09 < 10", cur: "V01.02.09", got: "V01.02.10", newer: true },
            { tag: "prefix ignored", cur: "V01.02.03", got: "X99.02.04", newer: true }
        ]
    }
    function test_inkjetComparison(d) { compare(UpdateRules.inkjetHasNewer(d.cur, d.got), d.newer) }

    function test_checkOutcome_data() {
        return [
            { tag: "failed reply", ok: false, cur: "V1", got: "V2", ink: false, out: "failed" },
            { tag: "same as shown", ok: true, cur: "V1.9", got: "V1.9", ink: false, out: "latest" },
            { tag: "empty version", ok: true, cur: "V1.9", got: "", ink: false, out: "failed" },
            { tag: "no version", ok: true, cur: "V1.9", got: undefined, ink: false, out: "failed" },
            { tag: "laser, any other", ok: true, cur: "V1.9", got: "V1.8", ink: false, out: "new" },
            { tag: "inkjet newer minor", ok: true, cur: "V01.02.03", got: "V01.02.04", ink: true, out: "new" },
            { tag: "inkjet other major", ok: true, cur: "V01.02.03", got: "V01.03.04", ink: true, out: "latest" }
        ]
    }
    function test_checkOutcome(d) { compare(UpdateRules.checkOutcome(d.ok, d.cur, d.got, d.ink), d.out) }

    function test_inspectRule_data() {
        return [
            { tag: "R72 series", model: "Zelmar MZ1004DN", shown: true },
            { tag: "KC61", model: "Zelmar KC61", shown: true },
            { tag: "KC62", model: "Zelmar KC62", shown: true },
            { tag: "KS61", model: "Zelmar KS61", shown: true },
            { tag: "R5", model: "Zelmar R5", shown: true },
            { tag: "exact name only", model: "Zelmar KC61W", shown: false },
            { tag: "R6", model: "Zelmar R6", shown: false },
            { tag: "other laser", model: "Zelmar PZ9999", shown: false }
        ]
    }
    function test_inspectRule(d) {
        compare(UpdateRules.showsInspect(d.model, testBridge.isBelongsToR72Series(d.model)), d.shown)
        setPrinters([printer("P1", d.model, {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/DeviceInfoPage.qml")
        compare(findChild(page, "inspectButton").visible, d.shown)
    }

    function test_stateStep_data() {
        return [
            { tag: "in progress 40", ok: true, code: 1, p: 40, step: "poll" },
            { tag: "exactly 90", ok: true, code: 1, p: 90, step: "reboot" },
            { tag: "91 is not 90", ok: true, code: 1, p: 91, step: "poll" },
            { tag: "90 as text is not 90", ok: true, code: 1, p: "90", step: "poll" },
            { tag: "no task", ok: true, code: 0, p: 0, step: "fail" },
            { tag: "bad digest", ok: true, code: 4, p: 30, step: "fail" },
            { tag: "failed reply keeps polling", ok: false, code: 7, p: 0, step: "poll" }
        ]
    }
    function test_stateStep(d) { compare(UpdateRules.stateStep(d.ok, d.code, d.p), d.step) }

    function test_checkRoute_data() {
        return [
            { tag: "settings: failed", ok: false, v: "9.0", cur: true, set: false, route: "fail" },
            { tag: "settings: empty version", ok: true, v: "", cur: true, set: false, route: "fail" },
            { tag: "settings: newer", ok: true, v: "2.10.0", cur: true, set: false, route: "found" },
            { tag: "settings: same", ok: true, v: "2.5.6", cur: true, set: false, route: "latest" },
            { tag: "settings: 2.5.6.0 is the same", ok: true, v: "2.5.6.0", cur: true, set: false, route: "latest" },
            { tag: "elsewhere: first newer", ok: true, v: "2.10.0", cur: false, set: false, route: "indicator" },
            { tag: "elsewhere: newer again", ok: true, v: "2.10.0", cur: false, set: true, route: "found" },
            { tag: "elsewhere: not newer", ok: true, v: "2.5.6", cur: false, set: true, route: "" },
            { tag: "elsewhere: failed", ok: false, v: "9.0", cur: false, set: true, route: "" },
            { tag: "elsewhere: empty", ok: true, v: "", cur: false, set: false, route: "" }
        ]
    }
    function test_checkRoute(d) { compare(UpdateRules.checkRoute(d.ok, d.v, "2.5.6", d.cur, d.set), d.route) }

    // ---- pages
    function printer(name, model, prop) {
        return { name: name, queueName: name, displayName: name, makeAndModel: model, deviceUri: "socket://127.0.0.2:9100",
                 connectTo: "127.0.0.2", status: 0, isConnected: true, serialNumber: "", jsonProperty: prop }
    }
    function setPrinters(list, current) {
        DeviceInfo.printerListJson = list
        DeviceInfo.currentPrinterModelName = list[current].makeAndModel
        DeviceInfo.currentPrinterName = list[current].name
    }
    function init() {
        testHost.setContextProperty("OEM_BRAND", "RORERUZURIV")
        ZConfig.platformOs = "linux"
        DeviceInfo.printerListJson = []
        DeviceInfo.currentPrinterName = ""
        DeviceInfo.currentPrinterModelName = ""
        testBridge.clear()
        var c = Qt.createComponent("qrc:/qmlui/MainWindow.qml")
        w = c.createObject(null)
        verify(w, c.errorString())
        waitForRendering(w.contentItem)
    }
    function cleanup() {
        if (page) page.destroy()
        page = null
        if (w) { w.maskRectId.close(); w.destroy(); w = null }
        wait(0)
        ZConfig.platformOs = Qt.platform.os
    }
    function open(url, props) {
        var c = Qt.createComponent(url)
        verify(c.status === Component.Ready, c.errorString())
        var p = props || {}
        p.window = w
        page = c.createObject(w.contentItem, p)
        verify(page)
        return page
    }
    function reply(name, msgID, obj) { testBridge.emitMessage(name, msgID, JSON.stringify(obj)) }
    function lastJson(msgID) { var s = testBridge.sentOf(msgID); return JSON.parse(s[s.length - 1].json) }
    function popup() { return w.maskRectId.loaderItem }

    function openInfo(model, prop, fw, timers) {
        setPrinters([printer("P1", model, prop || { type: "MFP" })], 0)
        var props = timers || {}
        open("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/DeviceInfoPage.qml", props)
        compare(testBridge.countOf("kMsgGetFWInfo"), 1, "asked on load")
        compare(findChild(page, "firmwareLabel").text, "Firmware version: -")
        reply("P1", "kMsgGetFWInfo", { errorCode: 0, deviceModel: "", SerialNumber: "SN42", FWVersion: fw })
        compare(findChild(page, "modelLabel").text, model, "an empty model shows the current one")
        compare(findChild(page, "firmwareLabel").text, "Firmware version: " + fw)
        return page
    }

    function test_deviceInfoLabelsReturnToDashOnPrinterChange() {
        openInfo("Zelmar MZ1004DN", null, "V1.9")
        DeviceInfo.currentPrinterName = "P2"
        compare(findChild(page, "serialLabel").text, "-")
        compare(findChild(page, "firmwareLabel").text, "Firmware version: -")
    }

    function test_r72CheckShowsTipsThenTheNewVersion() {
        openInfo("Zelmar MZ1004DN", null, "V1.9")
        mouseClick(findChild(page, "inspectButton"))
        verify(w.maskRectId.visible)
        var c = popup()
        compare(c.objectName, "checkFWVersion")
        compare(c.state_, "tips", "an R72-series model shows the tips first")
        compare(testBridge.countOf("kMsgCheckFWVersion"), 0)
        mouseClick(findChild(c, "startButton"))
        compare(c.state_, "checking")
        var j = lastJson("kMsgCheckFWVersion")
        compare(j.modelName, "Zelmar MZ1004DN"); compare(j.curVersion, "V1.9"); compare(j.deviceSN, "SN42")
        reply("Other", "kMsgCheckFWVersion", { errorCode: 0, getVersion: "V9" })
        compare(c.state_, "checking", "another printer's answer is not this check's")
        reply("P1", "kMsgCheckFWVersion", { errorCode: 0, getVersion: "V2.0", versionInfo: "Faster scans", downloadURL: "" })
        compare(c.state_, "new")
        compare(findChild(c, "newVersion").text, "V2.0")
        compare(findChild(c, "releaseNote").text, "Faster scans")
        mouseClick(findChild(c, "newCancelButton"))
        verify(!w.maskRectId.visible, "close closes the pop-up")
    }

    function test_checkOutcomes_data() {
        return [
            { tag: "equal to shown", model: "Zelmar MZ1004DN", type: "MFP", fw: "V1.9", r: { errorCode: 0, getVersion: "V1.9" },
              state: "latest", title: "Already on the latest firmware version" },
            { tag: "failed", model: "Zelmar MZ1004DN", type: "MFP", fw: "V1.9", r: { errorCode: -1 },
              state: "failed", title: "Failed to obtain firmware" },
            { tag: "inkjet, other major", model: "Zelmar KC61", type: "MFP_Inkjet", fw: "V01.02.03", r: { errorCode: 0, getVersion: "V01.03.04" },
              state: "latest", title: "Already on the latest firmware version" },
            { tag: "inkjet, newer minor", model: "Zelmar KS61", type: "SFP_Inkjet", fw: "V01.02.03", r: { errorCode: 0, getVersion: "V01.02.04" },
              state: "new", title: "" }
        ]
    }
    function test_checkOutcomes(d) {
        openInfo(d.model, { type: d.type }, d.fw)
        mouseClick(findChild(page, "inspectButton"))
        var c = popup()
        if (c.state_ === "tips") mouseClick(findChild(c, "startButton"))
        compare(c.state_, "checking", "a model outside the series goes straight to the check")
        reply("P1", "kMsgCheckFWVersion", d.r)
        compare(c.state_, d.state)
        if (d.title === "") return
        compare(findChild(c, "endTitle").text, d.title)
        mouseClick(findChild(c, "confirmButton"))
        verify(!w.maskRectId.visible)
    }

    function startUpgrade(model, timers) {
        openInfo(model, { type: "MFP" }, "V1.9", timers)
        page.inspect()
        var c = popup()
        c.initOTAPage("SN42", false)
        reply("P1", "kMsgCheckFWVersion", { errorCode: 0, getVersion: "V2.0", versionInfo: "", downloadURL: "" })
        mouseClick(findChild(c, "upgradeButton"))
        var u = popup()
        compare(u.objectName, "fwUpgrading")
        verify(w.maskRectId.visible)
        verify(page.isUpgrading)
        compare(u.curVersion, "V1.9")
        compare(lastJson("kMsgUpgradingFW").downloadURL, "")
        compare(u.state_, "waiting")
        return u
    }

    function test_r72UpgradeWalksTo90ThenReadsTheNewVersion() {
        // Long finish timer, short state and reboot timers: each step waits for its message.
        var u = startUpgrade("Zelmar MZ1004DN", { fwFinishMs: 3600000, fwStateMs: 10, fwRebootMs: 10 })
        var infos = testBridge.countOf("kMsgGetFWInfo")
        reply("P1", "kMsgUpgradingFW", { errorCode: 0 })
        verify(u.stateTimer.running); verify(u.finishTimer.running); verify(!u.rebootTimer.running)
        tryVerify(function () { return testBridge.countOf("kMsgGetOTAState") >= 1 })
        reply("P1", "kMsgGetOTAState", { errorCode: 5 })
        verify(u.stateTimer.running, "a failed poll is ignored")
        reply("P1", "kMsgGetOTAState", { errorCode: 0, oTAErrorCode: 1, progress: 40 })
        verify(u.stateTimer.running)
        reply("P1", "kMsgGetOTAState", { errorCode: 0, oTAErrorCode: 1, progress: 90 })
        verify(!u.stateTimer.running, "90: the device restarts")
        tryVerify(function () { return testBridge.countOf("kMsgGetFWInfo") === infos + 1 }, 5000, "read again after the reboot timer")
        reply("P1", "kMsgGetFWInfo", { errorCode: 0, FWVersion: "V2.0", SerialNumber: "SN42", deviceModel: "" })
        compare(u.state_, "success")
        verify(!u.finishTimer.running && !u.rebootTimer.running && !u.stateTimer.running)
        compare(findChild(page, "firmwareLabel").text, "Firmware version: V2.0", "the new version shows in the tab")
        verify(!page.isUpgrading)
        verify(w.maskRectId.visible, "the pop-up stays until the user confirms")
        compare(findChild(u, "endTitle").text, "Upgraded to the latest firmware version")
        mouseClick(findChild(u, "confirmButton"))
        verify(!w.maskRectId.visible)
    }

    function test_firstPollWithoutATaskFails() {
        var u = startUpgrade("Zelmar MZ1004DN", { fwFinishMs: 3600000, fwStateMs: 3600000, fwRebootMs: 3600000 })
        reply("P1", "kMsgUpgradingFW", { errorCode: 0 })
        u.stateTimer.triggered()
        compare(testBridge.countOf("kMsgGetOTAState"), 1)
        reply("P1", "kMsgGetOTAState", { errorCode: 0, oTAErrorCode: 0, progress: 0 })
        compare(u.state_, "failed")
        verify(!u.stateTimer.running)
        compare(findChild(u, "endTitle").text, "Upgrade failed.")
        mouseClick(findChild(u, "confirmButton"))
        verify(!w.maskRectId.visible)
        verify(!page.isUpgrading)
        compare(findChild(page, "firmwareLabel").text, "Firmware version: V1.9")
    }

    function test_otherModelsWaitForTheFinishTimerOnly() {
        var u = startUpgrade("Zelmar R5", { fwFinishMs: 10, fwStateMs: 3600000, fwRebootMs: 3600000 })
        var infos = testBridge.countOf("kMsgGetFWInfo")
        reply("P1", "kMsgUpgradingFW", { errorCode: 0 })
        verify(!u.stateTimer.running, "no state polls outside the series")
        tryVerify(function () { return testBridge.countOf("kMsgGetFWInfo") === infos + 1 }, 5000)
        reply("P1", "kMsgGetFWInfo", { errorCode: 0, FWVersion: "V1.9" })
        compare(u.state_, "failed", "the same version is no update")
    }

    function test_aRefusedOrderFailsWithAToast() {
        var u = startUpgrade("Zelmar MZ1004DN", {})
        var before = w.toast.children.length
        reply("P1", "kMsgUpgradingFW", { errorCode: -1 })
        compare(u.state_, "failed")
        verify(!u.stateTimer.running && !u.finishTimer.running)
        compare(w.toast.children.length, before + 1)
    }

    function test_anUnansweredReadGivesTheWindowBack() {
        setPrinters([printer("P1", "Zelmar MZ1004DN", {})], 0)
        open("qrc:/qmlui/DeviceSettingPage/OTAUpgrade/DeviceInfoPage.qml", { replyTimeoutMs: 20 })
        tryVerify(function () { return w.maskRectId.visible }, 5000, "the loading toast")
        tryVerify(function () { return !w.maskRectId.visible }, 5000, "closed without an answer")
        compare(findChild(page, "firmwareLabel").text, "Firmware version: -")
    }

    function test_removeAsksFirst() {
        openInfo("Zelmar MZ1004DN", null, "V1.9")
        mouseClick(findChild(page, "removeButton"))
        compare(findChild(popup(), "message").text, "Are you sure you want to delete this device?")
        popup().confirm("No")
        verify(!w.maskRectId.visible)
    }

    // ---- application update (settings page)
    function openSettings() {
        mouseClick(findChild(w.contentItem, "tabButtonSetting"))
        waitForRendering(w.contentItem)
        compare(w.mainStackLayout.currentIndex, w.mainStackLayout.count - 1)
    }
    function checkReply(obj) { reply("", "kMsgCheckPELKVersion", obj) }

    function test_noCheckStartsOnLinux() {
        compare(testBridge.countOf("kMsgCheckPELKVersion"), 0, "the main window at start")
        openSettings()
        mouseClick(findChild(w.settingPage, "tab_About PELK"))
        var about = findChild(w.settingPage, "subPage").item
        verify(!findChild(about, "updateLink").visible)
        compare(testBridge.countOf("kMsgCheckPELKVersion"), 0)
        verify(!UpdateRules.appCheckAllowed("https://service.example", false))
        verify(!UpdateRules.appCheckAllowed("", true), "a brand without a service site")
        verify(UpdateRules.appCheckAllowed("https://service.example", true))
    }

    function test_settingsRoutes_data() {
        return [
            { tag: "failed", r: { errorCode: 3 }, page: "updateFailPage" },
            { tag: "empty version", r: { errorCode: 0, pelk_version: "" }, page: "updateFailPage" },
            { tag: "same", r: { errorCode: 0, pelk_version: "2.5.6.0" }, page: "alreadyNewUpdatePage" },
            { tag: "newer", r: { errorCode: 0, pelk_version: "2.10.0", descr: "Fixes", url: "https://u.example/p" }, page: "findNewUpdatePage" }
        ]
    }
    function test_settingsRoutes(d) {
        openSettings()
        checkReply(d.r)
        compare(w.mainStackView.depth, 2, "one page only")
        compare(w.mainStackView.currentItem.objectName, d.page)
        verify(!w.tabButtonErroInfo.findNewPELK)
        if (d.page === "findNewUpdatePage") {
            compare(findChild(w.mainStackView.currentItem, "newVersion").text, "2.10.0")
            compare(findChild(w.mainStackView.currentItem, "curVersion").text, "2.5.6")
            compare(findChild(w.mainStackView.currentItem, "updateContent").text, "Fixes")
        }
        mouseClick(findChild(w.mainStackView.currentItem, "backButton"))
        compare(w.mainStackView.depth, 1)
    }

    function test_elsewhereTheIndicatorComesFirst() {
        checkReply({ errorCode: 0, pelk_version: "2.5.6" })
        verify(!w.tabButtonErroInfo.findNewPELK)
        checkReply({ errorCode: 0, pelk_version: "2.10.0", url: "https://u.example/p" })
        verify(w.tabButtonErroInfo.findNewPELK)
        verify(w.tabButtonErroInfo.visible)
        compare(w.mainStackView.depth, 1)
        checkReply({ errorCode: 0, pelk_version: "2.10.0", url: "https://u.example/p" })
        compare(w.mainStackView.currentItem.objectName, "findNewUpdatePage")
        verify(!w.tabButtonErroInfo.visible, "shown only on the main page")
        checkReply({ errorCode: 4, pelk_version: "9.0" })
        compare(w.mainStackView.depth, 2, "a failed check elsewhere opens nothing")
    }

    function test_downloadCancelAndInstall() {
        openSettings()
        checkReply({ errorCode: 0, pelk_version: "2.10.0", url: "https://u.example/p.deb" })
        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        compare(lastJson("kMsgPELKUpdate").pelkUpdateUrl, "https://u.example/p.deb")
        compare(w.mainStackView.depth, 2, "the updating page comes with the first progress")
        reply("", "kMsgPELKUpdate", { errorCode: 0, progress: 40 })
        var u = w.mainStackView.currentItem
        compare(u.objectName, "updatingNewPage")
        compare(findChild(u, "percent").text, "40%")
        verify(findChild(u, "cancelButton").visible)
        reply("", "kMsgPELKUpdate", { errorCode: 0, progress: 60 })
        compare(w.mainStackView.depth, 3, "the page is reused")
        compare(u.progress, 60)
        mouseClick(findChild(u, "backButton"))
        compare(testBridge.countOf("kMsgPELKUpdateCancel"), 1, "back below 100 cancels")
        compare(w.mainStackView.depth, 3, "the page leaves with the answer")
        reply("", "kMsgPELKUpdate", { errorCode: 0, downCanel: true })
        compare(w.mainStackView.currentItem.objectName, "findNewUpdatePage")

        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        reply("", "kMsgPELKUpdate", { errorCode: 0, progress: 100, pelkFilePath: "/tmp/x/pelk-2.10.0.deb" })
        u = w.mainStackView.currentItem
        compare(findChild(u, "stateText").text, "The package has been downloaded. Click to update and install.")
        verify(!findChild(u, "cancelButton").visible)
        mouseClick(findChild(u, "installButton"))
        compare(lastJson("kMsgPELKInstall").pelkFilePath, "/tmp/x/pelk-2.10.0.deb")
        reply("", "kMsgPELKInstall", { errorCode: -1 })
        compare(w.mainStackView.currentItem.objectName, "updateFailPage", "a refused installer is shown")
        mouseClick(findChild(w.mainStackView.currentItem, "homeButton"))
        compare(w.mainStackView.depth, 1)
    }

    function test_aFailedDownloadShowsTheFailPage() {
        openSettings()
        checkReply({ errorCode: 0, pelk_version: "3.0", url: "https://u.example/p.deb" })
        mouseClick(findChild(w.mainStackView.currentItem, "updateButton"))
        reply("", "kMsgPELKUpdate", { errorCode: 0, progress: 30 })
        var u = w.mainStackView.currentItem
        reply("", "kMsgPELKUpdate", { errorCode: 0 })
        compare(u.progress, 100, "no progress key counts as 100")
        reply("", "kMsgPELKUpdate", { errorCode: -1 })
        compare(w.mainStackView.currentItem.objectName, "updateFailPage")
    }

    function test_logonCallsTheServiceWithTheFixedNumber() {
        open("qrc:/qmlui/LogonPage.qml")
        mouseClick(findChild(page, "logonButton"))
        var calls = testBridge.calls().filter(function (c) { return c.call === "requestVerifyCode" })
        compare(calls.length, 1)
        compare(calls[0].args, ["+447700900123"])
        page.destroy(); wait(0)
        open("qrc:/qmlui/OnlineCustomerServicePage.qml")
        compare(page.width, 810)
    }
}
