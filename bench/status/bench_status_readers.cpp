// 101 status readers polling network printers whose SNMP agents (the device
// simulator's) answer on 101 loopback addresses, one in five of them silent.
// Prints the readers' CPU time as % of one core, their wake-ups per second and
// the time to stop them all. Everything below the reader counts: channel
// creation, URI resolution, settings look-ups, the SNMP exchange.
//
//   bench_status_readers [--seconds N] [--readers N] [--base 127.0.11.]
// Needs root (the client asks on UDP 161); prints a note and exits 0 elsewhere.
#include "devsim_core.h"
#include "devsim_snmp.h"
#include "devsim_status.h"

#include "status/statusreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;  // voluntary and involuntary context switches: each is a wake-up
};

Usage usageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Usage out;
    out.cpuSeconds = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
    out.switches = u.ru_nvcsw + u.ru_nivcsw;
    return out;
}

// The agents live in a child process, so their work is not counted.
pid_t startAgents(const std::string& base, int count, int readyFd)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<std::unique_ptr<devsim::DeviceCore>> cores;
    std::vector<std::unique_ptr<devsim::SnmpAgent>> agents;
    int started = 0;
    for (int i = 0; i < count; ++i) {
        auto core = std::make_unique<devsim::DeviceCore>();
        core->setDeviceIdFields({{"MFG", "Zelmar"}, {"MDL", "PZ2934DN"}});
        devsim::StatusRecord st;
        st.tonerK(static_cast<uint8_t>(i % 100)).printerStatus(3);
        core->setStatus(st);
        auto agent = std::make_unique<devsim::SnmpAgent>(core.get());
        agent->setSilent(i % 5 == 4);
        std::string error;
        if (agent->start(base + std::to_string(10 + i), 161, &error))
            ++started;
        else
            std::fprintf(stderr, "agent %s%d: %s\n", base.c_str(), 10 + i, error.c_str());
        cores.push_back(std::move(core));
        agents.push_back(std::move(agent));
    }
    char c = started == count ? 'y' : 'n';
    if (write(readyFd, &c, 1) != 1)
        _exit(1);
    pause();  // until the bench ends it
    _exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 60;
    int count = 101;
    std::string base = "127.0.11.";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--readers"))
            count = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--base"))
            base = argv[i + 1];
    }
    if (geteuid() != 0) {
        std::printf("bench_status_readers: skipped, the SNMP client asks on port 161 (needs root)\n");
        return 0;
    }
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    const pid_t agents = startAgents(base, count, ready[1]);
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') {
        std::fprintf(stderr, "bench_status_readers: the agents did not all start\n");
        kill(agents, SIGTERM);
        waitpid(agents, nullptr, 0);
        return 1;
    }

    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);

    QList<Printer_struct> list;
    for (int i = 0; i < count; ++i) {
        Printer_struct p;
        p.queueName = QStringLiteral("q%1").arg(i, 3, 10, QLatin1Char('0'));
        p.name = QStringLiteral("Printer ") + p.queueName;
        p.makeAndModel = QStringLiteral("Zelmar PZ2934DN");
        p.deviceUri = QStringLiteral("socket://") + QString::fromStdString(base) + QString::number(10 + i);
        list << p;
    }
    std::vector<std::unique_ptr<CurrentStatusReader>> readers;
    for (const Printer_struct& p : list) {
        auto r = std::make_unique<CurrentStatusReader>(nullptr, false);
        r->setPrinters(list);
        r->set_current_printer(p.queueName);
        readers.push_back(std::move(r));
    }
    for (auto& r : readers)
        r->start();

    // One poll period to settle, then the measured window.
    QThread::sleep(4);
    const Usage before = usageNow();
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const Usage after = usageNow();
    const double elapsed = wall.nsecsElapsed() / 1e9;

    int connected = 0, offline = 0;
    for (auto& r : readers) {
        const PrinterInfo_struct info = r->get_current_printer_info();
        if (info.printer.isConnected)
            ++connected;
        else if (info.printer.status == 241)
            ++offline;
    }

    QElapsedTimer stopClock;
    stopClock.start();
    for (auto& r : readers)
        r->stopAsync();
    for (auto& r : readers)
        r->wait();
    const double stopMs = stopClock.nsecsElapsed() / 1e6;

    kill(agents, SIGTERM);
    waitpid(agents, nullptr, 0);

    const double cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed;
    const double wakeups = (after.switches - before.switches) / elapsed;
    std::printf("status readers: %d readers, %d answering, %d offline, %.1f s measured\n", count, connected, offline,
                elapsed);
    std::printf("  cpu: %.2f %% of one core (target < 2 %%)\n", cpuPercent);
    std::printf("  wake-ups: %.1f per second\n", wakeups);
    std::printf("  stop all: %.1f ms (target within 1000 ms)\n", stopMs);
    return 0;
}
