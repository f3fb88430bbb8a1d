/*
 * Builds the shell script that removes the installed suite. Each package's file list is turned
 * into removal commands, but only for paths inside the places named by the layout; other entries
 * are collected as refused. The checks here compare text only, while the shell helpers check links
 * and markers again when the script runs. Folders come after the packages, and the exit status
 * tells whether a removal failed.
 */
#include "cleanupscript.h"

#include <QSet>

namespace {

// Shell helpers at the top of every script. Paths reach them as arguments, so
// no path is ever part of the command text.
//  zp_here DIR     DIR resolves to itself (no link on the way)
//  zp_rm PATH      removes a file or link, never a folder, never through a link
//  zp_rmtree P ID  removes a real folder holding the suite marker with ID
//  zp_rmdir P      removes a real, empty folder
const char* const kHelpers[] = {
    "zp_fail=0",
    "zp_here() { [ \"$(cd -P -- \"$1\" 2>/dev/null && pwd -P)\" = \"$1\" ]; }",
    "zp_rm() { { [ -e \"$1\" ] || [ -L \"$1\" ]; } || return 0; "
    "if [ -d \"$1\" ] && [ ! -L \"$1\" ]; then return 0; fi; "
    "if ! zp_here \"$(dirname -- \"$1\")\"; then echo \"left (link on the way): $1\" >&2; return 0; fi; "
    "rm -f -- \"$1\" || { echo \"cannot remove: $1\" >&2; return 1; }; }",
    "zp_rmtree() { { [ -e \"$1\" ] || [ -L \"$1\" ]; } || return 0; "
    "if [ -L \"$1\" ] || [ ! -d \"$1\" ]; then echo \"left (not a folder): $1\" >&2; return 0; fi; "
    "if ! zp_here \"$(dirname -- \"$1\")\"; then echo \"left (link on the way): $1\" >&2; return 0; fi; "
    "if [ -L \"$1/.zelmar-suite\" ] || [ ! -f \"$1/.zelmar-suite\" ] || [ \"$(cat -- \"$1/.zelmar-suite\")\" != \"$2\" ]; "
    "then echo \"left (no suite marker): $1\" >&2; return 0; fi; "
    "rm -rf --one-file-system -- \"$1\" || { echo \"cannot remove: $1\" >&2; return 1; }; }",
    "zp_rmdir() { [ -d \"$1\" ] && [ ! -L \"$1\" ] && zp_here \"$(dirname -- \"$1\")\" && rmdir -- \"$1\" 2>/dev/null; return 0; }",
};

// "/a/b" gives "/a"; "/a" gives "/", as does a path without a slash.
QString parentOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString joinPath(const QString& folder, const QString& rest) {
    return folder.endsWith(QLatin1Char('/')) ? folder + rest : folder + QLatin1Char('/') + rest;
}

// Whether a file may go: inside the suite's own places, never one of the
// places themselves.
bool fileAllowed(const UninstallLayout& l, const QString& path) {
    // pathWithin also accepts the folder itself, hence the second test.
    if (pathWithin(path, l.appFolder) && path != l.appFolder) return true;
    if (pathWithin(path, l.ppdFolder) && path != l.ppdFolder) return true;
    // In the filter folder just this one file may go, not its neighbours.
    if (path == joinPath(l.filterFolder, l.filterName)) return true;
    if (l.desktopFiles().contains(path)) return true;
    return false;
}

// Adds the commands of one package after another. seen_ spans all packages, so a path listed twice
// is removed once.
class Builder {
public:
    Builder(const UninstallLayout& layout, CleanupScript* out) : l_(layout), out_(out) {}

    // zp_pkg collects the failures of this package. The receipt is removed only if there were
    // none; otherwise it stays as the record of what is left, and the script fails as a whole.
    void package(const SuitePackage& pkg, const QStringList& entries) {
        out_->lines << QStringLiteral("zp_pkg=0");
        for (const QString& entry : entries) addEntry(pkg, entry);
        // Both values go into a single arg call, so a %1 or %2 inside a path is not taken for a
        // placeholder.
        out_->lines << QStringLiteral("if [ $zp_pkg = 0 ]; then zp_rm %1 || zp_fail=1; "
                                      "else zp_fail=1; echo %2 >&2; fi")
                           .arg(shellQuote(l_.receiptPath(pkg.identifier)),
                                shellQuote(QStringLiteral("kept the record of ") + pkg.identifier));
    }

private:
    void refuse(const QString& entry, const char* why) {
        out_->refused << entry + QStringLiteral(": ") + QLatin1String(why);
    }

    void addEntry(const SuitePackage& pkg, const QString& entry) {
        if (entry.startsWith(QStringLiteral("._"))) return;
        if (entry.startsWith(QLatin1Char('/'))) {
            addFile(entry, entry);
            return;
        }
        // An entry without a slash lies in the package's base folder.
        const int slash = entry.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            if (pkg.bundle && entry.endsWith(QStringLiteral(".app"))) addBundle(pkg, entry, joinPath(pkg.baseFolder, entry));
            else addFile(entry, joinPath(pkg.baseFolder, entry));
            return;
        }
        // For a bundle package the path is cut after the first ".app" and the whole bundle goes:
        // with base /opt/z, "Foo.app/Contents/x" leads to /opt/z/Foo.app. Other entries with a
        // slash count from the root, so "usr/share/x" means /usr/share/x.
        const int app = entry.indexOf(QStringLiteral(".app/"));
        if (pkg.bundle && app >= 0) addBundle(pkg, entry, joinPath(pkg.baseFolder, entry.left(app) + QStringLiteral(".app")));
        else addFile(entry, QLatin1Char('/') + entry);
    }

