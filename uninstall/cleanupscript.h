#pragma once
// The cleanup script, built from the packages' file lists: text in, text out.
// Nothing here touches the file system; the checks that need the real folders
// (links on the way, folders, markers) are written into the script and run as root.
#include <QList>
#include <QString>
#include <QStringList>

#include "uninstalllayout.h"

struct PackageFiles {
    QString identifier;
    QStringList entries;  // as the package record lists them; empty when not installed
};

struct CleanupScriptOptions {
    QString stopWait = QStringLiteral("1");  // seconds the script waits after stopping pelk
};

struct CleanupScript {
    QString stopLine;
    QStringList lines;    // every line after the stop line
    QStringList refused;  // entries that got no line, with the reason
    // The stop line, "; " and the other lines joined with "; ".
    QString text() const;
    // Length of the lines after the stop line, joined with "; ".
    int bodySize() const;
};

// A path written for the shell: in single quotes, each quote inside as '\''.
QString shellQuote(const QString& path);

// A path with empty and "." segments dropped; empty when it is not absolute
// or holds "..".
QString normalisedPath(const QString& path);

// True when `path` is `folder` itself or lies below it (whole segments).
bool pathWithin(const QString& path, const QString& folder);

// Builds the script for the packages in `packages` (identifiers that are not
// the layout's five are ignored; order follows the layout's package order).
CleanupScript buildCleanupScript(const UninstallLayout& layout, const QList<PackageFiles>& packages,
                                 const CleanupScriptOptions& options = {});
