// uninstall-window-driver OUTDIR STATUS: the uninstaller's window with the real
// manager on a real display. It waits for the list, picks the first printer,
// asks to uninstall and confirms; the administrator layer is a stand-in that
// runs nothing and answers STATUS (0 done, else the failure box). Each state
// is saved as OUTDIR/<state>.png: list, confirmation, uninstalling, done or failure.
#include "app/logtofile.h"
#include "authhelper.h"
#include "uninstallmanager.h"
#include "uninstallstartup.h"
#include "qt_wait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QSemaphore>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <functional>

namespace {

// Holds the "script" until the waiting page has been saved.
class StandInAuth : public AuthHelper {
public:
    explicit StandInAuth(int status) : status_(status) {}
    void* requestAuthorization(const QString&) override { return this; }
    int executeWithAuthorization(void*, const QString&) override {
        started.release();
        release.acquire();
        return status_;
    }
    void freeAuthorization(void*) override {}
    QSemaphore started, release;

private:
    int status_;
};

bool waitUntil(const std::function<bool()>& done) {
    return testsupport::spin_until(done, 120000);  // a bound for slow (sanitizer) builds, never reached normally
}

// By the visual tree: list delegates have no QObject parent to be found by.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* f = findIn(c, name)) return f;
    return nullptr;
}

QQuickItem* find(QQuickWindow* w, const char* name) { return findIn(w->contentItem(), QString::fromLatin1(name)); }

void click(QQuickWindow* w, QQuickItem* item) {
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p.toPoint());
}

bool grab(QQuickWindow* w, const QString& path) {
    // Two frames, so that what the last event changed is drawn.
    for (int i = 0; i < 2; ++i) {
        bool swapped = false;
        auto c = QObject::connect(w, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        w->update();
        waitUntil([&] { return swapped; });
        QObject::disconnect(c);
    }
    return w->grabWindow().save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    StandInAuth auth(QByteArray(argv[2]).toInt());
    AuthHelper::setInstance(&auth);
    uninstallInitResources();
    QTranslator translator;
    loadUninstallTranslation(&translator, QLocale::system().uiLanguages());
    QCoreApplication::installTranslator(&translator);
    UninstallManager manager;
    UninstallLayout layout = manager.layout();
    layout.receiptsDir = out + QStringLiteral("/receipts");  // none: nothing installed
    manager.setLayout(layout);
    QQmlApplicationEngine engine;
    prepareUninstallEngine(&engine, &manager);
    engine.load(QUrl(QStringLiteral("qrc:/qmlui/MainWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 3;
    auto* w = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!w || !QTest::qWaitForWindowExposed(w)) return 4;

    bool listed = false, finished = false;
    QObject::connect(&manager, &UninstallManager::printerListChanged, [&] { listed = true; });
    QObject::connect(&manager, &UninstallManager::uninstallFinished, [&] { finished = true; });
    if (!waitUntil([&] { return listed; })) return 5;
    QQuickItem* row = nullptr;
    if (!waitUntil([&] { return (row = find(w, "printerRow0")) != nullptr; })) return 6;
    click(w, row);
    if (!grab(w, out + QStringLiteral("/list.png"))) return 7;
    click(w, find(w, "uninstallButton"));
    if (!grab(w, out + QStringLiteral("/confirmation.png"))) return 8;
    QQuickItem* confirm = nullptr;
    if (!waitUntil([&] { return (confirm = find(w, "messageButton1")) != nullptr; })) return 9;
    click(w, confirm);
    if (!waitUntil([&] { return auth.started.available() > 0; })) return 12;
    const bool waiting = grab(w, out + QStringLiteral("/uninstalling.png"));
    auth.release.release();
    if (!waiting) return 13;
    if (!waitUntil([&] { return finished; })) return 10;
    if (!grab(w, out + (QByteArray(argv[2]).toInt() == 0 ? QStringLiteral("/done.png") : QStringLiteral("/failure.png"))))
        return 11;
    std::printf("states saved\n");
    return 0;
}
