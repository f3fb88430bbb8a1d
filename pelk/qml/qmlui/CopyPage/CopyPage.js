.pragma library
// The copy page's lists, the scale table and the request, as the data model gives them.
// Entries carry the value the device takes, never their row in a shortened list.

var docSizeAll = [{ key: "A4", value: 0 }, { key: "A5", value: 1 }, { key: "B5", value: 2 },
                  { key: "Letter", value: 3 }, { key: "Executive", value: 4 }]
var outSizeAll = [{ key: "Letter", value: 0 }, { key: "A4", value: 1 }, { key: "A5", value: 2 }, { key: "A6", value: 3 },
                  { key: "B5", value: 4 }, { key: "B6", value: 5 }, { key: "Executive", value: 6 }, { key: "16K", value: 7 }]
var paperTypeAll = [{ key: "Plain", value: 0 }, { key: "Recycled", value: 1 }, { key: "Thick", value: 2 }]

// Per cent, rows by output size value, columns by document size value.
var scaleTable = [
    [94, 134, 109, 100, 105],   // Letter
    [100, 143, 116, 97, 112],   // A4
    [69, 100, 80, 67, 78],      // A5
    [48, 69, 56, 47, 54],       // A6
    [86, 123, 100, 84, 96],     // B5
    [59, 86, 69, 58, 67],       // B6
    [87, 126, 101, 85, 100],    // Executive
    [87, 125, 101, 85, 97]      // 16K
]

function scaleFor(outValue, docValue) {
    var r = scaleTable[outValue]
    return r === undefined || r[docValue] === undefined ? 100 : r[docValue]
}

// nUp: 0 for 1-in-1; outDuplex: 0 "Off".
function docSizes(nUp) { return nUp === 0 ? docSizeAll : docSizeAll.filter(function (e) { return e.value === 0 || e.value === 3 }) }
function outSizes(nUp, outDuplex) { return nUp === 0 && outDuplex === 0 ? outSizeAll : outSizeAll.slice(0, 2) }
function paperTypes(outDuplex) { return outDuplex === 0 ? paperTypeAll : paperTypeAll.slice(0, 2) }

// The row of a value in a list, or of the default value when the value left the list.
function rowOf(list, value, defaultValue) {
    for (var i = 0; i < list.length; ++i) if (list[i].value === value) return i
    for (var j = 0; j < list.length; ++j) if (list[j].value === defaultValue) return j
    return 0
}

function scaleEnabled(nUp, doubleSided) { return nUp === 0 && !doubleSided }

// s: { density, copies, docType, docSize, outSize, nUp, dpi, paperType, scale, outDuplex, docFlip }
function copyJson(s) {
    return { density: s.density, copyNum: s.copies, scanMode: s.docType, orgSize: s.docSize, paperSize: s.outSize,
             nUp: s.nUp, dpi: s.dpi, mediaType: s.paperType, scale: s.nUp !== 0 ? 100 : s.scale,
             duplexCopy: s.outDuplex, originDuplexCopy: s.docFlip }
}

// ID-card copy: layout mode and paper size follow each other (A4 paper size 1, A5 2).
function idPaperForLayout(mode) { return mode === 3 ? 2 : 1 }
function idLayoutForPaper(paperSize) { return paperSize === 2 ? 3 : 0 }
function idCardJson(s) {
    return { density: s.density, copyNum: s.copies, scanMode: 1, paperSize: idPaperForLayout(s.mode),
             mediaType: s.paperType, IDCardMode: s.mode }
}
