// Ending the process: watchers on silent devices and a running scan end with
// exit code 0 (not an abort), the scan cancelled first; a worker that ignores
// the cancel is logged and left, and the process still ends cleanly.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "bridge_support.h"
#include "run_command.h"
#include "temp_home.h"

using namespace bridgetest;

namespace {

// UDP sockets on the SNMP port of each device address that never answer.
class SilentAgents {
public:
    ~SilentAgents()
    {
        for (int fd : fds)
            ::close(fd);
    }
    // Keeps a UDP socket bound to the SNMP port of the address, so queries sent there go
    // unanswered instead of bringing back a port-unreachable error. Returns false when the bind
    // fails, for example because the address is taken or the user may not use a port below 1024.
    bool add(const std::string& address)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(161);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return false;
        }
        // From here on the destructor closes the descriptor; a failed bind has closed its own
        // above.
        fds.push_back(fd);
        return true;
    }
    std::vector<int> fds;
};

class Exit : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!testsupport::CupsdFixture::available(&why))
            GTEST_SKIP() << why;
        cupsd = std::make_unique<testsupport::CupsdFixture>();
        ASSERT_TRUE(cupsd->start(&why)) << why;
        const std::string ppd = writePpd(cupsd->root());
        ASSERT_TRUE(addQueue("scanner", "socket://127.0.21.241", ppd));
        int silent = 0;
        for (int i = 1; i <= 60 && silent < 20; ++i) {
            const std::string address = "127.0.23." + std::to_string(i);
            if (!agents.add(address))
                continue;
            ASSERT_TRUE(addQueue("silent" + std::to_string(++silent), "socket://" + address, ppd));
        }
        ASSERT_EQ(silent, 20);
    }
    testsupport::CommandResult runProbe(const std::vector<std::string>& args)
    {
        // The probe runs as a process of its own, because its exit code and its teardown are what
        // the tests look at.
        std::vector<std::string> argv{testsupport::bin_path("../tests/bridge_exit_probe")};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::CommandOptions o;
        o.timeoutMs = 60000;
        o.env.push_back({"CUPS_SERVER", cupsd->socketPath()});
        o.env.push_back({"HOME", home.path()});
        return testsupport::run_command(argv, o);
    }
    testsupport::TempHome home;
    std::unique_ptr<testsupport::CupsdFixture> cupsd;
    SilentAgents agents;
};

TEST_F(Exit, silentDevicesAndARunningScanEndWithExitZeroTheScanCancelledFirst)
{
    const auto r = runProbe({});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The 21 watchers are the 20 silent queues plus the scanner queue.
    EXPECT_NE(r.out.find("scan running, watchers 21"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("torn down: scans cancelled 1, worker left 0, threads left 0"), std::string::npos) << r.out;
    // The scan's cancel comes before the watchers are stopped.
    const size_t cancelled = r.err.find("stand-in scan cancelled");
    const size_t watchersStopped = r.err.find("App terminate worker!");
    // Both texts must be found before they are compared: npos is the largest size_t, so a missing
    // terminate line would pass the comparison.
    ASSERT_NE(watchersStopped, std::string::npos) << r.err;
    ASSERT_NE(cancelled, std::string::npos) << r.err;
    EXPECT_LT(cancelled, watchersStopped);
}

TEST_F(Exit, aWorkerIgnoringTheCancelIsLoggedAndLeftAndTheProcessStillEndsCleanly)
{
    // With a wait of 300 ms the worker is given up soon, well inside the probe's limit of 60 s.
    // One thread left is the expected result here, where the other test expects none.
    const auto r = runProbe({"--ignore-cancel", "--worker-wait-ms", "300"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("worker left 1, threads left 1"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the worker thread did not end in time"), std::string::npos) << r.err;
}

}  // namespace
