import QtQuick 2.15
import QtTest 1.15
import "../../../pelk/qml/qmlui/ScanPage/scanresult.js" as R

TestCase {
    name: "ScanResultRules"

    function entries(checks) {
        return checks.map(function (c, i) { return { checked: c, imagePath: "/s/p" + i + ".jpg" }; });
    }

    function test_select_all_data() {
        return [
            { tag: "none", checks: [false, false, false], state: "none", text: "Selected All", target: true },
            { tag: "two of three", checks: [true, false, true], state: "some", text: "Selected %1 Pages", count: 2, target: false },
            { tag: "all", checks: [true, true, true], state: "all", text: "Selected All", target: false },
        ];
    }
    function test_select_all(d) {
        var e = entries(d.checks);
        compare(R.checkState(e), d.state);
        compare(R.selectLabel(e).text, d.text);
        if (d.count !== undefined)
            compare(R.selectLabel(e).count, d.count);
        compare(R.selectAllTarget(e), d.target);
    }

    function test_batch_delete_by_path() {
        var e = entries([true, false, true, false]);
        var paths = R.checkedIndices(e).map(function (i) { return e[i].imagePath; });
        compare(paths, ["/s/p0.jpg", "/s/p2.jpg"]);
        // The list changed meanwhile: entry 0 went, a new one came first.
        var now = [{ imagePath: "/s/new.jpg" }, e[1], e[2], e[3]];
        compare(R.indicesOfPaths(now, paths), [2]);
        var results = {};
        results["/s/p2.jpg"] = true;
        var after = R.afterDeletion(entries([true, false, true, false]), paths, results);
        compare(after.remove, [2]);
        compare(after.failed, 1, "a file that could not be deleted stays listed");
    }

    function test_fit_size_data() {
        return [
            { tag: "tall", w: 1000, h: 2000, fw: 184, fh: 368 },
            { tag: "wide", w: 2000, h: 1000, fw: 368, fh: 184 },
            { tag: "small", w: 100, h: 50, fw: 100, fh: 50 },
        ];
    }
    function test_fit_size(d) {
        var s = R.fitSize(d.w, d.h, 368);
        compare(s.width, d.fw);
        compare(s.height, d.fh);
    }

    function test_crop_rules() {
        compare(R.clampPoint(-5, 400, 300, 200), { x: 0, y: 200 });
        compare(R.normalised(50, 60, 10, 20), { x: 10, y: 20, width: 40, height: 40 });
        var sel = { x: 10, y: 10, width: 100, height: 80 };
        verify(R.isMoveGrip(sel, 60, 50, 24));
        verify(!R.isMoveGrip(sel, 20, 50, 24), "within 24 px of the border resizes, not moves");
        compare(R.moved(sel, 500, -30, 300, 200), { x: 200, y: 0, width: 100, height: 80 });
        compare(R.toImage({ x: 10, y: 20, width: 30, height: 40 }, 2480, 248), { x: 100, y: 200, width: 300, height: 400 });
    }
}
