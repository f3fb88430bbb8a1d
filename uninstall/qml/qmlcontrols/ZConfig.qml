pragma Singleton
import QtQuick 2.15

// Sizes and brand data of the uninstaller's window.
QtObject {
    readonly property int ui_windows_width: 650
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

    readonly property string brand: typeof OEM_BRAND === "undefined" ? "" : OEM_BRAND
    readonly property var oemInfo: brand === "ZELMAR_GROUP" ? {
        appTitle: qsTr("Zelmar Page Uninstall"),
        appIconNormal: "qrc:/image/logo_uninst.png",
        appIconNoMargin: "qrc:/image/logo_nomargin_uninst.png",
        pelkAppName: "Zelmar Page.app",
        filterName: "rastertozelmar",
        icaName: "Zelmar ICA Scanner.app"
    } : brand === "YT" ? {
        appTitle: qsTr("DO Vadar Uninstall"),
        appIconNormal: "qrc:/image/logo_ytprint_uninst.png",
        appIconNoMargin: "qrc:/image/logo_nomargin_ytprint_uninst.png",
        pelkAppName: "DO Vadar.app",
        filterName: "rastertoyt",
        icaName: "YT Scanner.app"
    } : {
        appTitle: qsTr("Zelmar Print Uninstall"),
        appIconNormal: "qrc:/image/logo_zelmarprint_uninst.png",
        appIconNoMargin: "qrc:/image/logo_nomargin_zelmarprint_uninst.png",
        pelkAppName: "Zelmar Print.app",
        filterName: "rastertozelmar",
        icaName: "Zelmar Scanner.app"
    }
}
