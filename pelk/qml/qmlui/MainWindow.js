.pragma library
// The main window's rules.

// Whether a newly attached USB printer may open the auto-add window.
function usbDetectAllowed(pageIndex, queueCount) { return pageIndex === 0 || (pageIndex === 1 && queueCount === 0) }

// Tray notification: category 4 warning, 5 error; once per printer per status while hidden.
function shouldNotify(category, windowVisible, lastStatus, status) {
    if (category !== 4 && category !== 5) return false
    if (windowVisible) return false
    return lastStatus === undefined || lastStatus !== status
}

// The SNMP keys of the network queues, and whether every network queue has one.
function snmpKeys(list, keyOf) {
    var keys = [], complete = true
    for (var i = 0; i < list.length; ++i) {
        var uri = String(list[i].deviceUri || "")
        if (uri.indexOf("usb:") >= 0) continue
        var k = keyOf(uri, String(list[i].connectTo || ""))
        if (k === "") complete = false
        else if (keys.indexOf(k) < 0) keys.push(k)
    }
    return { keys: keys, complete: complete }
}

// The first item under `item` (children, depth first) of this objectName, or null.
function childNamed(item, name) {
    var kids = item ? item.children : []
    for (var i = 0; i < kids.length; ++i) {
        if (kids[i].objectName === name) return kids[i]
        var found = childNamed(kids[i], name)
        if (found) return found
    }
    return null
}
