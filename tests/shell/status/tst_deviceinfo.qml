import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlcommon"
import "qrc:/qmlcommon/ProductData.js" as ProductData

// DeviceInfo: addresses in device URIs, the per-model tables, the current printer's look-ups.
TestCase {
    name: "DeviceInfo"

    function init() { DeviceInfo.printerListJson = []; DeviceInfo.currentPrinterName = ""; DeviceInfo.currentPrinterModelName = "" }

    function test_extractIpFromUri_data() {
        return [
            { tag: "empty", uri: "", ip: "" },
            { tag: "undefined", uri: undefined, ip: "" },
            { tag: "v4 port path", uri: "socket://192.168.1.5:9100/queue?x=1", ip: "192.168.1.5" },
            { tag: "v4 bare", uri: "socket://10.0.0.7", ip: "10.0.0.7" },
            { tag: "v6 zone", uri: "socket://[fe80::1%25eth0]:9100", ip: "fe80::1%eth0" },
            { tag: "v6 plain", uri: "socket://[2001:db8::5]", ip: "2001:db8::5" },
            { tag: "host port", uri: "socket://localhost:9100", ip: "localhost:9100" },
            { tag: "host only", uri: "socket://printer.local", ip: "" },
            { tag: "usb", uri: "usb://Zelmar/MZ1004DN?serial=1", ip: "" },
            { tag: "ipp", uri: "ipp://192.168.1.5/ipp/print", ip: "" }
        ]
    }
    function test_extractIpFromUri(d) { compare(DeviceInfo.extractIpFromUri(d.uri), d.ip) }

    function test_pictures_data() {
        return [
            { tag: "generic", mm: "Zelmar Generic Driver", pic: "sfp" },
            { tag: "R5", mm: "Zelmar R5", pic: "r5" },
            { tag: "KC61 by product name", mm: "Zelmar KC61W", pic: "kc61" },
            { tag: "KS61", mm: "Zelmar KS61W", pic: "ks61" },
            { tag: "KC62", mm: "Zelmar KC62DW", pic: "kc62" },
            { tag: "R72 MFP ADF", mm: "Zelmar MZ1634DNS", pic: "r72_mfp_adf_white" },
            { tag: "R72 SFP grey", mm: "Zelmar PZ3144D", pic: "sfp_r72_grey" },
            { tag: "unknown", mm: "Someone Else 3000", pic: "mfp_flatbed" }
        ]
    }
    function test_pictures(d) { compare(DeviceInfo.getPrinterIconFromName(d.mm), ProductData.printerImage(d.pic)) }

    function test_buyLinksByGroup() {
        compare(DeviceInfo.getBuyTonerUrl("Zelmar R5"), ProductData.shopR56)
        compare(DeviceInfo.getBuyTonerUrl("Zelmar KS61"), ProductData.shopKaso)
        compare(DeviceInfo.getBuyTonerUrl("Zelmar KC62"), DeviceInfo.getBuyTonerUrl("Zelmar KC61"))
        compare(DeviceInfo.getBuyTonerUrl("Zelmar MZ1004DN"), DeviceInfo.getBuyTonerUrl("YT MZ1074DNW"))
        verify(DeviceInfo.getBuyTonerUrl("Zelmar MZ1004DN") !== DeviceInfo.getBuyTonerUrl("Zelmar PZ3004DW"))
        compare(DeviceInfo.getBuyTonerUrl("Zelmar Image PZ8804"), ProductData.shopRetail)
        var groups = {}
        ;["Zelmar PZ2934DN", "Zelmar PZ3004DW", "Zelmar PZ3074DNW", "Zelmar MZ0934DW", "Zelmar MZ1004DN", "Zelmar MZ1634DNS",
          "Zelmar MZ3034DN", "Zelmar PZ3494DN", "Zelmar Image GMZ3074DW", "Zelmar GMZ3354ADN"].forEach(function (m) {
            groups[DeviceInfo.getBuyTonerUrl(m)] = true })
        compare(Object.keys(groups).length, 10, "ten R72 cartridge groups")
    }

    function test_guides() {
        var id = DeviceInfo.getIDCopyGuideImages("Zelmar MZ1004DN")
        verify(id.image1 !== "" && id.image2 !== "")
        var n = DeviceInfo.getNIn1GuideImages("Zelmar MZ1004DN")
        verify(n.image1 && n.image2 && n.image3)
        var dup = DeviceInfo.getDuplexCopyGuideImages("Zelmar MZ1004DN")
        verify(dup.imageA && dup.imageB)
        verify(DeviceInfo.getOpenCoverIcon("Zelmar MZ1634DNS", false, 1) !== DeviceInfo.getOpenCoverIcon("Zelmar MZ1634DNS", false, 0),
               "an R72 ADF model tells the ADF from the flatbed")
        verify(DeviceInfo.getOpenCoverIcon("Zelmar MZ1004DN", true) !== DeviceInfo.getOpenCoverIcon("Zelmar MZ1004DN"))
    }

    function test_currentPrinterLookUps() {
        compare(DeviceInfo.getCurrentPrinterMakeAndModel(), 0)
        compare(DeviceInfo.getCurrentPrinterConnectionType(), 0)
        compare(DeviceInfo.getCurrentPrinterStatusCategorization(), StatusText.StatusCategorization.Status_Offline)
        compare(DeviceInfo.getCurrentPrinterStatusCode(), 0xF1)
        DeviceInfo.setPrinterInfo({ name: "A", status: 0 })
        compare(DeviceInfo.printerListJson.length, 0, "before the first list nothing changes")
        DeviceInfo.printerListJson = [
            { name: "A", makeAndModel: "Zelmar MZ1004DN", deviceUri: "socket://127.0.0.2:9100", status: 0xBA, jsonProperty: { type: "MFP", hasDuplex: true } },
            { name: "B", makeAndModel: "Zelmar PZ3004DW", deviceUri: "usb://Zelmar/PZ3004DW?serial=1", status: 0 }]
        DeviceInfo.currentPrinterName = "A"
        compare(DeviceInfo.getCurrentPrinterMakeAndModel(), "Zelmar MZ1004DN")
        compare(DeviceInfo.getCurrentPrinterConnectionType(), 2)
        compare(DeviceInfo.getCurrentPrinterStatusCode(), 0xBA)
        compare(DeviceInfo.getCurrentPrinterProperty().hasDuplex, true)
        compare(DeviceInfo.getCurrntNetPrinterLists().length, 1)
        compare(DeviceInfo.getPrinterProperty("B", "Zelmar PZ3004DW").type, "SFP", "from the model when the entry has none")
        DeviceInfo.setPrinterInfo({ name: "A", status: 0, toner: 30, unknownKey: 1 })
        compare(DeviceInfo.printerListJson[0].toner, 30)
        compare(DeviceInfo.printerListJson[0].unknownKey, undefined, "only the listed keys are copied")
        compare(DeviceInfo.currentPrinterStatusCategorization, StatusText.StatusCategorization.Status_Ready)
        tryVerify(function () { return AppSettings.currentPrinterName === "A" })
    }

    function test_scanErrorOnAFullR72Memory() {
        DeviceInfo.printerListJson = [{ name: "A", makeAndModel: "Zelmar MZ1004DN", deviceUri: "socket://127.0.0.2:9100", status: 0x7F }]
        DeviceInfo.currentPrinterName = "A"
        compare(StatusText.getScannerErrorString(103, "Zelmar MZ1004DN"), "The device memory is occupied by print jobs and cannot be scanned.")
        compare(StatusText.getScannerErrorString(103, "Zelmar Image PZ8804"), "A malfunction occurred. The operation cannot be completed.")
    }
}
