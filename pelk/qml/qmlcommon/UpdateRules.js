.pragma library
// The update pages' rules, apart from the views.

// Number by number at the dots; a missing or unreadable part counts as 0. >0 when a is newer.
function versionOrder(a, b) {
    var x = String(a).split("."), y = String(b).split(".")
    for (var i = 0; i < Math.max(x.length, y.length); ++i) {
        var p = parseInt(x[i] || "0", 10), q = parseInt(y[i] || "0", 10)
        if (isNaN(p)) p = 0
        if (isNaN(q)) q = 0
        if (p !== q) return p > q ? 1 : -1
    }
    return 0
}
function compareVersions(a, b) { return versionOrder(a, b) > 0 }

// Inkjet firmware texts look like "V01.02.03": the major part at characters 4-5, the
// minor at 7-8. Only a greater minor of the same major counts as new.
function inkjetHasNewer(curVersion, newVersion) {
    var c = String(curVersion), n = String(newVersion)
    var num = function (s, at) { var v = parseInt(s.substring(at, at + 2), 10); return isNaN(v) ? 0 : v }
    return num(c, 4) === num(n, 4) && num(n, 7) > num(c, 7)
}
function isInkjetType(type) { return type === "SFP_Inkjet" || type === "MFP_Inkjet" }

// "new", "latest" or "failed" for a check reply; inkjet from the printer's property type.
function checkOutcome(ok, curVersion, getVersion, inkjet) {
    if (!ok) return "failed"
    var v = getVersion === undefined || getVersion === null ? "" : String(getVersion)
    if (v === String(curVersion)) return "latest"
    if (v === "") return "failed"
    if (inkjet) return inkjetHasNewer(curVersion, v) ? "new" : "latest"
    return "new"
}

// Models offering "Inspect" besides the R72 series; the name compared exactly.
var inspectModels = ["Zelmar KC61", "Zelmar KC62", "Zelmar KS61", "Zelmar R5"]
function showsInspect(modelName, r72) { return r72 === true || inspectModels.indexOf(String(modelName)) >= 0 }

// FWUpgrading: the timers an accepted order starts.
function timersAfterOrder(r72) { return { state: r72 === true, finish: true } }
// FWUpgrading: "fail", "reboot" (exactly 90: the device restarts) or "poll" for a state reply; a
// reply without success keeps polling.
function stateStep(ok, otaErrorCode, progress) {
    if (!ok) return "poll"
    if (Number(otaErrorCode) !== 1) return "fail"
    return progress === 90 ? "reboot" : "poll"
}
// FWUpgrading: the firmware information read after the order ends it; the new version or "".
function upgradeResult(ok, fwVersion, curVersion) {
    var v = fwVersion === undefined || fwVersion === null ? "" : String(fwVersion)
    return ok && v !== "" && v !== String(curVersion) ? v : ""
}

// The settings page's route for a version check reply: "fail", "found", "latest", when the
// settings page is current; else "indicator", "found" or "" (nothing).
function checkRoute(ok, pelkVersion, curVersion, settingsCurrent, findNewSet) {
    var v = pelkVersion === undefined || pelkVersion === null ? "" : String(pelkVersion)
    var newer = v !== "" && compareVersions(v, curVersion)
    if (settingsCurrent) {
        if (!ok || v === "") return "fail"
        return newer ? "found" : "latest"
    }
    if (!ok || !newer) return ""
    return findNewSet ? "found" : "indicator"
}
// A download reply: "fail", "cancelled" or "progress" with its value (100 when absent).
function downloadStep(ok, reply) {
    if (!ok) return { step: "fail", progress: 0 }
    if (reply.downCanel === true) return { step: "cancelled", progress: 0 }
    var p = reply.progress === undefined ? 100 : Number(reply.progress)
    return { step: "progress", progress: isNaN(p) ? 0 : p }
}
// The application check starts from the interface only on Windows, for a brand with a service site.
function appCheckAllowed(serviceWebsite, isWindows) { return String(serviceWebsite || "") !== "" && isWindows === true }
