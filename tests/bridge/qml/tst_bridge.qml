import QtQuick 2.15
import QtTest 1.15
import com.VeKitBridge 1.0

// The bridge as the pages see it: messages in through msgSlotHandler, replies
// through sendMsgSignal, read by the handler's parameter names.
TestCase {
    name: "BridgeFromQml"

    property var replies: []

    Connections {
        target: VeKitBridge
        function onSendMsgSignal(deviceID, msgID, msgJsonContent) {
            replies.push({ "deviceID": deviceID, "msgID": msgID, "json": msgJsonContent })
        }
    }

    function waitForReply(msgID) {
        tryVerify(function () {
            for (var i = 0; i < replies.length; ++i)
                if (replies[i].msgID === msgID)
                    return true
            return false
        }, 10000, "no " + msgID)
        for (var j = 0; j < replies.length; ++j)
            if (replies[j].msgID === msgID)
                return replies[j]
        return null
    }

    function test_aRequestForAnUnknownPrinterIsAnsweredUnderTheCurrentDevice() {
        replies = []
        VeKitBridge.msgSlotHandler("qml-current", "kMsgSetCurrentPrinter", "")
        VeKitBridge.msgSlotHandler("no-such-queue", "kMsgGetPowerSaveTime", "")
        var r = waitForReply("kMsgGetPowerSaveTime")
        compare(r.deviceID, "qml-current")
        compare(JSON.parse(r.json).errorCode, -1)
        compare(JSON.parse(r.json).powerSaveTime, undefined)
    }

    function test_invokablesAnswerAtOnce() {
        var prop = JSON.parse(VeKitBridge.printerJsonProperty("Zelmar MZ1004DN"))
        compare(Object.keys(prop), ["jsonProperty"])
        compare(prop.jsonProperty.type, "MFP")
        compare(VeKitBridge.uploadDeviceSN("sn", "p"), -3)
        verify(VeKitBridge.isBelongsToR72Series("Zelmar MZ1004DN"))
        verify(!VeKitBridge.deleteLocalImage(""))
        compare(VeKitBridge.getDeviceNameFromSupportList("Zelmar MZ1004DN AirPrint"), "Zelmar MZ1004DN")
    }

    function test_anUnknownMessageIdGetsNoReply() {
        replies = []
        VeKitBridge.msgSlotHandler("", "kMsgNoSuchMessage", "{}")
        VeKitBridge.msgSlotHandler("", "kMsgGetFWInfo", "")
        waitForReply("kMsgGetFWInfo")
        compare(replies.length, 1)
    }

    function test_theOtherModulesOfTheProgramAreRegistered() {
        var made = [
            Qt.createQmlObject("import com.adddevice 1.0; AddDevice {}", this),
            Qt.createQmlObject("import pelk.filesaver 1.0; FileSaver {}", this),
            Qt.createQmlObject("import com.PlatformInfo 1.0; PlatformInfo {}", this)
        ]
        for (var i = 0; i < made.length; ++i) {
            verify(made[i] !== null)
            made[i].destroy()
        }
    }
}
