.pragma library
// Rules of the network tabs and the IP settings dialog, kept apart from the
// views so they can be tested with tables.

// IPv4 modes of the dialog: 0 "DHCP", 1 "Manual Address", 2 "Manual DNS", 3 "Manual".
function ipv4Mode(useManualDNS, ipAddressMode) {
    return (useManualDNS ? 2 : 0) + (ipAddressMode === 4 ? 1 : 0);
}

function ipv4Fields(mode) {
    return { useManualDNS: mode === 2 || mode === 3, ipAddressMode: (mode === 1 || mode === 3) ? 4 : 0 };
}

function addressEditable(mode) { return mode === 1 || mode === 3; }
function dnsEditable(mode) { return mode === 2 || mode === 3; }

// What the IPv4 fields accept while typing.
function ipv4TextAccepted(text) {
    return /^[0-9.]{0,15}$/.test(text);
}

// IPv6 modes: 0 "Automatically", 1 "Manual", 2 "Link-local only".
function ipv6Mode(dhcpV6, useManualAddress) {
    if (dhcpV6)
        return 0;
    return useManualAddress ? 1 : 2;
}

function utf8Length(text) {
    var n = 0;
    for (var i = 0; i < text.length; ++i) {
        var c = text.charCodeAt(i);
        if (c < 0x80) n += 1;
        else if (c < 0x800) n += 2;
        else if (c >= 0xD800 && c <= 0xDBFF) { n += 4; ++i; }
        else n += 3;
    }
    return n;
}

// What the IPv6 address fields accept while typing.
function ipv6TextAccepted(text) {
    return /^[A-Za-z0-9.:%\[\]\/]*$/.test(text);
}

// The device's field holds 40 bytes: a longer text is refused, never cut.
function ipv6TextFits(text) {
    return utf8Length(text) <= 40;
}

// A prefix length: a whole number from 1 to 128 without leading zeros.
function prefixAccepted(text) {
    if (!/^[1-9][0-9]{0,2}$/.test(text))
        return false;
    var n = parseInt(text, 10);
    return n >= 1 && n <= 128;
}

// "Confirm" of the dialog. `v` holds the validators (NetConfigs' slots).
function settingsAccepted(v4mode, v4, v6mode, v6, v) {
    if (addressEditable(v4mode) && !v.validateSettingV4(v4.address, v4.mask, v4.gateway))
        return false;
    if (dnsEditable(v4mode) && !v.validateAddrV4(v4.dns))
        return false;
    if (v6mode === 1) {
        if (!ipv6TextFits(v6.address) || !ipv6TextFits(v6.gateway))
            return false;
        if (!v.validateAddrV6(v6.address) || !v.validateAddrV6(v6.gateway) || !prefixAccepted(v6.prefix))
            return false;
    }
    return true;
}

// How many IPv4 re-reads a tab allows.
function retriesFor(ssid) { return ssid === "" ? 1 : 5; }
function retriesAfterSend(ipAddressMode) { return ipAddressMode === 0 ? 5 : 1; }

// The Wi-Fi configuration status a poll read: whether the poll ends, and the
// text to show ("" for none; "reload" when the IP data is read again).
function statusOutcome(status) {
    switch (status) {
    case 0: return { final: true, text: "reload" };
    case 1: case 2: case 4: return { final: true, text: "Connection failed, please try again." };
    case 5: return { final: true, text: "PASSWORD_ERROR" };
    case 6: return { final: true, text: "Operation failed!" };
    default: return { final: false, text: "" };
    }
}

// Whether the device is already a network queue of this computer.
function alreadyListed(connectedList, v4, v6, compareIPv6) {
    var v6addrs = [v6.manualAddress, v6.linkLocalAddress, v6.statelessAddress1, v6.statelessAddress2,
                   v6.statelessAddress3];
    for (var i = 0; i < connectedList.length; ++i) {
        var e = connectedList[i];
        if (e.connectionType === 0)
            continue;
        if (e.path === v4.IPAddress)
            return true;
        for (var j = 0; j < v6addrs.length; ++j)
            if (v6addrs[j] !== "" && compareIPv6(e.path, v6addrs[j]))
                return true;
    }
    return false;
}
