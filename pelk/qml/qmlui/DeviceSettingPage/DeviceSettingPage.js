.pragma library
// Which tabs the settings screen shows and which page each loads.
// prop: the printer's capability object (an absent key is false); kaso: ModelNames.kasoKind of the model.

function tabs(prop, kaso) {
    var p = prop || {}
    var t = ["DeviceInfo"]
    if (p.hasWiFi === true) t.push("WLAN")
    if (p.hasWiredNetwork === true) t.push("Ethernet")
    t.push("PowerSave")
    t.push("Maint")
    if (!kaso) t.push("Advanced")
    return t
}

function pageUrl(subType, kaso) {
    var base = "qrc:/qmlui/DeviceSettingPage/"
    switch (subType) {
    case "DeviceInfo": return base + "OTAUpgrade/DeviceInfoPage.qml"
    case "WLAN": return base + (kaso ? "KasoSettingPage/KasoWLANPage.qml" : "WLANPage.qml")
    case "Ethernet": return base + "EthernetPage.qml"
    case "PowerSave": return base + "PowerSavePage.qml"
    case "Maint": return base + (kaso ? "KasoSettingPage/KasoMaintenancePage.qml" : "MaintenancePage.qml")
    case "Advanced": return base + "AdvancedPage.qml"
    }
    return ""
}

// Pages that want initPage(model) right after loading.
function wantsModel(subType) { return subType === "PowerSave" || subType === "Maint" }
