/*
 * Turns the build's settings into the folders, names and package list that the rest of the
 * uninstaller works from. The package table is derived from a layout on each call, so a layout
 * with other folders yields matching packages without further changes.
 */
#include "uninstalllayout.h"

#ifndef UNINSTALL_PACKAGE_PREFIX
#error "UNINSTALL_PACKAGE_PREFIX comes from the build"
#endif

UninstallLayout UninstallLayout::installed() {
    UninstallLayout l;
    l.prefix = QStringLiteral(UNINSTALL_PACKAGE_PREFIX);
    l.appFolder = QStringLiteral(UNINSTALL_APP_FOLDER);
    l.filterFolder = QStringLiteral(UNINSTALL_FILTER_FOLDER);
    l.filterName = QStringLiteral("rastertozelmar");
    l.ppdFolder = QStringLiteral(UNINSTALL_PPD_FOLDER);
    l.desktopFolder = QStringLiteral(UNINSTALL_DESKTOP_FOLDER);
    l.receiptsDir = QStringLiteral(UNINSTALL_RECEIPTS_DIR);
    l.pelkBundleName = QStringLiteral("Zelmar Print.app");
    l.uninstallBundleName = QStringLiteral("Zelmar Print Uninstall.app");
    l.scannerBundleName = QStringLiteral("Zelmar Scanner.app");
    return l;
}

// With prefix "a.b" and folder "/d" this gives "/d/a.b.pelk.desktop" and
// "/d/a.b.uninstall.desktop".
QStringList UninstallLayout::desktopFiles() const {
    return {desktopFolder + QLatin1Char('/') + prefix + QStringLiteral(".pelk.desktop"),
            desktopFolder + QLatin1Char('/') + prefix + QStringLiteral(".uninstall.desktop")};
}

// The order matters to callers that walk this list. The last package lives in the devices folder
// below the application folder, not in the application folder itself.
QList<SuitePackage> suitePackages(const UninstallLayout& layout) {
    return {
        {layout.prefix + QStringLiteral(".pelk"), layout.appFolder, true},
        {layout.prefix + QStringLiteral(".uninstall"), layout.appFolder, true},
        {layout.prefix + QStringLiteral(".gdi.filter"), layout.filterFolder, false},
        {layout.prefix + QStringLiteral(".ppd"), layout.ppdFolder, false},
        {layout.prefix + QStringLiteral(".ica"), layout.devicesFolder(), true},
    };
}

// The whole identifier must match, case included. A null out only asks whether it is known; on
// false, out stays untouched.
bool packageForIdentifier(const UninstallLayout& layout, const QString& identifier, SuitePackage* out) {
    for (const SuitePackage& p : suitePackages(layout)) {
        if (identifier == p.identifier) {
            if (out) *out = p;
            return true;
        }
    }
    return false;
}
