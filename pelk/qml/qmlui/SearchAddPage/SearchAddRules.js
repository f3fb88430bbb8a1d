.pragma library
.import "../../qmlcommon/ModelNames.js" as ModelNames
// The choices of the search-and-add pages, kept apart from the drawing so
// they can be tested alone. Entries are the found-device objects of
// AddDevice's list (name, url, type 1 IPv4 / 2 IPv6, serviceName, ...);
// queues are the device list's {name, path, connectionType, serialNumber}.

function isLinkLocal6(address) {
    return /^fe[89ab][0-9a-f]:/i.test(address)
}

// mDNS gives IPv6 addresses without a zone; a link-local one needs the
// computer's scope id to be usable.
function withScope(address, scopeId) {
    if (isLinkLocal6(address) && address.indexOf("%") < 0 && scopeId)
        return address + "%" + scopeId
    return address
}

function networkQueueAddresses(queues) {
    var out = []
    for (var i = 0; i < queues.length; ++i)
        if (queues[i].connectionType !== 0 && queues[i].path) out.push(queues[i].path)
    return out
}

// What the network search shows: printers not queued yet, IPv4 first. A
// printer queued by its IPv6 address is not offered again by its IPv4 one
// (the two share the service name). Returns { v4: [...], v6: [...],
// onlyIpv6: bool }; onlyIpv6 checks and disables the IPv6 box.
function displayEntries(list, queues, scopeId) {
    var queued = networkQueueAddresses(queues)
    var entries = []
    for (var i = 0; i < list.length; ++i) {
        var e = {}
        for (var k in list[i]) e[k] = list[i][k]
        if (e.type === 2) e.url = withScope(e.url, scopeId)
        entries.push(e)
    }
    var queuedServices = []
    for (i = 0; i < entries.length; ++i)
        if (entries[i].type === 2 && queued.indexOf(entries[i].url) >= 0) queuedServices.push(entries[i].serviceName)
    var v4 = [], v6 = []
    for (i = 0; i < entries.length; ++i) {
        var en = entries[i]
        if (queued.indexOf(en.url) >= 0) continue
        if (en.type === 2) v6.push(en)
        else if (queuedServices.indexOf(en.serviceName) < 0) v4.push(en)
    }
    return { v4: v4, v6: v6, onlyIpv6: v4.length === 0 && v6.length > 0 }
}

// The address a card's "Add" uses: an IPv4 card whose printer was also found
// by IPv6 is added by the IPv6 address.
function addTarget(entry, all) {
    if (entry.type !== 2) {
        for (var i = 0; i < all.length; ++i)
            if (all[i].type === 2 && all[i].serviceName === entry.serviceName && entry.serviceName !== "")
                return { url: all[i].url, type: 2 }
    }
    return { url: entry.url, type: entry.type }
}

function isIpv4(text) {
    var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text)
    if (!m) return false
    for (var i = 1; i <= 4; ++i) if (parseInt(m[i], 10) > 255) return false
    return true
}

function isIpv6(text) {
    var t = text.replace(/^\[/, "").replace(/\]$/, "")
    var zone = t.indexOf("%")
    if (zone >= 0) t = t.substring(0, zone)
    if (!/^[0-9a-fA-F:.]+$/.test(t) || t.indexOf(":") < 0) return false
    var halves = t.split("::")
    if (halves.length > 2) return false
    var groups = 0
    for (var h = 0; h < halves.length; ++h) {
        if (halves[h] === "") continue
        var parts = halves[h].split(":")
        for (var p = 0; p < parts.length; ++p) {
            if (parts[p] === "") return false
            if (p === parts.length - 1 && h === halves.length - 1 && parts[p].indexOf(".") >= 0) {
                if (!isIpv4(parts[p])) return false
                groups += 2
            } else if (!/^[0-9a-fA-F]{1,4}$/.test(parts[p])) {
                return false
            } else {
                groups += 1
            }
        }
    }
    return halves.length === 2 ? groups < 8 : groups === 8
}

