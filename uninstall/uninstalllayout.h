#pragma once
// Where the suite lies on this system and how its packages are named. The
// defaults come from the build (CMake settings); tests build layouts of their own.
#include <QList>
#include <QString>

struct UninstallLayout {
    QString prefix;          // reverse-domain prefix of every package identifier
    QString appFolder;       // holds the application bundles
    QString filterFolder;    // CUPS filter folder
    QString filterName;      // the suite's one file in it
    QString ppdFolder;       // the suite's own PPD folder
    QString desktopFolder;   // desktop entries
    QString receiptsDir;     // <identifier>.list per installed package

    QString pelkBundleName;       // "<Name>.app" of the application
    QString uninstallBundleName;  // "<Name>.app" of the uninstaller
    QString scannerBundleName;    // "<Name>.app" of the scanner driver, in devicesFolder()

    static constexpr const char* kMarkerName = ".zelmar-suite";

    // The layout this program was built for.
    static UninstallLayout installed();

    QString devicesFolder() const { return appFolder + QStringLiteral("/devices"); }
    QString receiptPath(const QString& identifier) const {
        return receiptsDir + QLatin1Char('/') + identifier + QStringLiteral(".list");
    }
    QStringList desktopFiles() const;
};

// One of the five packages, in the order the cleanup handles them.
struct SuitePackage {
    QString identifier;
    QString baseFolder;  // where its relative entries without a folder part live
    bool bundle = false; // installs <Name>.app bundles
};

// The five packages of a layout, in cleanup order.
QList<SuitePackage> suitePackages(const UninstallLayout& layout);

// Base folder and bundle kind of an identifier, by its suffix after the
// layout's prefix; false for an identifier that is none of the five.
bool packageForIdentifier(const UninstallLayout& layout, const QString& identifier, SuitePackage* out);