    void addFile(const QString& entry, const QString& raw) {
        // Normalised first, because the checks below compare text and would misjudge doubled
        // slashes or dots.
        const QString path = normalisedPath(raw);
        if (path.isEmpty()) return refuse(entry, "not a plain path");
        if (!fileAllowed(l_, path)) return refuse(entry, "outside the suite's places");
        if (seen_.contains(path)) return;
        seen_.insert(path);
        out_->lines << QStringLiteral("zp_rm %1 || zp_pkg=1").arg(shellQuote(path));
    }

    void addBundle(const SuitePackage& pkg, const QString& entry, const QString& raw) {
        const QString path = normalisedPath(raw);
        if (path.isEmpty()) return refuse(entry, "not a plain path");
        // A bundle is removed with all its contents, so it must lie below the application folder
        // and be named .app.
        if (!pathWithin(path, l_.appFolder) || path == l_.appFolder || !nameOf(path).endsWith(QStringLiteral(".app")))
            return refuse(entry, "outside the suite's places");
        // Each file listed inside a bundle leads here with the same path; the first one adds the
        // command.
        if (seen_.contains(path)) return;
        seen_.insert(path);
        // The marker in the bundle must hold the package identifier, or zp_rmtree leaves the
        // folder alone.
        out_->lines << QStringLiteral("zp_rmtree %1 %2 || zp_pkg=1").arg(shellQuote(path), shellQuote(pkg.identifier));
        // /opt/z/Foo.app has the companion /opt/z/._Foo.app. It sits beside a path already
        // checked, so it needs no check of its own.
        const QString companion = joinPath(parentOf(path), QStringLiteral("._") + nameOf(path));
        if (!seen_.contains(companion)) {
            seen_.insert(companion);
            out_->lines << QStringLiteral("zp_rm %1 || zp_pkg=1").arg(shellQuote(companion));
        }
    }

    const UninstallLayout& l_;
    CleanupScript* out_;
    QSet<QString> seen_;
};

}  // namespace

// Joins everything into one line for sh -c, so each entry must be a complete command without a
// closing semicolon.
QString CleanupScript::text() const {
    QStringList all;
    all << stopLine << lines;
    return all.join(QStringLiteral("; "));
}

int CleanupScript::bodySize() const { return lines.join(QStringLiteral("; ")).size(); }

// Inside single quotes the shell interprets nothing, so only the quote itself needs care: a'b
// becomes 'a'\''b'.
QString shellQuote(const QString& path) {
    QString q = path;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// "/a//b/./c/" becomes "/a/b/c". A relative path or one with ".." gives an empty string, which
// callers treat as a refusal. Links are not resolved here.
QString normalisedPath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return QString();
    QStringList kept;
    for (const QString& seg : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QStringLiteral(".")) continue;
        if (seg == QStringLiteral("..")) return QString();
        kept << seg;
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

// path must already be normalised; folder is normalised here. The added slash keeps /opt/app2 from
// counting as inside /opt/app, and an empty folder contains nothing.
bool pathWithin(const QString& path, const QString& folder) {
    const QString f = normalisedPath(folder);
    if (f.isEmpty()) return false;
    if (f == QStringLiteral("/")) return path.startsWith(QLatin1Char('/'));
    return path == f || path.startsWith(f + QLatin1Char('/'));
}

CleanupScript buildCleanupScript(const UninstallLayout& layout, const QList<PackageFiles>& packages,
                                 const CleanupScriptOptions& options) {
    CleanupScript s;
    // Runs ahead of the helper definitions, so it must not use them.
    s.stopLine = QStringLiteral("if pgrep -x 'pelk' > /dev/null 2>&1; then echo 'Stopping pelk process...' >&2; "
                                "pkill -15 -x 'pelk' 2>/dev/null || true; sleep %1; fi")
                     .arg(shellQuote(options.stopWait));
    for (const char* h : kHelpers) s.lines << QString::fromLatin1(h);

    Builder b(layout, &s);
    // The order comes from the layout, not from the caller's list. A package without a file list
    // gets no commands and keeps its receipt.
    for (const SuitePackage& pkg : suitePackages(layout)) {
        for (const PackageFiles& files : packages) {
            if (files.identifier == pkg.identifier) {
                b.package(pkg, files.entries);
                break;
            }
        }
    }
    // Follows the file removals because zp_rmdir takes empty folders only. A folder that still
    // holds something stays, without counting as a failure.
    s.lines << QStringLiteral("zp_rmdir %1").arg(shellQuote(normalisedPath(layout.ppdFolder)));
    // Here the marker must hold the suite prefix rather than a package identifier. This takes
    // whatever is left in the application folder.
    s.lines << QStringLiteral("zp_rmtree %1 %2 || zp_fail=1")
                   .arg(shellQuote(normalisedPath(layout.appFolder)), shellQuote(layout.prefix));
    s.lines << QStringLiteral("zp_rmdir %1").arg(shellQuote(normalisedPath(layout.receiptsDir)));
    s.lines << QStringLiteral("exit $zp_fail");
    return s;
}