// The typed address of the address page: { url, type }, or null when it is
// no address at all.
function typedTarget(text, scopeId) {
    if (isIpv4(text)) return { url: text, type: 1 }
    if (isIpv6(text)) return { url: withScope(text.replace(/^\[/, "").replace(/\]$/, ""), scopeId), type: 2 }
    return null
}

// Whether a network queue has exactly this address ("The network printer
// already exists!").
function alreadyQueued(queues, address) {
    return networkQueueAddresses(queues).indexOf(address) >= 0
}

// ---- USB search and Wi-Fi set-up ----

// USB listings worth a look: one without a serial number cannot be matched
// with a queue later.
function withSerial(list) {
    var out = []
    for (var i = 0; i < list.length; ++i)
        if (String(list[i].serial || "") !== "") out.push(list[i])
    return out
}

// "none", "one" or "multiple": what a USB search found.
function usbChoice(entries) {
    return entries.length === 0 ? "none" : (entries.length > 1 ? "multiple" : "one")
}

// The name of the USB queue of this serial number in the device list, or "".
function usbQueueName(queues, serial) {
    if (!serial) return ""
    for (var i = 0; i < queues.length; ++i)
        if (queues[i].connectionType === 0 && String(queues[i].serialNumber || "") === serial) return queues[i].name
    return ""
}

// The bridge's printer list entry of a USB queue with this serial number, or "".
function usbPrinterNamed(printerList, serial) {
    if (!serial) return ""
    for (var i = 0; i < printerList.length; ++i) {
        var p = printerList[i]
        if (String(p.deviceUri || "").indexOf("usb:") >= 0 && String(p.serialNumber || "") === serial) return p.name
    }
    return ""
}

// Kaso inkjet models set up their Wi-Fi through their own window. resolvedModel
// is the support list's name of the listing's model.
function isKaso(resolvedModel) { return ModelNames.kasoKind(resolvedModel) !== "" }

// What the USB-only page adds itself: listings with a serial number, not an
// inkjet model (those are set up elsewhere) and without a USB queue yet.
// resolve maps a listing's name to the support list's model name.
function onlyUsbEntries(list, queues, resolve) {
    var out = []
    var c = withSerial(list)
    for (var i = 0; i < c.length; ++i)
        if (!isKaso(resolve(c[i].name)) && usbQueueName(queues, c[i].serial) === "") out.push(c[i])
    return out
}

// A tick of a USB wait: the page adds the queue itself once `limit` ticks
// passed without the system doing it. Returns "wait", "add" or "done".
function usbWaitStep(tick, limit, queueExists) {
    if (queueExists) return "done"
    return tick >= limit ? "add" : "wait"
}

// A Wi-Fi connection status read during set-up, after `reads` of at most
// `limit` reads: "address" (connected: read its address), "connectFailed",
// "password", "failed" or "poll" (still connecting).
function wifiStatusOutcome(status, reads, limit) {
    switch (status) {
    case 0: return "address"
    case 1: case 2: case 4: return "connectFailed"
    case 5: return "password"
    case 6: return "failed"
    default: return reads >= limit ? "connectFailed" : "poll"
    }
}

// The address of the printer's new network queue once it joined the Wi-Fi:
// with an IPv6 scope on this computer, its manual IPv6 address when it uses
// one, else its link-local one (with the scope), when that is an IPv6 address;
// otherwise its IPv4 address. v6: { useManualAddress, manualAddress, linkLocalAddress }.
function wifiQueueTarget(v4, v6, scopeId) {
    if (scopeId && v6) {
        var a = v6.useManualAddress && String(v6.manualAddress || "") !== "" ? String(v6.manualAddress) : String(v6.linkLocalAddress || "")
        if (isIpv6(a)) return { url: withScope(a, scopeId), type: 2 }
    }
    return { url: v4, type: 1 }
}
