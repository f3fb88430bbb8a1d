.pragma library
.import "../qmlcommon/ProductData.js" as ProductData
.import "../qmlcommon/UpdateRules.js" as UpdateRules
// The device list's rules, apart from the view.

// Base name from the nickname table; a network printer keeps its "-Network..." part.
function printerNameTransform(printerName, modelName, connectionType) {
    var name = String(printerName)
    var base = name
    for (var i = 0; i < ProductData.nicknames.length; ++i) {
        if (name.indexOf(ProductData.nicknames[i][0]) >= 0) { base = ProductData.nicknames[i][1]; break }
    }
    if (base === name) return name
    if (connectionType === 0) return base
    var at = name.indexOf("-Network")
    return base + (at >= 0 ? name.substring(at) : "-Network")
}

// Ink text id from the four levels, or null to leave the text as it is.
function tonerInkKey(c, k, m, y) {
    var levels = [c, k, m, y]
    var keys = ["buleEmpty", "blackEmpty", "redEmpty", "yellowEmpty"]
    var zeros = levels.filter(function (v) { return v === 0 }).length
    if (zeros === 4) return "allTonerEmpty"
    if (zeros >= 2) return "tonerEmpty"
    if (zeros === 1) return keys[levels.indexOf(0)]
    if (levels.every(function (v) { return v > 0 })) return "tonerNormal"
    return null
}

// "warning", "error" or "info" of the status banner.
function bannerSeverity(statusType, status) {
    if (statusType === 4) return "warning"
    if (statusType === 5) return "error"
    if ([0x81, 0x86, 0xC6].indexOf(status) >= 0) return "warning"
    if (status === 0x7F) return "error"
    return "info"
}

// Tile state: Setting / the others; calibration false disables all.
function tileEnabled(tile, statusType, calibration, scannerWork) {
    if (!calibration) return false
    if (tile === "Setting") return [6, 3, 2].indexOf(statusType) < 0
    var readyOrSleep = statusType === 0 || statusType === 1
    if (tile === "Scan") return readyOrSleep || scannerWork
    return readyOrSleep
}
// A click opens the page when Setting is not offline, or Scan may scan, or the printer is
// Ready or asleep. It is wider than the look: a Busy printer's dimmed Setting tile opens.
function tileMayOpen(tile, statusType, scannerWork) {
    if (tile === "Setting" && statusType !== 6) return true
    if (tile === "Scan" && scannerWork) return true
    return statusType === 0 || statusType === 1
}

function tilesFor(type) {
    if (type === "MFP" || type === "MFP_Inkjet") return ["Scan", "Copy", "ID Card Copy", "Setting"]
    return ["Setting"]
}

// Deletion type: 0 USB; 2 for an IPv6 key, 1 otherwise.
function deletionType(connectionType, key) {
    if (connectionType === 0) return 0
    return String(key).indexOf(":") >= 0 ? 2 : 1
}

// Toner level texts and colours.
function tonerLevelText(level) { return level === -1 ? "- -" : level + "%" }
function tonerLevelColor(level) {
    if (level < 0) return "#FF333333"
    if (level <= 10) return "#FFF94B4B"
    if (level <= 30) return "#FFFFB200"
    return "#FF14C51B"
}

// Versions compared number by number at the dots: >0 when a is newer (the update rule).
function compareVersions(a, b) { return UpdateRules.versionOrder(a, b) }

// The USB element whose serial the detected serial text contains; an empty serial matches nothing.
function autoAddMatch(elements, detectedSN) {
    if (!detectedSN) return -1
    for (var i = 0; i < elements.length; ++i) {
        var sn = elements[i].serialNumber
        if (elements[i].connectionType === 0 && sn && String(detectedSN).indexOf(sn) >= 0) return i
    }
    return -1
}
