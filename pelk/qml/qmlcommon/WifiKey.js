.pragma library
// The one rule for Wi-Fi keys, shared by every Wi-Fi window.
// Security types as the device reports them: 0 none (no key), 1 WEP (shown as
// "Open Wi-Fi"), 9 and 10 enterprise (their own window), others WPA personal.

var printable = /^[\x20-\x7E]*$/;
var hex = /^[0-9a-fA-F]*$/;

function isWep(encryptType) {
    return encryptType === 1;
}

// Whether `key` is a whole key for a network of this type.
function isValidKey(encryptType, key) {
    key = key === undefined || key === null ? "" : String(key);
    if (encryptType === 0)
        return key.length === 0;
    if (isWep(encryptType)) {
        // WEP-64 and WEP-128: 5 or 13 characters, or 10 or 26 hex digits.
        if (printable.test(key) && (key.length === 5 || key.length === 13))
            return true;
        return hex.test(key) && (key.length === 10 || key.length === 26);
    }
    // WPA: 8 to 63 characters, or 64 hex digits.
    if (printable.test(key) && key.length >= 8 && key.length <= 63)
        return true;
    return hex.test(key) && key.length === 64;
}

// Whether typing can still lead from `partial` to a whole key: refuse the rest.
function mayBecomeValid(encryptType, partial) {
    partial = partial === undefined || partial === null ? "" : String(partial);
    if (!printable.test(partial))
        return false;
    var max = isWep(encryptType) ? 26 : 64;
    if (partial.length > max)
        return false;
    // Past the longest plain key only hex digits can go on.
    var longestPlain = isWep(encryptType) ? 13 : 63;
    return partial.length <= longestPlain || hex.test(partial);
}

// The hint under the password field.
function hintFor(encryptType) {
    return encryptType === 1 ? "Open Wi-Fi" : "Password cannot be less than 8 characters";
}
