// A small program that ends like pelk does: a static bridge, a scan running
// on a stand-in engine and watchers on the queues CUPS lists, then quit from
// the event loop with the bridge torn down in aboutToQuit.
//   bridge_exit_probe [--ignore-cancel] [--worker-wait-ms N]
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/vekitbridge.h"
#include "standin_scanner.h"

int main(int argc, char** argv)
{
    bool ignoreCancel = false;
    int workerWaitMs = 6000;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--ignore-cancel"))
            ignoreCancel = true;
        else if (!std::strcmp(argv[i], "--worker-wait-ms") && i + 1 < argc)
            workerWaitMs = std::atoi(argv[++i]);
    }
    QCoreApplication app(argc, argv);
    static StandInScanner* engine = nullptr;
    BridgeOptions o;
    o.workerStopWaitMs = workerWaitMs;
    o.worker.makeScanEngine = [](DeviceIOManager*) {
        engine = new StandInScanner;
        return engine;
    };
    static VeKitBridge bridge(o);
    engine->holdUntilCancel = true;
    engine->ignoreCancel = ignoreCancel;
    int pageEnds = 0;
    QObject::connect(&bridge, &VeKitBridge::sendMsgSignal, [&](const QString&, const QString& msg, const QString&) {
        if (msg == QLatin1String("kMsgScanPageEnd") && ++pageEnds == 1) {
            std::printf("scan running, watchers %d\n", bridge.workerForTest()->watcherCount());
            std::fflush(stdout);
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        bridge.teardown();
        std::printf("torn down: scans cancelled %d, worker left %d, threads left %d\n", StandInScanner::cancelledTotal.load(),
                    bridge.workerThreadLeft() ? 1 : 0, bridge.threadsLeftRunning() ? 1 : 0);
        std::fflush(stdout);
    });
    bridge.msgSlotHandler(QStringLiteral("scanner"), QStringLiteral("kMsgScanImage"), QStringLiteral("{}"));
    const int rc = app.exec();
    if (bridge.threadsLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
