.pragma library
.import "../../../qmlcommon/WifiKey.js" as WifiKey
// Rules of the inkjet model pages: Wi-Fi security and keys, IPv4 addresses, calibration items,
// and the copy requests.

// Security combo rows and the device's encryption values.
var securityValues = [0, 1, 2, 4, 5]
function securityIndexFor(encrypt) { var e = Number(encrypt); return e > 2 ? e - 1 : e }
function securityValueAt(index) { return securityValues[index] === undefined ? 0 : securityValues[index] }

// The key a security value takes: WEP 5 or 13 printable characters or 10 or 26 hex digits;
// WPA kinds 8 to 63 printable characters or 64 hex digits; none takes no key.
function keyAccepted(security, key) {
    // "None" confirms without a password (the key is not sent); the rest is the one key rule.
    if (security === 0) return true
    return WifiKey.isValidKey(security, String(key))
}
// Confirm: a named network, a key it accepts; the current network is already joined.
function wifiConfirmEnabled(name, security, key, isCurrent) {
    if (String(name) === "" || isCurrent) return false
    return keyAccepted(security, key)
}
function wifiJson(ssid, encrypt, level, pwd) { return { ssid: String(ssid), encrypt: encrypt, level: level, pwd: encrypt === 0 ? "" : String(pwd) } }

// Dotted IPv4, each part 0-255 without leading zeros.
function isIPv4(s) { return /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/.test(String(s)) }
// f: { ip, mask, gateway, dns1, dns2, wins1, wins2 } as typed.
function ipConfirmEnabled(dhcp, f) {
    if (dhcp) return true
    if (!isIPv4(f.ip) || !isIPv4(f.mask) || !isIPv4(f.gateway)) return false
    var opt = [f.dns1, f.dns2, f.wins1, f.wins2]
    for (var i = 0; i < opt.length; ++i) if (String(opt[i]) !== "" && !isIPv4(opt[i])) return false
    return true
}
// The reply's names in, the setter's names out.
function ipFieldsFromReply(r) {
    return { dhcp: Number(r.IPSource) === 0, ip: String(r.IPAddress || ""), mask: String(r.SubnetMask || ""), gateway: String(r.Gateway || ""),
             dns1: String(r.PDNS || ""), dns2: String(r.SDNS || ""), wins1: String(r.PWINS || ""), wins2: String(r.SWINS || "") }
}
function ipJson(dhcp, f) {
    var v = function (x) { return dhcp ? "" : String(x) }
    return { IPSource: dhcp ? 0 : 1, IPAddress: v(f.ip), subnet: v(f.mask), gateway: v(f.gateway), primaryDNS: v(f.dns1),
             secondaryDNS: v(f.dns2), primaryWINS: v(f.wins1), secondaryWINS: v(f.wins2) }
}

// Calibration: types 0 automatic, 1 general, 2 deep.
function itemCount(type) { return type === 2 ? 17 : type === 1 ? 8 : 0 }
function valueCount(itemNo) { return itemNo === 1 || itemNo >= 15 ? 25 : 13 }
function valuesOf(count) { var h = Math.floor(count / 2), v = []; for (var i = -h; i <= h; ++i) v.push(i); return v }
function indexOfValue(value, count) { return value + Math.floor(count / 2) }
// The item numbers a page of the list shows.
function pageItems(type, pageNo) {
    var first = pageNo === 1 ? 9 : 1, last = type === 2 ? (pageNo === 1 ? 17 : 8) : 8, r = []
    for (var i = first; i <= last; ++i) r.push(i)
    return r
}
function aligArray(type, values) {
    var a = []
    for (var i = 1; i <= itemCount(type); ++i) a.push({ index: i, value: values[i] === undefined ? 0 : values[i] })
    return a
}
// The list is at its end when its last row shows (a list that fits always is).
function atEnd(contentY, height, contentHeight) { return contentHeight <= height + 1 || contentY + height >= contentHeight - 4 }
// Calibration types per model kind: single-function general and deep, the others automatic.
function calibrationTypes(kind) { return kind === "KS61" ? [1, 2] : [0] }

function failureHint(printerName) { return String(printerName).indexOf("Network") >= 0 ? "network" : "usb" }

function kasoCopyJson(copies, color, size, quality) { return { copies: copies, color: color, copySize: size, copyQuality: quality } }
