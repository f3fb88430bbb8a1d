.pragma library
// Which maintenance rows show and which are enabled, and the wake-and-send timing.
// prop: the printer's capability object (an absent key is false).

function rows(prop, isR72) {
    var p = prop || {}
    return { consumablesShown: !isR72,
             tonerEnabled: p.hasIDChip !== true,
             drumEnabled: p.tonerWithDrum !== true,
             calibrationShown: p.type === "MFP" }
}

// Status categories as StatusText numbers them.
var sleep = 1, busy = 2

function wakeInterval(category, shortMs, longMs) { return category === sleep ? longMs : shortMs }
function maySend(category) { return category !== sleep && category !== busy }
function succeeded(errorCode) { return Number(errorCode) === 0 && errorCode !== undefined && errorCode !== null && errorCode !== "" }
