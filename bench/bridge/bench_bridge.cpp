// The bridge with 101 queues on simulated devices (the simulator program,
// answering SNMP on each address): the process's CPU while the watchers poll and nothing else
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
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bridge/vekitbridge.h"
#include "cupsd_fixture.h"
#include "run_command.h"
#include "bridge_support.h"
#include "temp_home.h"

namespace {

// Sums user and system time over all threads of this process. RUSAGE_SELF leaves out child
// processes, so the simulator's work stays out of the figure. Only the difference between two
// calls is of use.
double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Keeps the Qt event loop turning for at least `ms` milliseconds, so that queued signals and
// timers are served while the benchmark waits. It can overrun by a pass of the loop, and its own
// small cost is part of the measured CPU time.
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
    // The bound i + 1 < argc means that a flag given last, without a value, is ignored.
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
    // Drops any server name libcups holds for this thread, so that the next use looks up the
    // default again.
    cupsSetServer(nullptr);
    // The simulated devices run in a process of their own, so the figure is the bridge's alone.
    std::vector<std::string> addresses;
    std::vector<std::string> simArgs{testsupport::bin_path("devsim"), "--port", "0", "--snmp-port", "161",
                                     "--model", "Zelmar MZ1004DN", "--quiet"};
    const std::string ppd = bridgetest::writePpd(cupsd.root());
    for (int i = 0; i < queues; ++i) {
        const std::string address = "127.0.24." + std::to_string(i + 1);
        addresses.push_back(address);
        simArgs.push_back("--address");
        simArgs.push_back(address);
        char name[32];
        std::snprintf(name, sizeof name, "bench%03d", i);
        if (!bridgetest::addQueue(name, "socket://" + address, ppd)) {
            std::fprintf(stderr, "lpadmin failed\n");
            return 1;
        }
    }
    // These pointers borrow from the strings in simArgs, which must not change between here and
    // the exec.
    std::vector<const char*> simArgv;
    for (const std::string& a : simArgs)
        simArgv.push_back(a.c_str());
    simArgv.push_back(nullptr);
    const pid_t sim = ::fork();
    if (sim == 0) {
        ::execv(simArgv[0], const_cast<char* const*>(simArgv.data()));
        ::_exit(127);
    }
    // Time for the simulator to start and bind its addresses; nothing checks that it has.
    spin(1500);

    std::vector<int> silentSockets;
    // The answering round has to come first: the silent one stops the simulator to free the SNMP
    // port on the same addresses.
    for (const bool silent : {false, true}) {
        if (silent) {
            // Sockets on the SNMP port that never answer.
            ::kill(sim, SIGTERM);
            ::waitpid(sim, nullptr, 0);
            // The simulator has been reaped by now, so its ports are free to bind. A bound socket
            // that is never read swallows the requests, while a closed port would be answered with
            // an ICMP error and could fail a request early instead of letting it time out.
            for (const std::string& address : addresses) {
                const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(161);
                ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
                if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                    silentSockets.push_back(fd);
                else
                    ::close(fd);
            }
        }
        BridgeOptions o;
        auto bridge = std::make_unique<VeKitBridge>(o);
        spin(4000);  // every watcher has polled at least once
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(idleSeconds * 1000);
        // Divides by the time that really passed, as spin may overrun: 0.15 s of CPU over 15.0 s
        // gives 1.00 % of one core.
        const double cpu = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0) * 100.0;
        QElapsedTimer quit;
        quit.start();
        bridge->teardown();
        const qint64 quitMs = quit.elapsed();
        std::printf("%-9s devices: %d watchers, idle CPU %.2f %% of a core (target < 2 %%), quit to exit %lld ms "
                    "(target < 1000 ms)%s\n",
                    silent ? "silent" : "answering", queues, cpu, static_cast<long long>(quitMs),
                    bridge->threadsLeftRunning() ? ", threads left running" : "");
        // _Exit does not flush stdio, so the result line must be out before the branch below.
        std::fflush(stdout);
        // With threads still running, the process ends here without any destructors, the bridge's
        // included. When this happens in the answering round, no silent round follows.
        if (bridge->threadsLeftRunning()) {
            std::_Exit(0);
        }
        bridge.reset();
    }
    return 0;
}
