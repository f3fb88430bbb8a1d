pragma Singleton
import QtQuick 2.15
import "../qmlcommon/ProductData.js" as ProductData

// Theme constants and the brand data of the pages.
QtObject {
    readonly property int ui_windows_width: 800
    readonly property int ui_windows_height: 480
    readonly property int ui_radius: 20
    readonly property int ui_button_radius: 22
    readonly property int ui_background_radius: 12
    readonly property int ui_margin: 10
    readonly property int ui_margin2x: 20
    readonly property int ui_margin4x: 40
    readonly property int ui_titleBar_height: 40
    readonly property int ui_setting_content_width: 780
    readonly property int ui_setting_content_height: 438
    readonly property int ui_input_box_radius: 6
    readonly property int ui_input_font_size: 14
    readonly property color ui_input_font_normal_color: "#FF333333"
    readonly property color ui_input_box_normal_color: "#FFD1D3D6"
    readonly property color ui_input_box_Highlight_color: "#FFFF8F6C"
    readonly property color ui_switch_normal_color: "#FFE4E4E4"
    readonly property color ui_switch_disabled_color: "#80F4E4E4"
    readonly property color ui_switch_checked_norma_color: "#FFFF8F6C"
    readonly property color ui_switch_checked_disabled_color: "#50FF8F6C"

    readonly property color accentColor: "#FFFF8F6C"
    readonly property color textColor: "#32333C"
    readonly property color pageColor: "#FFF1F3F5"

    // The platform the macOS- and Windows-only branches look at; tests set it.
    property string platformOs: Qt.platform.os
    readonly property bool isMac: platformOs === "osx" || platformOs === "macos"
    readonly property bool isWindows: platformOs === "windows"

    // The brand variant, from the context property that main sets.
    property string brand: typeof OEM_BRAND === "undefined" ? "" : OEM_BRAND
    readonly property var oemInfo: oemInfoFor(brand)

    function oemInfoFor(b) {
        var img = ProductData.image
        if (b === "ZELMAR_GROUP")
            return { appIconNormal: img.appGroup, appIconNoMargin: img.appGroupNoMargin,
                     appTitle: qsTr("Zelmar Page"), helpCenter: true,
                     videoGifFolderPath: "qrc:/image/Video_olvarin",
                     servicePhoneNumber: ProductData.servicePhoneNumber, serviceWebsite: "" }
        if (b === "YT")
            return { appIconNormal: img.appYt, appIconNoMargin: img.appYtNoMargin,
                     appTitle: qsTr("DO Vadar"), helpCenter: false,
                     videoGifFolderPath: "qrc:/image/Video_tvark",
                     servicePhoneNumber: ProductData.servicePhoneNumber, serviceWebsite: ProductData.serviceWebsite }
        // "ZELMAR", "RORERUZURIV" and any value the table does not list
        return { appIconNormal: img.appPrint, appIconNoMargin: img.appPrintNoMargin,
                 appTitle: qsTr("Zelmar Print"), helpCenter: false,
                 videoGifFolderPath: "qrc:/image/Video_tvark",
                 servicePhoneNumber: ProductData.servicePhoneNumber, serviceWebsite: ProductData.serviceWebsite }
    }
}
