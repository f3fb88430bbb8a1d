import QtQuick 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "../../qmlcommon/UpdateRules.js" as UpdateRules

// The application settings: a tab column and one sub-page at a time.
Rectangle {
    id: page
    property string curVersion: "2.5.6"
    property string emoVersion: "1.7.5"
    property string newVersion: ""
    property string pelkURL: ""
    property string pelkFilePath: ""
    property var window: null
    color: "transparent"

    ListModel { id: tabs }
    property alias tabs: tabs
    property int currentTab: 0
    readonly property string currentSubType: tabs.count > currentTab ? tabs.get(currentTab).subType : ""

    function pageFor(subType) {
        return { "PELK Settings": "qrc:/qmlui/PELKSettings/PELKSettingsPage.qml",
                 "SNMP Settings": "qrc:/qmlui/PELKSettings/SNMPSettingPage.qml",
                 "About PELK": "qrc:/qmlui/PELKSettings/AboutPELK.qml" }[subType]
    }
    function initPage() {
        tabs.clear()
        tabs.append({ subType: "PELK Settings", name: qsTr("PELK Settings"), checked: true })
        if (typeof OEM_BRAND === "undefined" || OEM_BRAND !== "ZELMAR_GROUP")
            tabs.append({ subType: "SNMP Settings", name: qsTr("SNMP Settings"), checked: false })
        tabs.append({ subType: "About PELK", name: qsTr("About PELK"), checked: false })
        currentTab = 0
        subPageShow()
    }
    function selectTab(i) {
        for (var k = 0; k < tabs.count; ++k) tabs.setProperty(k, "checked", k === i)
        currentTab = i
        subPageShow()
    }
    function subPageShow() {
        loader.source = ""
        loader.source = pageFor(currentSubType) || ""
    }
    Component.onCompleted: initPage()

    // The application update: the version check's replies routed to the update pages.
    property string updateContent: ""
    readonly property string pagesBase: "qrc:/qmlui/UpdatePage/"
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgCheckPELKVersion" && msgID !== "kMsgPELKUpdate" && msgID !== "kMsgPELKInstall") return
            var d
            try { d = JSON.parse(msgJsonContent) } catch (e) { d = {} }
            if (!d || typeof d !== "object") d = {}
            var ok = d.errorCode === StatusText.ZShellErrorCode.ERR_ACK
            if (msgID === "kMsgCheckPELKVersion") page.onCheckReply(ok, d)
            else if (msgID === "kMsgPELKUpdate") page.onUpdateReply(ok, d)
            else if (!ok) page.pushFail()     // the installer was refused: no silence
        }
    }
    function stack() { return page.window ? page.window.mainStackView : null }
    function settingsCurrent() {
        var l = page.window ? page.window.mainStackLayout : null
        return l !== null && l.currentIndex === l.count - 1
    }
    function push(url, props) {
        var p = stack().push(url, props, StackView.Immediate)
        if (p && p.backMain) p.backMain.connect(function () { page.pop(p) })
        return p
    }
    // Pops the given page (and what lies above it) when it is still on the stack.
    function pop(item) {
        var s = stack()
        if (!s || !item) return
        var below = null
        for (var i = 0; i < s.depth; ++i) {
            if (s.get(i, StackView.DontLoad) === item) { below = i > 0 ? s.get(i - 1, StackView.DontLoad) : null; break }
        }
        if (below) s.pop(below, StackView.Immediate)
    }
    function backHome() { stack().pop(page.window.rootId, StackView.Immediate) }
    function send(msgID, obj) {
        VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, msgID, obj === undefined ? "" : JSON.stringify(obj))
    }
    function pushFail() {
        var f = push(pagesBase + "UpdateFailPage.qml", { curVersion: page.curVersion })
        f.returnHome.connect(backHome)
        return f
    }
    function openFindNew() {
        var p = push(pagesBase + "FindNewUpdatePage.qml",
                     { curVersion: page.curVersion, newVersion: page.newVersion, updateContent: page.updateContent })
        p.updateNow.connect(function () { page.send("kMsgPELKUpdate", { pelkUpdateUrl: page.pelkURL }) })
        return p
    }
    function onCheckReply(ok, d) {
        if (!page.window) return
        var route = UpdateRules.checkRoute(ok, d.pelk_version, page.curVersion, settingsCurrent(),
                                           page.window.tabButtonErroInfo.findNewPELK)
        if (route === "found" || route === "indicator") {
            page.newVersion = String(d.pelk_version)
            page.pelkURL = String(d.url || "")
            page.updateContent = String(d.descr || "")
        }
        if (route === "fail") pushFail()
        else if (route === "latest") push(pagesBase + "AlreadyNewUpdatePage.qml", { curVersion: page.curVersion })
        else if (route === "found") openFindNew()
        else if (route === "indicator") {
            page.window.tabButtonErroInfo.findNewPELK = true
            page.window.tabButtonErroInfo.visible = stack().currentItem === page.window.rootId
        }
    }
    function updatingPage() {
        var s = stack()
        return s ? s.find(function (item) { return item.objectName === "updatingNewPage" }, StackView.DontLoad) : null
    }
    function onUpdateReply(ok, d) {
        if (!page.window) return
        var st = UpdateRules.downloadStep(ok, d)
        if (ok && d.pelkFilePath !== undefined && String(d.pelkFilePath) !== "") page.pelkFilePath = String(d.pelkFilePath)
        if (st.step === "fail") { pushFail(); return }
        if (st.step === "cancelled") { page.pop(updatingPage()); return }
        var u = updatingPage()
        if (u) { u.progress = st.progress; return }
        u = stack().push(pagesBase + "UpdatingNewPage.qml", { progress: st.progress }, StackView.Immediate)
        u.cancel.connect(function () { page.send("kMsgPELKUpdateCancel") })
        u.backMain.connect(function () { if (u.progress >= 100) page.pop(u); else page.send("kMsgPELKUpdateCancel") })
        u.updateNow.connect(function () { page.send("kMsgPELKInstall", { pelkFilePath: page.pelkFilePath }) })
    }

    Rectangle {
        id: column
        width: 194
        height: parent.height
        color: "white"
        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: "#FFE5E5E5" }
        Column {
            x: 12; y: 16
            spacing: 6
            Repeater {
                model: tabs
                delegate: ZButton {
                    objectName: "tab_" + model.subType
                    width: 170; height: 36
                    contentItem: Text {
                        text: model.name; font.pixelSize: 14
                        color: model.checked ? "#FFFF8F6C" : "#32333C"
                        verticalAlignment: Text.AlignVCenter; leftPadding: 12; elide: Text.ElideRight
                    }
                    background: Rectangle { radius: 8; color: "transparent"; border.width: model.checked ? 1 : 0; border.color: "#FFFF8F6C" }
                    onClicked: page.selectTab(index)
                }
            }
        }
    }
    Loader {
        id: loader
        objectName: "subPage"
        x: 195
        width: 506
        height: parent.height
        onLoaded: {
            if (page.currentSubType !== "About PELK") return
            item.curVersion = page.curVersion
            item.emoVersion = page.emoVersion
            item.checkUpdate.connect(function () { page.send("kMsgCheckPELKVersion") })
        }
    }
}
