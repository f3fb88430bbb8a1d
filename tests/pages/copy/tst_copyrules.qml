import QtQuick 2.15
import QtTest 1.15
import "qrc:/qmlui/CopyPage/CopyPage.js" as Rules

// The copy rules as tables: every scale cell, the lists, the requests.
TestCase {
    name: "CopyRules"

    function test_scale_data() {
        var outs = ["Letter", "A4", "A5", "A6", "B5", "B6", "Executive", "16K"]
        var docs = ["A4", "A5", "B5", "Letter", "Executive"]
        var cells = [[94, 134, 109, 100, 105], [100, 143, 116, 97, 112], [69, 100, 80, 67, 78], [48, 69, 56, 47, 54],
                     [86, 123, 100, 84, 96], [59, 86, 69, 58, 67], [87, 126, 101, 85, 100], [87, 125, 101, 85, 97]]
        var rows = []
        for (var o = 0; o < 8; ++o)
            for (var d = 0; d < 5; ++d)
                rows.push({ tag: outs[o] + " from " + docs[d], out: o, doc: d, pc: cells[o][d] })
        return rows
    }
    function test_scale(d) { compare(Rules.scaleFor(d.out, d.doc), d.pc) }
    function test_scaleCellCount() { compare(test_scale_data().length, 40) }

    function values(list) { return list.map(function (e) { return e.value }) }
    function test_lists_data() {
        return [
            { tag: "1-in-1 single-sided", nUp: 0, dup: 0, doc: [0, 1, 2, 3, 4], out: [0, 1, 2, 3, 4, 5, 6, 7], type: [0, 1, 2] },
            { tag: "1-in-1 long edge", nUp: 0, dup: 1, doc: [0, 1, 2, 3, 4], out: [0, 1], type: [0, 1] },
            { tag: "1-in-1 short edge", nUp: 0, dup: 2, doc: [0, 1, 2, 3, 4], out: [0, 1], type: [0, 1] },
            { tag: "2-in-1", nUp: 1, dup: 0, doc: [0, 3], out: [0, 1], type: [0, 1, 2] },
            { tag: "4-in-1", nUp: 2, dup: 0, doc: [0, 3], out: [0, 1], type: [0, 1, 2] },
            { tag: "9-in-1", nUp: 3, dup: 0, doc: [0, 3], out: [0, 1], type: [0, 1, 2] }
        ]
    }
    function test_lists(d) {
        compare(values(Rules.docSizes(d.nUp)), d.doc)
        compare(values(Rules.outSizes(d.nUp, d.dup)), d.out)
        compare(values(Rules.paperTypes(d.dup)), d.type)
    }

    function test_rows() {
        compare(Rules.rowOf(Rules.docSizes(2), 3, 0), 1, "Letter is the second row of a shortened list")
        compare(Rules.rowOf(Rules.paperTypes(1), 2, 0), 0, "Thick under duplex falls to Plain")
        compare(Rules.rowOf(Rules.outSizes(0, 1), 7, 1), 1, "16K under duplex falls to A4")
        compare(Rules.rowOf(Rules.docSizes(1), 1, 0), 0, "A5 under 2-in-1 falls to A4")
    }

    function test_scaleEnabled() {
        compare([Rules.scaleEnabled(0, false), Rules.scaleEnabled(0, true), Rules.scaleEnabled(1, false), Rules.scaleEnabled(3, false)],
                [true, false, false, false])
    }

    function test_copyJson() {
        var s = { density: 5, copies: 7, docType: 1, docSize: 3, outSize: 1, nUp: 2, dpi: 1, paperType: 1, scale: 143, outDuplex: 0, docFlip: 0 }
        compare(Rules.copyJson(s), { density: 5, copyNum: 7, scanMode: 1, orgSize: 3, paperSize: 1, nUp: 2, dpi: 1, mediaType: 1,
                                     scale: 100, duplexCopy: 0, originDuplexCopy: 0 })
        s.nUp = 0
        compare(Rules.copyJson(s).scale, 143, "1-in-1 sends the scale shown")
    }

    function test_idCard_data() {
        return [
            { tag: "Center", mode: 0, paper: 1 }, { tag: "Top", mode: 1, paper: 1 },
            { tag: "Bottom", mode: 2, paper: 1 }, { tag: "Horizontal", mode: 3, paper: 2 }
        ]
    }
    function test_idCard(d) {
        compare(Rules.idPaperForLayout(d.mode), d.paper)
        compare(Rules.idCardJson({ density: 3, copies: 2, mode: d.mode, paperType: 2 }),
                { density: 3, copyNum: 2, scanMode: 1, paperSize: d.paper, mediaType: 2, IDCardMode: d.mode })
    }
    function test_idLayoutForPaper() {
        compare(Rules.idLayoutForPaper(1), 0, "A4 checks Center")
        compare(Rules.idLayoutForPaper(2), 3, "A5 checks Horizontal")
    }
}
