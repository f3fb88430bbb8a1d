.pragma library
.import "ProductData.js" as ProductData
// Per-model pictures and links, and the address in a device URI.

var r72SfpGrey = ["Zelmar PZ3144D", "Zelmar PZ3494DN", "YT PZ3564D", "YT PZ3704DN", "Zelmar Image PZ3634DNW"]
var r72Sfp = ["Zelmar PZ2934DN", "Zelmar PZ2934DN_V1", "Zelmar PZ3004DW", "Zelmar PZ3074DNW", "Zelmar Image PZ3214DN",
              "Zelmar Image PZ3284DW", "YT PZ2934DN", "YT PZ3004DW", "YT PZ3074DNW"]
var r72MfpAdfWhite = ["Zelmar MZ0934DW_V1", "Zelmar MZ1634DNS", "Zelmar MZ2334DW Plus"]
var r72MfpAdfGrey = ["Zelmar MZ4434DNF", "Zelmar MZ3734DNF", "Zelmar GMZ3354ADN", "YT MZ3034ADN", "Zelmar MZ1144ADW"]
var r72MfpWhite = ["Zelmar MZ0934DW", "Zelmar MZ1004DN", "Zelmar MZ1074DNW", "YT MZ0934DW", "YT MZ1004DN", "YT MZ1074DNW",
                   "Zelmar MZ1214DW", "Zelmar Image MZ1284DNW"]
var r72MfpGrey = ["Zelmar MZ3034DN", "Zelmar Image GMZ3074DW", "Zelmar Image GMZ3144DN", "Zelmar Image GMZ3214DNW",
                  "Zelmar GMZ3424DW", "YT GMZ3074DW", "YT GMZ3144DN", "Zelmar Image MZ1354DN"]
var sfp = ["Zelmar Generic Driver", "YT Generic Driver", "Zelmar Image PZ8304", "Zelmar Image PZ8374W", "Zelmar Image PZ8444N",
           "Zelmar PZ8514D", "Zelmar PZ8584DW", "YT PZ8304", "YT PZ8374W", "Zelmar Image PZ8804", "Zelmar Image PZ8874W",
           "Zelmar PZ9084D", "YT PZ8804", "YT PZ8874W", "Zelmar PZ4*70 Series", "YT PZ4*70 Series"]
var mfpAdf = ["Zelmar Image GMZ9364DN", "Zelmar MZ9154DW"]
var own = { "Zelmar R5": "r5", "YT R5": "r5", "Zelmar R6": "r6", "Zelmar KC61": "kc61", "Zelmar KS61": "ks61", "Zelmar KC62": "kc62" }

function has(list, name) { return list.indexOf(name) >= 0 }

// The picture group of a resolved model name.
function groupOf(name) {
    if (own[name] !== undefined) return own[name]
    if (has(r72SfpGrey, name)) return "sfp_r72_grey"
    if (has(r72Sfp, name)) return "sfp"
    if (has(r72MfpAdfWhite, name)) return "r72_mfp_adf_white"
    if (has(r72MfpAdfGrey, name)) return "r72_mfp_adf_grey"
    if (has(r72MfpWhite, name)) return "r72_mfp_white"
    if (has(r72MfpGrey, name)) return "r72_mfp_grey"
    if (has(sfp, name)) return "sfp"
    if (has(mfpAdf, name)) return "mfp_adf"
    return "mfp_flatbed"
}

function printerIcon(name) { return ProductData.printerImage(groupOf(name)) }

function isR72Adf(g) { return g === "r72_mfp_adf_white" || g === "r72_mfp_adf_grey" }
function modelSpecific(name) {
    var g = own[name]
    return g === "r5" || g === "kc61" || g === "kc62" || g === "ks61" ? g : ""
}

function openCoverIcon(name, isIDCopy, scanSource) {
    var g = groupOf(name)
    if (isIDCopy) return ProductData.guideImage("open_cover_idcopy")
    if (isR72Adf(g) && scanSource !== 0) return ProductData.guideImage("open_cover_adf")
    return ProductData.guideImage("open_cover")
}
function idCopyGuide(name) {
    return { image1: ProductData.guideImage("idcopy_front"), image2: ProductData.guideImage("idcopy_back") }
}
function nIn1Guide(name) {
    return { image1: ProductData.guideImage("nin1_1"), image2: ProductData.guideImage("nin1_2"), image3: ProductData.guideImage("nin1_3") }
}
function duplexGuide(name) {
    return { imageB: ProductData.guideImage("duplex_b"), imageA: ProductData.guideImage("duplex_a") }
}

// The R72 models in ten cartridge groups.
var r72Groups = [
    ["Zelmar PZ2934DN", "Zelmar PZ2934DN_V1", "YT PZ2934DN"],
    ["Zelmar PZ3004DW", "YT PZ3004DW"],
    ["Zelmar PZ3074DNW", "YT PZ3074DNW", "Zelmar PZ3144D"],
    ["Zelmar MZ0934DW", "Zelmar MZ0934DW_V1", "YT MZ0934DW"],
    ["Zelmar MZ1004DN", "Zelmar MZ1074DNW", "YT MZ1004DN", "YT MZ1074DNW"],
    ["Zelmar MZ1634DNS", "Zelmar MZ2334DW Plus", "Zelmar MZ1144ADW", "Zelmar MZ1214DW"],
    ["Zelmar MZ3034DN", "Zelmar MZ3734DNF", "Zelmar MZ4434DNF", "YT MZ3034ADN"],
    ["Zelmar Image PZ3214DN", "Zelmar Image PZ3284DW", "Zelmar Image PZ3634DNW", "Zelmar PZ3494DN", "YT PZ3564D", "YT PZ3704DN"],
    ["Zelmar Image GMZ3074DW", "Zelmar Image GMZ3144DN", "Zelmar Image GMZ3214DNW", "YT GMZ3074DW", "YT GMZ3144DN"],
    ["Zelmar GMZ3354ADN", "Zelmar GMZ3424DW", "Zelmar Image MZ1284DNW", "Zelmar Image MZ1354DN"]
]
function buyTonerUrl(name) {
    if (name === "Zelmar R5" || name === "YT R5" || name === "Zelmar R6") return ProductData.shopR56
    if (name === "Zelmar KC61" || name === "Zelmar KC62" || name === "Zelmar KS61") return ProductData.shopKaso
    for (var i = 0; i < r72Groups.length; ++i) if (has(r72Groups[i], name)) return ProductData.shopR72(i + 1)
    return ProductData.shopRetail
}

function extractIpFromUri(uri) {
    var s = uri === undefined || uri === null ? "" : String(uri)
    if (s === "") return ""
    if (s.indexOf("socket://") !== 0) return ""
    var rest = s.substring(9)
    var m = /^\[([^\]]*)\]/.exec(rest)
    if (m) return m[1].replace(/%25/g, "%")
    m = /^([0-9.]+)(:[0-9]+)?(\/|$)/.exec(rest)
    if (m) return m[1]
    if (rest.indexOf(":") >= 0) return rest.replace(/%25/g, "%")
    return ""
}
