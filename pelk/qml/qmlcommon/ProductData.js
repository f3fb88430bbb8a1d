.pragma library
// Product data of the interface, in one place: pictures, nicknames, links, the
// service telephone number and website. All of it is our own invention.

var servicePhoneNumber = "400-686-2917"
var serviceWebsite = "https://support.zelmar-imaging.example/"

var image = {
    appGroup: "qrc:/image/logo/app_group_margin.png",
    appGroupNoMargin: "qrc:/image/logo/app_group_nomargin.png",
    appPrint: "qrc:/image/logo/app_print_margin.png",
    appPrintNoMargin: "qrc:/image/logo/app_print_nomargin.png",
    appYt: "qrc:/image/logo/app_yt_margin.png",
    appYtNoMargin: "qrc:/image/logo/app_yt_nomargin.png",
    statusReady: "qrc:/image/status/ready.png",
    statusBusy: "qrc:/image/status/busy.png",
    statusError: "qrc:/image/status/error.png",
    statusUpdating: "qrc:/image/status/updating.png",
    statusOffline: "qrc:/image/status/offline.png",
    toner: "qrc:/image/status/toner.png",
    usb: "qrc:/image/connection/usb.png",
    usbChecked: "qrc:/image/connection/usb_checked.png",
    wifi: "qrc:/image/connection/wifi.png",
    wifiChecked: "qrc:/image/connection/wifi_checked.png",
    msgInfo: "qrc:/image/msg/info.png",
    msgWarning: "qrc:/image/msg/warning.png",
    msgError: "qrc:/image/msg/error.png",
    msgTip: "qrc:/image/msg/tip.png",
    msgNotice: "qrc:/image/msg/notice.png",
    shopping: "qrc:/image/misc/shopping.png",
    tips: "qrc:/image/misc/tips.png",
    tooltipBg: "qrc:/image/misc/tooltip_bg.png",
    video: "qrc:/image/misc/video.png",
    videoHover: "qrc:/image/misc/video_hover.png",
    document: "qrc:/image/misc/document.png",
    documentHover: "qrc:/image/misc/document_hover.png",
    loadingLight: "qrc:/image/loading/loading_light.png",
    loadingDark: "qrc:/image/loading/loading_dark.png",
    findNew: "qrc:/image/tab/find_new.png"
}

function tabImage(tab, state) { return "qrc:/image/tab/" + tab + "_" + state + ".png" }
function printerImage(n) { return "qrc:/image/printer/printer_" + n + ".png" }
function guideImage(n) { return "qrc:/image/guide/" + n + ".png" }

// printerNameTransform keys, in table order: key, Chinese nickname.
var nicknames = [
    ["Zelmar R5", "泽马小蜂鸟"],
    ["Zelmar R6", "泽马大蜂鸟"],
    ["Zelmar KC61", "泽马彩虹鱼"],
    ["Zelmar KC62", "泽马彩虹鱼二代"],
    ["Zelmar KS61", "泽马小彩鱼"],
    ["YT PZ3004DW-H", "YT PZ3004DW（高容量版）"]
]

var shopR56 = "https://shop.zelmar-imaging.example/supplies/r-series-cartridge"
var shopKaso = "https://shop.zelmar-imaging.example/supplies/kaso-ink-kit"
var shopRetail = "https://mall.retail-platform.example/search?brand=zelmar&q=toner"
function shopR72(group) { return "https://www.zelmar-imaging.example/supplies/r72-cartridge-" + group }

var videoHost = "https://video.zelmar-imaging.example/watch/"
var fileHost = "https://files.zelmar-imaging.example/manuals/"
var helpEntries = [
    { imagePath: "qrc:/image/guide/help_r5.png", openVideoUrl: videoHost + "r5-unbox", connectVideoUrl: videoHost + "r5-connect",
      quickInstall: fileHost + "r5-quick-install.pdf", userManual: fileHost + "r5-user-manual.pdf" },
    { imagePath: "qrc:/image/guide/help_r6.png", openVideoUrl: videoHost + "r6-unbox", connectVideoUrl: videoHost + "r6-connect",
      quickInstall: fileHost + "r6-quick-install.pdf", userManual: fileHost + "r6-user-manual.pdf" },
    { imagePath: "qrc:/image/guide/help_kc61.png", openVideoUrl: videoHost + "kaso-unbox", connectVideoUrl: videoHost + "kaso-connect",
      quickInstall: fileHost + "kc6x-quick-install.pdf", userManual: fileHost + "kc6x-user-manual.pdf" },
    { imagePath: "qrc:/image/guide/help_ks61.png", openVideoUrl: videoHost + "kaso-unbox", connectVideoUrl: videoHost + "kaso-connect",
      quickInstall: fileHost + "ks61-quick-install.pdf", userManual: fileHost + "ks61-user-manual.pdf" },
    { imagePath: "qrc:/image/guide/help_kc62.png", openVideoUrl: videoHost + "kaso-unbox", connectVideoUrl: videoHost + "kaso-connect",
      quickInstall: fileHost + "kc6x-quick-install.pdf", userManual: fileHost + "kc6x-user-manual.pdf" }
]
