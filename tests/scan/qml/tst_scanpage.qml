import QtQuick 2.15
import QtTest 1.15
import "../../../pelk/qml/qmlui/ScanPage/scanpage.js" as Scan

TestCase {
    name: "ScanPageRules"

    function values(list) {
        return list.map(function (e) { return e.value; });
    }

    function test_resolutions_data() {
        return [
            { tag: "R72 flatbed", model: "Zelmar PZ2934DN", r72: true, source: "Flatbed",
              values: ["100", "200", "300", "600", "1200", "2400"], last: "1200\u00d71200" },
            { tag: "R72 feeder", model: "Zelmar PZ2934DN", r72: true, source: "ADF",
              values: ["100", "200", "300", "600"], last: "600\u00d7600" },
            { tag: "other flatbed", model: "Zelmar M100", r72: false, source: "Flatbed",
              values: ["100", "200", "300", "600", "1200"], last: "1200" },
            { tag: "other two-sided", model: "Zelmar M100", r72: false, source: "DADF",
              values: ["100", "200", "300", "600"], last: "600" },
            { tag: "inkjet", model: "Zelmar KC61W", r72: false, source: "Flatbed",
              values: ["300", "600", "1200"], last: "1200" },
        ];
    }
    function test_resolutions(d) {
        var list = Scan.resolutionEntries(d.model, d.r72, d.source);
        compare(values(list), d.values);
        compare(list[list.length - 1].text, d.last);
        compare(list[Scan.defaultResolutionIndex(d.model)].value, Scan.isInkjetModel(d.model) ? "300" : "300");
    }

    function test_lists_by_model_and_source() {
        compare(values(Scan.sourceEntries(false)), ["Flatbed", "ADF"]);
        compare(values(Scan.sourceEntries(true)), ["Flatbed", "ADF", "DADF"]);
        compare(values(Scan.pageSizeEntries("Zelmar M100", "Flatbed")),
                ["Full Size", "A4", "Letter", "B5", "A5", "A6", "Post Card"]);
        compare(values(Scan.pageSizeEntries("Zelmar M100", "ADF")), ["Full Size", "A4", "Letter", "B5", "A5"]);
        compare(values(Scan.pageSizeEntries("Zelmar KC62", "Flatbed")), ["Full Size", "A4", "Letter", "B5", "A5"]);
        compare(values(Scan.colourEntries("Zelmar KC62")), ["Color", "BlackWhite"]);
        compare(values(Scan.colourEntries("Zelmar M100")), ["Grayscale", "Color", "BlackWhite"]);
        compare(Scan.indexOfValue(Scan.colourEntries("Zelmar M100"), "Color"), 1);
    }

    function test_url_to_path_data() {
        return [
            { tag: "plain", url: "file:///home/u/Scans", windows: false, path: "/home/u/Scans" },
            { tag: "escaped once", url: "file:///home/u/My%20Scans", windows: false, path: "/home/u/My Scans" },
            { tag: "a literal percent stays", url: "file:///home/u/100%2525", windows: false, path: "/home/u/100%25" },
            { tag: "lone percent", url: "file:///home/u/50%", windows: false, path: "/home/u/50%" },
            { tag: "windows", url: "file:///C:/Scans", windows: true, path: "C:/Scans" },
        ];
    }
    function test_url_to_path(d) {
        compare(Scan.urlToPath(d.url, d.windows), d.path);
    }

    function test_request_without_feeder_is_flatbed() {
        var r = Scan.scanRequest({ isADF: false, source: "ADF", resolution: "300", pageSize: "A4", colour: "Color",
                                   duplex: "LongEdge", folder: "/tmp/x" }, false);
        compare(r.source, "Flatbed");
        compare(r.contrast, 50);
        compare(r.resumeJob, false);
        compare(Scan.scanRequest({ isADF: true, source: "DADF" }, true).source, "DADF");
    }

    function test_scan_end_reactions_data() {
        return [
            { tag: "page with file", kind: "page", msg: { errorCode: 0, scanFileName: "ZS1.jpg" }, flat: false, ink: false, r: "add" },
            { tag: "usb reset", kind: "page", msg: { errorCode: 107 }, flat: true, ink: false, r: "ignore" },
            { tag: "cancel", kind: "job", msg: { errorCode: 101 }, flat: true, ink: false, r: "error" },
            { tag: "flatbed page still saving", kind: "page", msg: { errorCode: 0 }, flat: true, ink: false, r: "saving" },
            { tag: "inkjet page without file", kind: "page", msg: { errorCode: 0 }, flat: true, ink: true, r: "none" },
            { tag: "job without file", kind: "job", msg: { errorCode: 0 }, flat: true, ink: false, r: "none" },
        ];
    }
    function test_scan_end_reactions(d) {
        compare(Scan.scanEndReaction(d.kind, d.msg, d.flat, d.ink), d.r);
    }

    function test_titles_and_progress() {
        compare(Scan.errorTitleKind(101), "tip");
        compare(Scan.errorTitleKind(104), "error");
        compare(Scan.progressToShow(40, true), -1);
        compare(Scan.progressToShow(40, false), 40);
    }

    function test_usb_reset_recovery() {
        var s = { active: true, count: 0 };
        compare(Scan.usbResetStep(s, 0), "wait");
        compare(Scan.usbResetStep(s, 0xE2), "resume");
        compare(s.active, false);
        compare(Scan.usbResetStep(s, 0xE2), "wait");
        s = { active: true, count: 0 };
        for (var i = 0; i < 9; ++i)
            compare(Scan.usbResetStep(s, 3), "wait");
        compare(Scan.usbResetStep(s, 3), "giveUp");
        compare(s.count, 0);
    }
}
