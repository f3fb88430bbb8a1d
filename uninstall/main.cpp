// uninstall: removes the suite's queues that the user picks, its files and itself.
#include "app/logtofile.h"
#include "uninstallmanager.h"
#include "uninstallstartup.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// UNINSTALL_GRAB_WINDOW=<png>: once the first printer list is drawn, save the
// window and quit (how tests see it under a real X server).
void grabAfterFirstList(QQuickWindow* window, UninstallManager* manager, const QString& pngPath) {
    auto listed = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    QObject::connect(manager, &UninstallManager::printerListChanged, window, [window, listed] {
        *listed = true;
        window->update();
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, pngPath, listed, done] {
        if (!*listed || *done) return;
        *done = true;
        QTimer::singleShot(0, window, [window, pngPath] {
            const bool ok = window->grabWindow().save(pngPath, "PNG");
            tqlog("window grabbed to %s: %s\n", qUtf8Printable(pngPath), ok ? "ok" : "failed");
            QCoreApplication::exit(ok ? 0 : 3);
        });
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    // 1.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    uninstallInitResources();

    // 2. No translator is installed yet: the names stay as written.
    QCoreApplication::setOrganizationName(QCoreApplication::translate("main", "Uninstall"));
    QCoreApplication::setApplicationName(QStringLiteral("Uninstall"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("YT"));

    // 3.
    const QStringList uiLanguages = QLocale::system().uiLanguages();
    const QFont font = uninstallFont(QLocale(uiLanguages.value(0)).name(), QApplication::font());
    tqlog("Font name %s\n", qUtf8Printable(font.family()));
    QApplication::setFont(font);

    // 4.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::All, QPalette::Text, QColor(QStringLiteral("#32333C")));
    QApplication::setPalette(palette);
    tqlog("App font name: %s\n", qUtf8Printable(QApplication::font().defaultFamily()));

    // 5.
    QTranslator translator;
    loadUninstallTranslation(&translator, uiLanguages);
    QCoreApplication::installTranslator(&translator);

    // 6.
    tqlog("App version: %s\n", kUninstallVersion);

    // 7.
    auto* engine = new QQmlApplicationEngine;
    auto* manager = new UninstallManager;
    prepareUninstallEngine(engine, manager);
    engine->load(QUrl(QStringLiteral("qrc:/qmlui/MainWindow.qml")));

    // 8.
    if (engine->rootObjects().isEmpty()) return -1;
    const QByteArray grab = qgetenv("UNINSTALL_GRAB_WINDOW");
    if (!grab.isEmpty()) {
        if (auto* w = qobject_cast<QQuickWindow*>(engine->rootObjects().first()))
            grabAfterFirstList(w, manager, QString::fromLocal8Bit(grab));
    }
    const int code = app.exec();
    // The pages go first, so that nothing of theirs still points at the manager.
    delete engine;
    delete manager;
    return code;
}
