.pragma library
// The SNMP page's rules.
var userRe = /^[a-zA-Z0-9_.@-]{1,32}$/
var passRe = /^[a-zA-Z0-9_.@-]{8,32}$/

// version 0 v1/2, 1 v3; security 0 None, 1 Encrypted
function confirmEnabled(hasKey, version, community, security, user, auth, priv) {
    if (!hasKey) return false
    if (version === 0 && community !== "") return true
    if (security === 0 && user !== "") return true
    return security === 1 && user !== "" && auth.length >= 8 && priv.length >= 8
}
function securityLevel(security, user, auth, priv) {
    return security === 1 && user !== "" && auth !== "" && priv !== "" ? 3 : 0
}
