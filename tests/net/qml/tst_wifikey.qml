import QtQuick 2.15
import QtTest 1.15
import "../../../pelk/qml/qmlcommon/WifiKey.js" as WifiKey

TestCase {
    name: "WifiKeyRule"

    function repeat(c, n) { var s = ""; for (var i = 0; i < n; ++i) s += c; return s }

    function test_wholeKeys_data() {
        return [
            { tag: "no security, empty", type: 0, key: "", ok: true },
            { tag: "no security, a key", type: 0, key: "abcdefgh", ok: false },
            { tag: "WEP-64 text", type: 1, key: "ab#de", ok: true },
            { tag: "WEP-128 text", type: 1, key: repeat("x", 13), ok: true },
            { tag: "WEP-64 hex", type: 1, key: "0123456789", ok: true },
            { tag: "WEP-128 hex", type: 1, key: repeat("aF", 13), ok: true },
            { tag: "WEP 6 chars", type: 1, key: "abcdef", ok: false },
            { tag: "WEP 10 not hex", type: 1, key: "abcdefghij", ok: false },
            { tag: "WEP empty", type: 1, key: "", ok: false },
            { tag: "WPA 7", type: 4, key: "1234567", ok: false },
            { tag: "WPA 8", type: 4, key: "12345678", ok: true },
            { tag: "WPA 63", type: 3, key: repeat("z", 63), ok: true },
            { tag: "WPA 64 hex", type: 3, key: repeat("0a", 32), ok: true },
            { tag: "WPA 64 not hex", type: 3, key: repeat("z", 64), ok: false },
            { tag: "WPA 65", type: 3, key: repeat("a", 65), ok: false },
            { tag: "WPA non-ASCII", type: 3, key: "passwört1", ok: false },
            { tag: "WPA with space", type: 3, key: "pass word", ok: true },
        ]
    }
    function test_wholeKeys(d) {
        compare(WifiKey.isValidKey(d.type, d.key), d.ok)
    }

    function test_typing_data() {
        return [
            { tag: "WPA 63 letters then one more", type: 3, key: repeat("z", 64), ok: false },
            { tag: "WPA 64 hex so far", type: 3, key: repeat("a", 64), ok: true },
            { tag: "WPA control char", type: 3, key: "ab\tc", ok: false },
            { tag: "WEP 14 letters", type: 1, key: repeat("g", 14), ok: false },
            { tag: "WEP 14 hex", type: 1, key: repeat("a", 14), ok: true },
            { tag: "WEP 27", type: 1, key: repeat("a", 27), ok: false },
        ]
    }
    function test_typing(d) {
        compare(WifiKey.mayBecomeValid(d.type, d.key), d.ok)
    }

    function test_hint() {
        compare(WifiKey.hintFor(1), "Open Wi-Fi")
        compare(WifiKey.hintFor(4), "Password cannot be less than 8 characters")
    }
}
