.pragma library
// The scan page's rules, as plain functions the page calls and a Qt Quick
// Test checks with tables. The page itself only shows and sends.

// The two colour inkjet models, by model name.
function isInkjetModel(modelName) {
    var m = String(modelName || "");
    return m.indexOf("Zelmar KC61") >= 0 || m.indexOf("Zelmar KC62") >= 0;
}

// Entries of the "Scan Source" list: {value, text}.
function sourceEntries(isDADF) {
    var list = [{ value: "Flatbed", text: "Flatbed" }, { value: "ADF", text: "Auto Document Feeder" }];
    if (isDADF)
        list.push({ value: "DADF", text: "Duplex ADF" });
    return list;
}

// Entries of the "Resolution" list for a model and source ("Flatbed", "ADF", "DADF").
function resolutionEntries(modelName, isR72, source) {
    var plain = function (values) {
        return values.map(function (v) { return { value: v, text: v }; });
    };
    if (isInkjetModel(modelName))
        return plain(["300", "600", "1200"]);
    var flatbed = source === "Flatbed";
    if (isR72) {
        var r72 = [{ value: "100", text: "100\u00d7100" }, { value: "200", text: "200\u00d7200" },
                   { value: "300", text: "300\u00d7300" }, { value: "600", text: "600\u00d7600" },
                   { value: "1200", text: "1200\u00d7600" }, { value: "2400", text: "1200\u00d71200" }];
        return flatbed ? r72 : r72.slice(0, 4);
    }
    return flatbed ? plain(["100", "200", "300", "600", "1200"]) : plain(["100", "200", "300", "600"]);
}

// The default entry of the resolution list.
function defaultResolutionIndex(modelName) {
    return isInkjetModel(modelName) ? 0 : 2;
}

function pageSizeEntries(modelName, source) {
    var sizes = ["Full Size", "A4", "Letter", "B5", "A5"];
    if (source === "Flatbed" && !isInkjetModel(modelName))
        sizes = sizes.concat(["A6", "Post Card"]);
    return sizes.map(function (v) { return { value: v, text: v }; });
}

function colourEntries(modelName) {
    if (isInkjetModel(modelName))
        return [{ value: "Color", text: "Color" }, { value: "BlackWhite", text: "BlackWhite" }];
    return [{ value: "Grayscale", text: "Grayscale" }, { value: "Color", text: "Color" },
            { value: "BlackWhite", text: "BlackWhite" }];
}

function indexOfValue(entries, value) {
    for (var i = 0; i < entries.length; ++i)
        if (entries[i].value === value)
            return i;
    return -1;
}

// A file URL's local path: the scheme taken off, percent-escapes decoded once.
function urlToPath(url, windows) {
    var s = String(url || "");
    var prefix = windows ? "file:///" : "file://";
    if (s.indexOf(prefix) === 0)
        s = s.substring(prefix.length);
    try {
        return decodeURIComponent(s);
    } catch (e) {
        return s;  // a lone '%' is part of the name
    }
}

// The scan request's JSON object from the page's values.
function scanRequest(values, resume) {
    return {
        source: values.isADF ? values.source : "Flatbed",
        resolution: values.resolution,
        scan_size: values.pageSize,
        contrast: 50,
        brightness: 50,
        color_mode: values.colour,
        OrgDuplexDoc: values.duplex,
        saveToFolder: values.folder,
        resumeJob: !!resume
    };
}

// What the page does with a page end ("page") or job end ("job"):
// "add" the page, "ignore", "error" box, "saving" box (flatbed pages still
// being written), or "none".
function scanEndReaction(kind, message, flatbed, inkjet) {
    var code = message.errorCode;
    var hasFile = !!message.scanFileName;
    if (code === 0 && hasFile)
        return "add";
    if (code === 107)
        return "ignore";
    if (code !== 0)
        return "error";
    if (kind === "page" && flatbed && !inkjet)
        return "saving";
    return "none";
}

// The result-page entry for a finished page.
function resultEntry(message) {
    return { name: message.scanFileName, imageFile: message.scanFileUrl, imagePath: message.scanFilePath,
             checked: false, resolution: message.resolution };
}

// Title kind of the error box for a code.
function errorTitleKind(code) {
    return code === 101 ? "tip" : "error";
}

// Progress after a cancel no longer moves the bar: the value to show, or -1.
function progressToShow(progress, cancelled) {
    return cancelled ? -1 : progress;
}

// The USB-reset recovery, one status report at a time. state: {active, count}.
// Returns "resume" (scan again with resume set), "giveUp" or "wait".
function usbResetStep(state, status) {
    if (!state.active)
        return "wait";
    if (status === 0xE2) {
        state.active = false;
        state.count = 0;
        return "resume";
    }
    state.count += 1;
    if (state.count >= 10) {
        state.active = false;
        state.count = 0;
        return "giveUp";
    }
    return "wait";
}
