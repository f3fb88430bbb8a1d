.pragma library
// Sleep-time presets and the mapping between the device's value and the page's choice.
// Values are minutes, except the device's own default 254.

var deviceDefault = 254

function preset(kaso, isR72) {
    if (kaso) return { value: 5, max: 60, shown: 5, unit: "minutes" }
    if (isR72) return { value: 1, max: 60, shown: 1, unit: "minutes" }
    return { value: deviceDefault, max: 30, shown: 20, unit: "seconds" }
}

// The read value as the combo's choice: { custom, slider } (slider null when "Default").
function selectionFor(value, p) {
    var v = Number(value)
    if (v === deviceDefault || v === p.value) return { custom: false, slider: null }
    return { custom: true, slider: clamp(v, 1, p.max) }
}

function clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, Math.round(v))) }

// The text field: a typed integer is clamped; an empty field on leaving takes the slider's value.
function typedValue(text, sliderValue, max) {
    var s = String(text).trim()
    if (s === "" || !/^-?[0-9]+$/.test(s)) return clamp(sliderValue, 1, max)
    return clamp(parseInt(s, 10), 1, max)
}

function valueToSend(custom, sliderValue, p) { return custom ? clamp(sliderValue, 1, p.max) : p.value }
