import QtQuick 2.15
import QtQuick.Window 2.15
import com.VeKitBridge 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "../../qmlcommon/ModelNames.js" as ModelNames
import "DeviceSettingPage.js" as Rules

// The device settings screen: the current printer's tabs at the left, the chosen tab's page at the right.
Rectangle {
    id: page
    objectName: "deviceSettingPage"
    signal backMain()
    // The main window (masks, message box, toast); found from the scene when not given.
    property var window: null
    readonly property var win: window ? window : Window.window
    property alias tabModel: tabModel
    property alias subPage: subLoader
    property int currentTab: -1
    color: ZConfig.pageColor
    width: ZConfig.ui_windows_width
    height: ZConfig.ui_windows_height - ZConfig.ui_titleBar_height

    ListModel { id: tabModel }

    function tabText(subType) {
        switch (subType) {
        case "DeviceInfo": return qsTr("Device Info")
        case "WLAN": return qsTr("WLAN")
        case "Ethernet": return qsTr("Ethernet")
        case "PowerSave": return qsTr("Power Save")
        case "Maint": return qsTr("Maint.")
        case "Advanced": return qsTr("Advanced")
        }
        return subType
    }
    function initPage() {
        var kaso = ModelNames.kasoKind(DeviceInfo.currentPrinterModelName)
        var t = Rules.tabs(DeviceInfo.getCurrentPrinterProperty(), kaso)
        tabModel.clear()
        for (var i = 0; i < t.length; ++i)
            tabModel.append({ subType: t[i], name: tabText(t[i]), image: "", imaged: "", checked: i === 0 })
        currentTab = -1
        selectTab(0)
    }
    function selectTab(index) {
        if (index < 0 || index >= tabModel.count) return
        if (win && win.maskRectId) win.maskRectId.close()
        for (var i = 0; i < tabModel.count; ++i) tabModel.setProperty(i, "checked", i === index)
        currentTab = index
        subLoader.source = ""
        var sub = tabModel.get(index).subType
        subLoader.source = Rules.pageUrl(sub, ModelNames.kasoKind(DeviceInfo.currentPrinterModelName))
        if (subLoader.item && Rules.wantsModel(sub) && subLoader.item.initPage)
            subLoader.item.initPage(DeviceInfo.currentPrinterModelName)
    }
    function loadingToast() {
        if (!win || !win.maskRectId) return
        var mask = win.maskRectId
        mask.loadingItem("qrc:/qmlcontrols/ZLoadingToast.qml")
        if (mask.loaderItem) mask.loaderItem.msg1Text = qsTr("Loading")
        mask.open()
    }
    function goBack() {
        subLoader.source = ""
        page.backMain()
    }

    Row {
        x: 20; y: 12
        spacing: 8
        Image {
            objectName: "backButton"
            source: "qrc:/image/arrow/arrow_left.png"
            width: 24; height: 24
            MouseArea { anchors.fill: parent; onClicked: page.goBack() }
        }
        Text { text: qsTr("Print Setting"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
    }

    Rectangle {
        id: tabPanel
        x: 10; y: 48
        width: 170; height: page.height - 58
        radius: ZConfig.ui_background_radius
        color: "white"
        Column {
            x: 10; y: 10
            spacing: 6
            Repeater {
                model: tabModel
                delegate: Rectangle {
                    objectName: "tab_" + subType
                    width: 150; height: 40
                    radius: 20
                    color: checked ? ZConfig.accentColor : (tabMouse.containsMouse ? "#FFF5F5F5" : "transparent")
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 20
                        width: parent.width - 28
                        elide: Text.ElideRight
                        text: name
                        font.pixelSize: 14
                        color: checked ? "white" : ZConfig.textColor
                    }
                    MouseArea { id: tabMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.selectTab(index) }
                }
            }
        }
    }

    Rectangle {
        x: tabPanel.x + tabPanel.width + 10; y: 48
        width: page.width - x - 10; height: page.height - 58
        radius: ZConfig.ui_background_radius
        color: "white"
        clip: true
        Loader {
            id: subLoader
            objectName: "subLoader"
            anchors.fill: parent
            onLoaded: {
                if (item.hasOwnProperty("settingPage")) item.settingPage = page
                if (item.hasOwnProperty("window")) item.window = page.win
            }
        }
    }
}
