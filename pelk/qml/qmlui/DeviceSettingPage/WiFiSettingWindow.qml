import QtQuick 2.15
import QtQuick.Controls 2.15
import pelk.wifi 1.0
import "../../qmlcontrols"
import "../../qmlcommon"
import "../../qmlcommon/WifiKey.js" as WifiKey

// Puts the device on a Wi-Fi network: a found one from its scan, or a typed name.
Rectangle {
    id: win
    objectName: "wifiSettingWindow"
    property int currentSSIDIndex: 0
    property string targetPrinter: ""
    property bool isSetWIFI: false
    property string yesButtonText: qsTr("Apply")
    property string ctrlPosition: "1111"
    property bool isAddDevice: false
    property bool supportSearchAddDev: true
    property int curEncryptType: 0
    readonly property bool manualAdd: manualRadio.checked
    property var enterpriseItem: null
    readonly property bool enterpriseShown: enterpriseItem !== null && enterpriseItem.visible
    property string hintText: ""
    property string lastPassword: ""
    property int scanCount: 0
    property alias comboSSID: comboSSID
    property alias ssidModel: ssidModel
    property alias passwordField: passwordField
    property alias manualName: manualName
    property alias selectRadio: selectRadio
    property alias manualRadio: manualRadio
    property alias confirmButton: confirmButton
    property alias cancelButton: cancelButton
    signal configNetwork()
    signal closing()

    width: ZConfig.ui_windows_width * 0.5
    height: 277 + (hintText !== "" ? hint.height : 0)
    radius: ZConfig.ui_background_radius
    color: "white"
    enabled: true

    readonly property bool confirmEnabled: manualAdd
        ? manualName.text !== ""
        : (comboSSID.currentIndex >= 0 && ssidModel.count > 0 &&
           (curEncryptType === 0 || (passwordField.text !== "" && WifiKey.isValidKey(curEncryptType, passwordField.text))))

    function opened() {
        yesButtonText = (supportSearchAddDev && isAddDevice) ? qsTr("Set and add") : qsTr("Set and connect")
        scan()
    }
    function scan() {
        passwordField.clear()
        lastPassword = ""
        selectRadio.checked = true
        comboSSID.indicatorIndex = comboSSID.index_loading
        win.enabled = false
        NetConfigs.targetPrinter = targetPrinter
        scanCount++
        NetConfigs.readAPsList()
    }
    function selectionRule() {
        var row = isSetWIFI ? 0 : -1
        for (var i = 0; i < ssidModel.count; ++i)
            if (ssidModel.get(i).ssidName === NetConfigs.wifiInfo.ssid) row = i
        return ssidModel.count > 0 ? row : -1
    }
    function rebuild() {
        ssidModel.clear()
        var l = NetConfigs.aps.apsList
        for (var i = 0; i < l.length; ++i)
            ssidModel.append({ ssidName: l[i].ssid, encrypt: l[i].encryt === undefined ? 0 : l[i].encryt })
        currentSSIDIndex = selectionRule()
        comboSSID.currentIndex = currentSSIDIndex
        selectionChanged()
    }
    function passwordEnabled() {
        return manualAdd || (comboSSID.currentIndex >= 0 && ssidModel.count > 0 && curEncryptType !== 0)
    }
    function updateEncryptTypeBySSID() {
        var row = comboSSID.currentIndex
        if (row < 0 || ssidModel.count === 0) return
        var e = ssidModel.get(row).encrypt
        curEncryptType = e === undefined ? 0 : e
        if (curEncryptType === 9 || curEncryptType === 10) {
            if (!enterpriseShown) {
                NetConfigs.readWifiAdvanced()
                NetConfigs.readWifiCerFile()
                NetConfigs.readWifiRadiusServer()
                if (!enterpriseItem) {
                    enterpriseItem = enterpriseComponent.createObject(win, { wifiWindow: win })
                    enterpriseItem.windowClosed.connect(function () { win.closing() })
                }
                enterpriseItem.followSelection(comboSSID.currentIndex)
                enterpriseItem.visible = true
            }
            panel.visible = false
        } else {
            if (enterpriseShown) enterpriseItem.visible = false
            panel.visible = true
            hintText = curEncryptType === 1 ? qsTr("Open Wi-Fi") : qsTr("Password cannot be less than 8 characters")
        }
    }
    function selectionChanged() {
        if (manualAdd) return
        updateEncryptTypeBySSID()
        passwordField.clear()
        lastPassword = ""
        if (enterpriseShown) enterpriseItem.followSelection(comboSSID.currentIndex)
    }
    function chooseSelectAdd() {
        comboSSID.currentIndex = currentSSIDIndex
        passwordField.clear()
        lastPassword = ""
        updateEncryptTypeBySSID()
    }
    function chooseManualAdd() {
        curEncryptType = 0
        passwordField.clear()
        lastPassword = ""
        hintText = ""
    }
    function request() {
        var name = manualAdd ? manualName.text : (comboSSID.currentIndex >= 0 ? ssidModel.get(comboSSID.currentIndex).ssidName : "")
        return { ssid: name, password: passwordField.text, encrypt: curEncryptType > 0 ? curEncryptType : 0 }
    }
    function confirm() {
        console.log("Apply Wi-Fi settings...")
        configNetwork()
        NetConfigs.changeWifi(request(), ctrlPosition)
    }

    Component.onCompleted: Qt.callLater(opened)

    ListModel { id: ssidModel }
    Connections {
        target: NetConfigs.aps
        function onApsListChanged() { win.rebuild() }
    }
    Connections {
        target: NetConfigs
        function onReadAPsListFinished(result) {
            if (result !== StatusText.ZShellErrorCode.ERR_ACK) { ssidModel.clear(); win.currentSSIDIndex = -1 }
            comboSSID.indicatorIndex = comboSSID.index_loaded
            win.enabled = true
        }
    }

    Column {
        id: panel
        x: 24; y: 16
        width: win.width - 48
        spacing: 10
        Text { text: qsTr("Wi-Fi"); font.pixelSize: 18; font.bold: true; color: ZConfig.textColor }
        Text {
            width: parent.width; wrapMode: Text.WordWrap
            text: qsTr("Select the detected Wi-Fi or manually add a wireless network.")
            font.pixelSize: 12; color: ZConfig.textColor
        }
        Row {
            spacing: 6
            Text { width: 110; text: qsTr("Add Method"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZRadioTextButton {
                id: selectRadio; objectName: "selectRadio"; height: 28; textLeftMargin: 6
                textString: qsTr("Select Add"); checked: true
                onToggled: if (checked) win.chooseSelectAdd()
            }
            ZRadioTextButton {
                id: manualRadio; objectName: "manualRadio"; height: 28; textLeftMargin: 6
                textString: qsTr("Manual Add")
                onToggled: if (checked) win.chooseManualAdd()
            }
        }
        Row {
            spacing: 0
            Text { width: 110; text: qsTr("Network Name"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZLoadingComboBox {
                id: comboSSID; objectName: "comboSSID"
                visible: !win.manualAdd
                width: panel.width - 110; height: 32
                model: ssidModel
                listViewHeaderText: NetConfigs.wifiInfo.ssid
                onActivated: win.selectionChanged()
                onRefreshList: win.scan()
            }
            Rectangle {
                visible: win.manualAdd
                width: panel.width - 110; height: 32
                radius: ZConfig.ui_input_box_radius
                border.color: manualName.activeFocus ? ZConfig.ui_input_box_Highlight_color : ZConfig.ui_input_box_normal_color
                TextInput {
                    id: manualName; objectName: "manualName"
                    anchors.fill: parent; anchors.leftMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14; maximumLength: 32; clip: true
                }
            }
        }
        Text { visible: false; text: qsTr("Security") }
        Row {
            Text { width: 110; text: qsTr("Password"); font.pixelSize: 14; color: ZConfig.textColor; anchors.verticalCenter: parent.verticalCenter }
            ZLabelPassword {
                id: passwordField; objectName: "passwordField"
                width: panel.width - 110; height: 32
                textMaxLength: 64
                readOnly: !win.passwordEnabled()
                validator: RegularExpressionValidator { regularExpression: /^[\x20-\x7E]{0,64}$/ }
                // Typing that can no longer become a key is refused.
                onTextChanged: {
                    if (text === win.lastPassword) return
                    if (!WifiKey.mayBecomeValid(win.curEncryptType === 0 ? 2 : win.curEncryptType, text)) text = win.lastPassword
                    else win.lastPassword = text
                }
            }
        }
        Text {
            id: hint; objectName: "hint"
            visible: win.hintText !== ""
            x: 110
            width: panel.width - 110; wrapMode: Text.WordWrap
            text: win.hintText
            font.pixelSize: 12; color: ZConfig.accentColor
        }
    }
    Row {
        anchors.right: parent.right; anchors.rightMargin: 24
        anchors.bottom: parent.bottom; anchors.bottomMargin: 16
        spacing: 12
        visible: panel.visible
        ZPushButton {
            id: cancelButton; objectName: "cancelButton"
            width: 120; text: qsTr("Cancel")
            onClicked: win.closing()
        }
        ZPushButton {
            id: confirmButton; objectName: "confirmButton"
            width: 160; text: win.yesButtonText
            enabled: win.confirmEnabled
            onClicked: win.confirm()
        }
    }
    Component {
        id: enterpriseComponent
        EnterpriseWIFISettingPage {}
    }
    Component.onDestruction: if (enterpriseItem) enterpriseItem.destroy()
}
