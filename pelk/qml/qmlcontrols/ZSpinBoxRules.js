.pragma library
// The spin box's typing rules, apart from the view.

function clamp(v, from, to) { return Math.max(from, Math.min(to, v)) }

// Text typed so far -> { value, rewrite }: rewrite is the text to put back, or null.
function onTyped(text, from, to) {
    if (text === "") return { value: null, rewrite: null }
    var n = parseInt(text, 10)
    if (isNaN(n)) return { value: null, rewrite: null }
    var v = clamp(n, from, to)
    if (n > to || text === "000") return { value: v, rewrite: String(v) }
    return { value: v, rewrite: null }
}

// Leaving the field (or Return): a number is clamped, no number gives from.
function onFinished(text, from, to) {
    var n = parseInt(text, 10)
    var v = isNaN(n) ? from : clamp(n, from, to)
    return { value: v, rewrite: String(v) }
}
