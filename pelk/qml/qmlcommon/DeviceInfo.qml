pragma Singleton
import QtQuick 2.15
import com.VeKitBridge 1.0
import "."
import "DeviceTables.js" as Tables

// The printer list as the bridge sent it, the current printer, and the per-model
// picture and link tables of the pages.
QtObject {
    id: di
    property string currentPrinterName: ""
    property string currentPrinterModelName: ""
    property int currentPrinterStatusCategorization: StatusText.StatusCategorization.Status_Offline
    property var printerListJson: []

    Component.onCompleted: StatusText.currentPrinterStatusCode = getCurrentPrinterStatusCode
    onCurrentPrinterNameChanged: AppSettings.currentPrinterName = currentPrinterName

    function propertyFromProductName(productName) {
        try { return JSON.parse(VeKitBridge.printerJsonProperty(String(productName))) } catch (e) { return {} }
    }
    function entryNamed(name) {
        var list = printerListJson || []
        for (var i = 0; i < list.length; ++i) if (list[i].name === name) return list[i]
        return null
    }
    function currentEntry() { return entryNamed(currentPrinterName) }

    function setPrinterInfo(info) {
        if (!info || !printerListJson || printerListJson.length === 0) return
        var e = entryNamed(info.name)
        if (!e) return
        var keys = ["status", "jobType", "toner", "drum", "connectTo", "isConnected", "isDefault", "jsonProperty"]
        for (var i = 0; i < keys.length; ++i) if (info[keys[i]] !== undefined) e[keys[i]] = info[keys[i]]
        if (info.name === currentPrinterName)
            currentPrinterStatusCategorization = StatusText.getStatusCategorization(info.status)
    }
    function getPrinterProperty(printerName, modelName) {
        var e = entryNamed(printerName)
        if (e && e.jsonProperty) return e.jsonProperty
        var p = propertyFromProductName(modelName)
        return p.jsonProperty || {}
    }
    function getCurrentPrinterProperty() { return getPrinterProperty(currentPrinterName, currentPrinterModelName) }
    function getCurrentPrinterMakeAndModel() { var e = currentEntry(); return e ? e.makeAndModel : 0 }
    function isUsbUri(uri) { return String(uri || "").indexOf("usb:") >= 0 }
    function getCurrentPrinterConnectionType() { var e = currentEntry(); return e && !isUsbUri(e.deviceUri) ? 2 : 0 }
    function getCurrentPrinterStatusCategorization() {
        var e = currentEntry()
        return e ? StatusText.getStatusCategorization(e.status) : StatusText.StatusCategorization.Status_Offline
    }
    function getCurrentPrinterStatusCode() { var e = currentEntry(); return e ? e.status : StatusText.StatusCode.Offline }
    function getCurrntNetPrinterLists() {
        return (printerListJson || []).filter(function (p) { return !isUsbUri(p.deviceUri) })
    }
    function getPrinterIconFromName(makeAndModel) {
        return Tables.printerIcon(VeKitBridge.getDeviceNameFromSupportList(String(makeAndModel)))
    }
    function getOpenCoverIcon(modelName, isIDCopy, scanSource) {
        return Tables.openCoverIcon(String(modelName), isIDCopy === true, scanSource === undefined ? 0 : scanSource)
    }
    function getIDCopyGuideImages(modelName) { return Tables.idCopyGuide(String(modelName)) }
    function getNIn1GuideImages(modelName) { return Tables.nIn1Guide(String(modelName)) }
    function getDuplexCopyGuideImages(modelName) { return Tables.duplexGuide(String(modelName)) }
    function extractIpFromUri(deviceUri) { return Tables.extractIpFromUri(deviceUri) }
    function getBuyTonerUrl(modelName) { return Tables.buyTonerUrl(String(modelName)) }
}
