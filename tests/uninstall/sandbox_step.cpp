// uninstall-sandbox-step: the steps of the removal tests, run inside the
// sandbox by its payload script. Every step that writes refuses to run
// unless overlays lie over the places it would write.
//
//   install                 lays down an installed suite, its records and traps
//   snapshot FILE           writes every entry of the places (type, mode, link, sha256)
//   uninstall QUEUE...      runs the manager's uninstallation; exit 0 on success
//   self-remove             the manager's self-removal, without delay
#include "sandbox.h"
#include "uninstallmanager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built before main runs, thus before there is a QCoreApplication. The steps share it, so install
// and snapshot speak of the same places.
const UninstallLayout L = UninstallLayout::installed();

// main turns a refusal into exit code 98, which differs from 1 (the step failed) and 2 (unknown
// step).
bool guard() {
    std::string why;
    if (!testsupport::overlays_in_force(testsupport::sandbox_default_overlays(), &why)) {
        std::fprintf(stderr, "uninstall-sandbox-step: refusing outside the sandbox (%s)\n", why.c_str());
        return false;
    }
    return true;
}

// Parent folders are made first; if that fails, it shows when the file cannot be opened. A short
// write counts as a failure too.
bool put(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool install() {
    const QString P = L.prefix, app = L.appFolder;
    bool ok = true;
    // Lays down a bundle with the marker that names its package. Each file holds its own name as
    // text, so files with different names get different digests in a snapshot. The &= does not
    // short-circuit: later files are still written after a failure, and each failure is printed.
    auto bundle = [&](const QString& dir, const QString& id, const QStringList& files) {
        ok &= put(dir + "/.zelmar-suite", id.toUtf8() + "\n");
        for (const QString& f : files) ok &= put(dir + '/' + f, f.toUtf8());
    };
    ok &= put(app + "/.zelmar-suite", P.toUtf8() + "\n");
    bundle(app + '/' + L.pelkBundleName, P + ".pelk", {"bin/pelk", "share/it's here.png", "share/$(touch pwned)"});
    ok &= put(app + "/._" + L.pelkBundleName, "companion");
    bundle(app + '/' + L.uninstallBundleName, P + ".uninstall", {"bin/uninstall"});
    bundle(L.devicesFolder() + '/' + L.scannerBundleName, P + ".ica", {"bin/scandrv"});
    ok &= put(L.filterFolder + '/' + L.filterName, "filter");
    // Differs from the suite's filter by one trailing letter, so a removal that matched by prefix
    // would take it as well.
    ok &= put(L.filterFolder + '/' + L.filterName + "x", "another maker's filter");
    ok &= put(L.ppdFolder + "/Zelmar PZ2934DN.ppd", "ppd");
    ok &= put(L.ppdFolder + "/it's.ppd", "ppd");
    // A sibling folder whose path begins with the PPD folder's path. A check that compares without
    // the closing slash would count it as inside.
    ok &= put(L.ppdFolder + "x/x.ppd", "another maker's ppd");
    ok &= put("/var/lib/zelmar-decoy/extra/a.ppd", "decoy");
    // The PPD record below lists extra/a.ppd, which leads through this link into the decoy folder.
    // symlink fails when the name exists, so installing twice over the same tree reports failure.
    ok &= ::symlink("/var/lib/zelmar-decoy/extra", (L.ppdFolder + "/extra").toLocal8Bit().constData()) == 0;
    for (const QString& d : L.desktopFiles()) ok &= put(d, "[Desktop Entry]\n");

    // Records give paths from the root without the leading slash: "/a/b" becomes "a/b".
    const QString rel = L.ppdFolder.mid(1);
    const QString desk = L.desktopFolder.mid(1);
    auto record = [&](const QString& suffix, const QStringList& lines) {
        ok &= put(L.receiptPath(P + suffix), lines.join('\n').toUtf8() + "\n");
    };
    record(".pelk", {L.pelkBundleName, L.pelkBundleName + "/bin", L.pelkBundleName + "/bin/pelk",
                     L.pelkBundleName + "/share/it's here.png", L.pelkBundleName + "/share/$(touch pwned)",
                     "._" + L.pelkBundleName, desk, desk + '/' + P + ".pelk.desktop"});
    record(".uninstall", {L.uninstallBundleName + "/bin/uninstall", L.desktopFiles().at(1)});
    const QString filt = L.filterFolder.mid(1);
    // Shared system folders are listed as well, as a package's file list would have them; the
    // removal has to leave them standing.
    record(".gdi.filter", {"usr", "usr/lib", "usr/lib/cups", filt, filt + '/' + L.filterName});
    record(".ppd", {"usr/share/ppd", rel, rel + "/Zelmar PZ2934DN.ppd", rel + "/it's.ppd", rel + "/extra/a.ppd",
                    rel + "/extra", "._x.ppd"});
    record(".ica", {L.scannerBundleName, L.scannerBundleName + "/bin/scandrv"});
    return ok;
}

// Gives one line of text, the kind first and then its details. lstat describes a link itself, not
// what it points to; "?" stands for an entry that cannot be examined.
QString describe(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "?";
    const QString mode = QString::number(st.st_mode & 07777, 8);
    if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        // readlink adds no terminator, so the text is cut by the returned length; an error gives
        // an empty target.
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf - 1);
        return "link " + QString::fromLocal8Bit(buf, n > 0 ? int(n) : 0);
    }
    if (S_ISDIR(st.st_mode)) return "dir " + mode;
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return "file " + mode + ' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return "other " + QString::number(st.st_mode, 8);
}

