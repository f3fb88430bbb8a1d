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

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            if (msgID !== "kMsgCheckPELKVersion") return
            var d
            try { d = JSON.parse(msgJsonContent) } catch (e) { return }
            if (d.errorCode !== StatusText.ZShellErrorCode.ERR_ACK) return
            var v = String(d.version || "")
            if (v === "" || Rules.compareVersions(v, page.curVersion) <= 0) return
            page.newVersion = v
            page.pelkURL = String(d.pelkUpdateUrl || d.url || "")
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
    function openFindNew() {
        var p = page.window.mainStackView.push("qrc:/qmlui/UpdatePage/FindNewVersionPage.qml", { newVersion: page.newVersion }, StackView.Immediate)
        p.backMain.connect(function () { page.window.mainStackView.pop(StackView.Immediate) })
        p.updateNow.connect(function () {
            VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgPELKUpdate", JSON.stringify({ pelkUpdateUrl: page.pelkURL }))
        })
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
        width: 506 + 60
        height: parent.height
        onLoaded: {
            if (page.currentSubType !== "About PELK") return
            item.curVersion = page.curVersion
            item.emoVersion = page.emoVersion
            item.checkUpdate.connect(function () { VeKitBridge.msgSlotHandler(DeviceInfo.currentPrinterName, "kMsgCheckPELKVersion", "") })
        }
    }
}
