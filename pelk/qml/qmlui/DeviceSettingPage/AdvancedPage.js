.pragma library
// The user-configuration write: the shown values over the last successful read of
// this printer, so what the page does not show goes back as the device gave it.

var ranges = { leadingEdge: [-2, 2], sideToSide: [-6, 6], imageDensity: [-3, 3] }

function clamp(v, r) { var n = Number(v) || 0; return Math.max(r[0], Math.min(r[1], Math.round(n))) }

// The spin boxes' values from a reply.
function shownFromReply(reply) {
    return { leadingEdge: clamp(reply.leadingEdge, ranges.leadingEdge),
             sideToSide: clamp(reply.sideToSide, ranges.sideToSide),
             imageDensity: clamp(reply.imageDensity, ranges.imageDensity),
             lowHumidity: Number(reply.lowHumidityMode) === 1 }
}

// read: the last successful read (null when none); switchShown: the brand shows the switch.
function setJson(shown, read, switchShown) {
    if (!read) return null
    return { leadingEdge: shown.leadingEdge, sideToSide: shown.sideToSide, imageDensity: shown.imageDensity,
             lowHumidityMode: switchShown ? (shown.lowHumidity ? 1 : 0) : Number(read.lowHumidityMode) || 0,
             plateControlMode: Number(read.plateControlMode) || 0,
             primaryCoolingMode: Number(read.primaryCoolingMode) || 0 }
}

function switchShown(brand) { return String(brand) === "ZELMAR_GROUP" }