void walk(const QString& root, QStringList* lines) {
    // exists() follows links and is false for a dangling one, so links are asked about separately.
    // An absent root gives no line, which is how a /pwned that appears later shows up as new.
    if (!QFileInfo::exists(root) && !QFileInfo(root).isSymLink()) return;
    *lines << root + '\t' + describe(root);
    // Hidden brings in the markers and the ._ companions, System the broken links. Links are
    // listed but not entered, as FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        *lines << p + '\t' + describe(p);
    }
}

// The suite's places whole; of /opt and /var/lib the other entries by name only.
bool snapshot(const QString& out) {
    QStringList lines;
    for (const QString& top : {QStringLiteral("/opt"), QStringLiteral("/var/lib")}) {
        // section keeps the first two words: "file 644 <digest>" becomes "file 644", so a change
        // of mode shows here but a change of content does not.
        for (const QString& name : QDir(top).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            lines << top + '/' + name + '\t' + describe(top + '/' + name).section(' ', 0, 1);
    }
    for (const QString& root : {L.appFolder, L.filterFolder, QStringLiteral("/usr/share/ppd"), L.desktopFolder,
                                QStringLiteral("/var/lib/zelmar-print"), QStringLiteral("/var/lib/zelmar-decoy"),
                                QStringLiteral("/pwned")})
        walk(root, &lines);
    // A folder such as the application folder can be met twice, by the listing above and by walk.
    // Sorting makes two snapshots comparable as text, whatever order the folders are read in.
    lines.removeDuplicates();
    lines.sort();
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(lines.join('\n').toUtf8() + "\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString step = args.value(0);
    // Placed before the guard so that the real tree can be snapshotted outside the sandbox too.
    if (step == "snapshot") return snapshot(args.value(1)) ? 0 : 1;  // reads only
    if (!guard()) return 98;
    if (step == "install") return install() ? 0 : 1;
    if (step == "uninstall") {
        UninstallManager m;
        CleanupScriptOptions o;
        o.stopWait = QStringLiteral("0.3");
        m.setScriptOptions(o);
        // Stays 1 if the event loop ends without a result.
        int code = 1;
        QObject::connect(&m, &UninstallManager::uninstallFinished, &app, [&](bool ok) {
            std::printf("finished %s\nfailure text: %s\n", ok ? "true" : "false", qPrintable(m.failureText()));
            code = ok ? 0 : 1;
            app.quit();
        });
        // Started from the event loop because a failure may be reported before uninstallDriver
        // returns, and quit() has no effect before exec() runs.
        QTimer::singleShot(0, &m, [&] { m.uninstallDriver(args.mid(1)); });
        app.exec();
        return code;
    }
    if (step == "self-remove") {
        UninstallManager m;
        m.setSelfRemoveDelay(QStringLiteral("0"));
        std::printf("target: %s\n", qPrintable(m.selfRemoveTarget()));
        // Returns without an event loop. Exit code 0 says that the step got this far, not that the
        // removal has happened; the caller has to wait and look for itself.
        m.scheduleSelfRemove();
        return 0;
    }
    std::fprintf(stderr, "unknown step\n");
    return 2;
}
