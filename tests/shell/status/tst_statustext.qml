import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcontrols"

// Every status code through the built catalogue; the result texts; the number rules.
TestCase {
    name: "StatusText"
    readonly property var cat: StatusText.StatusCategorization
    readonly property string phone: ZConfig.oemInfo.servicePhoneNumber
    readonly property string service: "Please shut down the printer and restart it.\nIf the error persists, please call the customer service hotline: " + phone
    readonly property string usbGuideStart: "Please check that the printer is powered on"

    function test_theTableHoldsExactly117Entries() {
        compare(Object.keys(StatusText.statusMapTextJson).length, 117)
        var laser = 0, inkjet = 0
        for (var k in StatusText.statusMapTextJson) (Number(k) >= 0x1000 && Number(k) < 0x10000 ? ++inkjet : ++laser)
        compare(laser, 74)
        compare(inkjet, 43)
    }

    // code, category, main, short, detail (null: not checked here), short for ID-card / SFP-R72 / R72, detail for R72
    function test_everyCodeGivesItsCategoryAndTexts_data() {
        var jamHelp = StatusText.statusMapTextJson[0xBA].detailText
        return [
            { tag: "0x00", code: 0x00, c: cat.Status_Ready, main: "Ready", sub: "", detail: "" },
            { tag: "0x01", code: 0x01, c: cat.Status_Busy, main: "Busy", sub: "", detail: "" },
            { tag: "0x02", code: 0x02, c: cat.Status_Sleep, main: "Sleep", sub: "", detail: "" },
            { tag: "0x61", code: 0x61, c: cat.Status_Busy, main: "Copy wait",
              sub: "Placing the next page of the original, Close the cover and press the printer start key.",
              idSub: "Turn the ID card over and put it in place, Close the cover and press the printer start key.", detail: "" },
            { tag: "0x7F", code: 0x7F, c: cat.Status_Error, main: "Error", sub: "Toner End, Please replace a new toner cartridge.",
              r72Sub: "The toner box is exhausted, please replace a new toner cartridge.", detail: "" },
            { tag: "0x80", code: 0x80, c: cat.Status_Error, main: "Ready", sub: "Toner End, Please replace a new toner cartridge.", detail: "" },
            { tag: "0x81", code: 0x81, c: cat.Status_Ready, main: "Ready", sub: "Toner Near End, please replace it promptly.",
              r72Sub: "The toner box is about to run out, please replace it promptly.", detail: "" },
            { tag: "0xBA", code: 0xBA, c: cat.Status_Error, main: "Error", sub: "Paper Jam: duplex entry sensor",
              detail: jamHelp + "(Error_Code:0xBA)" },
            { tag: "0xBD", code: 0xBD, c: cat.Status_Error, main: "Error",
              sub: "No feed, please add paper and lightly press the start button to continue printing.",
              sfpSub: "No feed, please add paper and press the OK button to continue printing.", detail: "" },
            { tag: "0xCB", code: 0xCB, c: cat.Status_Error, main: "Ready", sub: "Toner End, Please replace a new toner cartridge.", detail: "" },
            { tag: "0xCC", code: 0xCC, c: cat.Status_Error, main: "Error", sub: "OPC End",
              r72Sub: "The toner box is exhausted, please replace a new toner cartridge.", r72Detail: "" },
            { tag: "0xC7", code: 0xC7, c: cat.Status_Updating, main: "FW Updating",
              sub: "Firmware upgrade takes about 5 minutes, please do not turn off the printer", detail: "" },
            { tag: "0xD4", code: 0xD4, c: cat.Status_Error, main: "Error", sub: "Main Motor error", detail: service + "(Error_Code:0xD4)" },
            { tag: "0xF8", code: 0xF8, c: cat.Status_Error, main: "Error", sub: "The fuser temperature is not up to 45℃", detail: service + "(Error_Code:0xF8)" },
            { tag: "241", code: 241, c: cat.Status_Offline, main: "Offline", sub: "Device is offline" },
            { tag: "-1", code: -1, c: cat.Status_Offline, main: "Offline", sub: "Device is offline" },
            { tag: "0xE2", code: 0xE2, c: cat.Status_Offline, main: "", sub: "", detail: "" },
            { tag: "missing", code: undefined, c: cat.Status_Offline, main: "", sub: "", detail: "" },
            { tag: "not an integer", code: 0.5, c: cat.Status_Offline, main: "", sub: "", detail: "" },
            { tag: "text", code: "abc", c: cat.Status_Offline, main: "", sub: "", detail: "" },
            { tag: "0x1000", code: 0x1000, c: cat.Status_Ready, main: "Ready", sub: "", detail: "" },
            { tag: "0x6400", code: 0x6400, c: cat.Status_Ready, main: "Ready", sub: "Please choose the language on the printer first.", detail: "" },
            { tag: "0x120A", code: 0x120A, c: cat.Status_Warning, main: "Error", sub: "The printer has reached the end of its life.", detail: "" },
            { tag: "0x7201", code: 0x7201, c: cat.Status_Error, main: "Error", sub: "Scanner motor error.",
              detail: "Customer service phone number: " + phone + "(Error_Code:0x7201)" }
        ]
    }
    function test_everyCodeGivesItsCategoryAndTexts(d) {
        compare(StatusText.getStatusCategorization(d.code), d.c)
        compare(StatusText.getStatusTextMsg(d.code), d.main)
        compare(StatusText.getStatusShortTextMsg(d.code, StatusText.JobType.PrintJob, false, false), d.sub)
        if (d.detail !== undefined) compare(StatusText.getStatusDetailTextMsg(d.code, 2, "Zelmar Image PZ8804"), d.detail)
        if (d.idSub !== undefined) compare(StatusText.getStatusShortTextMsg(d.code, StatusText.JobType.IDCardCopyJob, false, false), d.idSub)
        if (d.sfpSub !== undefined) compare(StatusText.getStatusShortTextMsg(d.code, 0, true, true), d.sfpSub)
        if (d.r72Sub !== undefined) compare(StatusText.getStatusShortTextMsg(d.code, 0, false, true), d.r72Sub)
        if (d.r72Detail !== undefined) compare(StatusText.getStatusDetailTextMsg(d.code, 2, "Zelmar MZ1004DN"), d.r72Detail)
    }

    function test_allCodesAreWordedInEnglish() {
        var t = StatusText.statusMapTextJson
        for (var k in t) {
            var e = t[k]
            verify(e.mainText !== "" && e.mainText.indexOf("ResStr_") < 0, k + " main " + e.mainText)
            var texts = [e.subText, e.subText2, e.subText_SFP_R72, e.detailText, e.detailText2, e.detailText3, e.detailText4]
            for (var i = 0; i < texts.length; ++i) {
                if (texts[i] === undefined) continue
                verify(!/ResStr_|_GuideInfo|SERVICE_PHONE|_Restart|_Help|^Log_/.test(texts[i]), k + " unworded: " + texts[i])
            }
        }
    }

    function test_offlineDetailsFollowTheConnectionAndModel() {
        var usb = StatusText.getStatusDetailTextMsg(241, 0, "Zelmar MZ1004DN")
        verify(usb.indexOf(usbGuideStart) === 0, usb)
        verify(usb.endsWith(phone))
        var net = StatusText.getStatusDetailTextMsg(241, 2, "Zelmar Image PZ8804")
        verify(net !== usb && net.endsWith(phone))
        var kaso = StatusText.getStatusDetailTextMsg(241, 2, "Zelmar KC61")
        compare(kaso, net, "the English catalogue words the Kaso guide as the network one")
        var r72 = StatusText.getStatusDetailTextMsg(241, 2, "Zelmar MZ1004DN")
        verify(r72.endsWith(phone + "; Or log in to the product service website: " + ZConfig.oemInfo.serviceWebsite), r72)
        compare(StatusText.getStatusDetailTextMsg(0xCC, 2, "Zelmar Image PZ8804").indexOf("(Error_Code:0xCC)") > 0, true)
    }

    function test_scannerWork_data() {
        return [{ tag: "0x7F", code: 0x7F, ok: true }, { tag: "0xC9", code: 0xC9, ok: true }, { tag: "ready", code: 0, ok: true },
                { tag: "sleep", code: 2, ok: true }, { tag: "0xC3 no paper", code: 0xC3, ok: false },
                { tag: "0x01 printing", code: 1, ok: false }, { tag: "offline", code: 241, ok: false }, { tag: "0xBA", code: 0xBA, ok: false }]
    }
    function test_scannerWork(d) { compare(StatusText.isScannerWork(d.code), d.ok) }

    function test_resultTexts() {
        var malfunction = "A malfunction occurred. The operation cannot be completed."
        compare(StatusText.getZShellErrorString(0), "")
        compare(StatusText.getZShellErrorString(-3), malfunction)
        compare(StatusText.getZShellErrorString(2), malfunction)
        compare(StatusText.getZShellErrorString(3), "The function is unsupported")
        compare(StatusText.getZShellErrorString(4), "The machine is busy, please try again later.")
        compare(StatusText.getScannerErrorString(101, ""), "Scan Cancel")
        compare(StatusText.getScannerErrorString(106, ""), "Auto Document Feeder is empty.")
        compare(StatusText.getScannerErrorString(16, ""), "Insufficient disk space. Please change the save path and try again!")
        compare(StatusText.getScannerErrorString(103, "Zelmar MZ1004DN"), malfunction, "no current printer: not the toner-end case")
        compare(StatusText.getScannerErrorString(77, ""), "Fail to scan!")
    }

    function test_numberToHexAndOnline() {
        compare(StatusText.numberToHex(5), "0x05")
        compare(StatusText.numberToHex(186), "0xBA")
        compare(StatusText.numberToHex(24837), "0x6105")
        compare(StatusText.numberToHex(29189), "0x7205")
        compare(StatusText.getStatusOnlineOfflineString(cat.Status_Offline), "Offline")
        compare(StatusText.getStatusOnlineOfflineString(cat.Status_Error), "Online")
        compare(StatusText.StatusCode.Offline, 0xF1)
        compare(StatusText.StatusCode.SCAN_USB_Reset, 0xE2)
        compare(StatusText.StatusCode.ScanDriverCalibrationFail, StatusText.StatusCode.SCAN_DRV_CALIB_FAIL)
    }

    function test_inChineseEveryTextIsWorded() {
        verify(testHost.setLanguage("zh_CN"))
        var t = StatusText.makeStatusTable()
        testHost.setLanguage("en")
        for (var k in t) {
            var e = t[k]
            var texts = [e.mainText, e.subText, e.subText2, e.subText_SFP_R72, e.detailText, e.detailText2, e.detailText3, e.detailText4]
            for (var i = 0; i < texts.length; ++i) {
                if (texts[i] === undefined || texts[i] === "") continue
                verify(/[\u4e00-\u9fff]/.test(texts[i]), k + " not in Chinese: " + texts[i])
            }
        }
        compare(t[241].detailText3 !== t[241].detailText2, true, "the Chinese catalogue words the Kaso guide apart")
    }
}
