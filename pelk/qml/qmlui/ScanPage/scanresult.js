.pragma library
// The result page's and the crop overlay's rules, as plain functions over
// plain values, for the pages to call and a Qt Quick Test to check.

// entries: [{checked}]. "all", "some" or "none".
function checkState(entries) {
    var n = 0;
    for (var i = 0; i < entries.length; ++i)
        if (entries[i].checked)
            ++n;
    if (n === 0)
        return "none";
    return n === entries.length ? "all" : "some";
}

function checkedCount(entries) {
    var n = 0;
    for (var i = 0; i < entries.length; ++i)
        if (entries[i].checked)
            ++n;
    return n;
}

// The select-all button's label: the page count when some but not all are checked.
function selectLabel(entries) {
    return checkState(entries) === "some" ? { text: "Selected %1 Pages", count: checkedCount(entries) }
                                          : { text: "Selected All", count: 0 };
}

// Pressing select-all: unchecks everything when anything is checked, else checks everything.
function selectAllTarget(entries) {
    return checkState(entries) === "none";
}

// Indices of the checked entries, in list order.
function checkedIndices(entries) {
    var out = [];
    for (var i = 0; i < entries.length; ++i)
        if (entries[i].checked)
            out.push(i);
    return out;
}

// A pending deletion keeps the paths, so entries that moved or went meanwhile
// are still found (or not) by what they are. Returns the indices to remove,
// highest first, of the entries whose path is among `paths`.
function indicesOfPaths(entries, paths) {
    var out = [];
    for (var i = entries.length - 1; i >= 0; --i)
        if (paths.indexOf(entries[i].imagePath) >= 0)
            out.push(i);
    return out;
}

// After deleting: an entry whose file could not be deleted stays listed.
// results: {path: true when deleted}. Returns {remove: [indices high first], failed: n}.
function afterDeletion(entries, paths, results) {
    var remove = [];
    var failed = 0;
    var idx = indicesOfPaths(entries, paths);
    for (var i = 0; i < idx.length; ++i) {
        if (results[entries[idx[i]].imagePath])
            remove.push(idx[i]);
        else
            ++failed;
    }
    return { remove: remove, failed: failed };
}

// The edit window's displayed size of an image in a square box.
function fitSize(imageWidth, imageHeight, box) {
    if (imageWidth <= 0 || imageHeight <= 0)
        return { width: 0, height: 0 };
    var ratio = imageHeight / imageWidth;
    var w, h;
    if (ratio > 1) {
        h = box;
        w = box / ratio;
    } else {
        w = box;
        h = box * ratio;
    }
    if (imageWidth < w && imageHeight < h)
        return { width: imageWidth, height: imageHeight };
    return { width: w, height: h };
}

function clamp(v, lo, hi) {
    return Math.max(lo, Math.min(hi, v));
}

// A point clamped into the overlay.
function clampPoint(x, y, width, height) {
    return { x: clamp(x, 0, width), y: clamp(y, 0, height) };
}

// The selection from two corners, with positive width and height.
function normalised(x1, y1, x2, y2) {
    return { x: Math.min(x1, x2), y: Math.min(y1, y2), width: Math.abs(x2 - x1), height: Math.abs(y2 - y1) };
}

// A press inside the selection more than `margin` pixels from its border moves it.
function isMoveGrip(sel, px, py, margin) {
    return px > sel.x + margin && px < sel.x + sel.width - margin && py > sel.y + margin &&
           py < sel.y + sel.height - margin;
}

// The selection moved by (dx, dy), kept inside the overlay.
function moved(sel, dx, dy, width, height) {
    return { x: clamp(sel.x + dx, 0, Math.max(0, width - sel.width)),
             y: clamp(sel.y + dy, 0, Math.max(0, height - sel.height)), width: sel.width, height: sel.height };
}

// A cut in displayed pixels to image pixels.
function toImage(sel, imageWidth, shownWidth) {
    var f = shownWidth > 0 ? imageWidth / shownWidth : 0;
    return { x: Math.round(sel.x * f), y: Math.round(sel.y * f), width: Math.round(sel.width * f),
             height: Math.round(sel.height * f) };
}
