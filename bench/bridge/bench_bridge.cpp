// The bridge with 101 queues on simulated devices (command port and SNMP
// agent each): the process's CPU while the watchers poll and nothing else
// happens, and the time from quit to the end of teardown, with answering and
// with silent devices. Needs root (cupsd, SNMP on port 161).
//   bench_bridge [--idle-seconds N] [--queues N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bridge/vekitbridge.h"
#include "cupsd_fixture.h"
#include "devsim_server.h"
#include "devsim_snmp.h"
#include "bridge_support.h"
#include "temp_home.h"

namespace {

double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int idleSeconds = 15;
    int queues = 101;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--idle-seconds"))
            idleSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--queues"))
            queues = std::atoi(argv[++i]);
    }
    QCoreApplication app(argc, argv);
    std::string why;
    if (!testsupport::CupsdFixture::available(&why)) {
        std::printf("bench_bridge: skipped (%s)\n", why.c_str());
        return 0;
    }
    testsupport::TempHome home;
    testsupport::CupsdFixture cupsd;
    if (!cupsd.start(&why)) {
        std::fprintf(stderr, "cupsd: %s\n", why.c_str());
        return 1;
    }
    cupsSetServer(nullptr);
    bridgetest::DeviceFarm farm;
    std::vector<std::unique_ptr<devsim::SnmpAgent>> agents;
    const std::string ppd = bridgetest::writePpd(cupsd.root());
    for (int i = 0; i < queues; ++i) {
        devsim::SimulatedDevice* dev = farm.add("V1.9");
        if (!dev) {
            std::fprintf(stderr, "no free loopback address\n");
            return 1;
        }
        auto agent = std::make_unique<devsim::SnmpAgent>(&dev->core());
        if (!agent->start(dev->address(), 161, &why)) {
            std::fprintf(stderr, "SNMP agent on %s: %s\n", dev->address().c_str(), why.c_str());
            return 1;
        }
        agents.push_back(std::move(agent));
        char name[16];
        std::snprintf(name, sizeof name, "bench%03d", i);
        if (!bridgetest::addQueue(name, "socket://" + dev->address(), ppd)) {
            std::fprintf(stderr, "lpadmin failed\n");
            return 1;
        }
    }

    for (const bool silent : {false, true}) {
        for (auto& a : agents)
            a->setSilent(silent);
        BridgeOptions o;
        o.worker.commandPort = farm.port();
        auto bridge = std::make_unique<VeKitBridge>(o);
        spin(4000);  // every watcher has polled at least once
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(idleSeconds * 1000);
        const double cpu = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0) * 100.0;
        QElapsedTimer quit;
        quit.start();
        bridge->teardown();
        const qint64 quitMs = quit.elapsed();
        std::printf("%-9s devices: %d watchers, idle CPU %.2f %% of a core, simulators included (target < 2 %%), quit to exit %lld ms "
                    "(target < 1000 ms)%s\n",
                    silent ? "silent" : "answering", queues, cpu, static_cast<long long>(quitMs),
                    bridge->threadsLeftRunning() ? ", threads left running" : "");
        std::fflush(stdout);
        if (bridge->threadsLeftRunning()) {
            std::_Exit(0);
        }
        bridge.reset();
    }
    return 0;
}
