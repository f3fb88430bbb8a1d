import QtQuick 2.15
import QtQuick.Controls 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "../AllDevicesListPage.js" as Rules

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

    property string updateContent: ""
    property var updatingPage: null
    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgCheckPELKVersion" && msgID !== "kMsgPELKUpdate") return
            var d
            try { d = JSON.parse(msgJsonContent) } catch (e) { return }
            if (msgID === "kMsgPELKUpdate") { page.onUpdateReply(d); return }
            if (d.errorCode !== StatusText.ZShellErrorCode.ERR_ACK) return
            var v = String(d.pelk_version || "")
            if (v === "" || Rules.compareVersions(v, page.curVersion) <= 0) return
            page.newVersion = v
            page.pelkURL = String(d.url || "")
            page.updateContent = String(d.descr || "")
            if (!page.window) return
            if (page.window.mainStackLayout.currentIndex === 3 && page.window.mainStackView.currentItem === page.window.rootId) return
            if (!page.window.tabButtonErroInfo.findNewPELK) {
                page.window.tabButtonErroInfo.findNewPELK = true
                page.window.tabButtonErroInfo.visible = true
            } else {
                page.openFindNew()
            }
        }
    }
    function push(url, props) {
        var p = page.window.mainStackView.push(url, props, StackView.Immediate)
        return p
    }
    function backHome() { page.updatingPage = null; page.window.mainStackView.pop(page.window.rootId, StackView.Immediate) }
    function send(msgID, obj) {
        VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, msgID, obj === undefined ? "" : JSON.stringify(obj))
    }
    function openFindNew() {
        var p = push("qrc:/qmlui/UpdatePage/FindNewUpdatePage.qml",
                     { curVersion: page.curVersion, newVersion: page.newVersion, updateContent: page.updateContent })
        p.backMain.connect(backHome)
        p.updateNow.connect(function () {
            page.send("kMsgPELKUpdate", { pelkUpdateUrl: page.pelkURL })
            var u = page.window.mainStackView.replace("qrc:/qmlui/UpdatePage/UpdatingNewPage.qml", {}, StackView.Immediate)
            page.updatingPage = u
            u.cancel.connect(function () { page.send("kMsgPELKUpdateCancel"); backHome() })
            u.backMain.connect(function () { if (u.progress < 100) page.send("kMsgPELKUpdateCancel"); backHome() })
            u.updateNow.connect(function () { page.send("kMsgPELKInstall", { pelkFilePath: page.pelkFilePath }) })
        })
    }
    function onUpdateReply(d) {
        if (d.pelkFilePath !== undefined) page.pelkFilePath = String(d.pelkFilePath)
        var u = page.updatingPage
        if (!u) return
        if ((d.errorCode !== undefined && d.errorCode !== 0) || d.downCanel === true) {
            if (d.downCanel === true) { backHome(); return }
            var f = page.window.mainStackView.replace("qrc:/qmlui/UpdatePage/UpdateFailPage.qml", { curVersion: page.curVersion }, StackView.Immediate)
            page.updatingPage = null
            f.backMain.connect(backHome)
            f.returnHome.connect(backHome)
            return
        }
        if (d.progress !== undefined) u.progress = Number(d.progress)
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
            item.checkUpdate.connect(function () { VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgCheckPELKVersion", "") })
        }
    }
}
