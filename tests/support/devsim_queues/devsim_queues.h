#pragma once
// Pages on the real bridge against simulated devices: a private cupsd whose
// queues lead to devsim devices, each on its own loopback address at the
// product's command port 9100 with its SNMP agent on 161 (so it needs root),
// and runs of a QML test host over a folder of tests with the environment
// that points it at them.
//
//     testsupport::DevsimQueues rig;
//     if (!rig.available(&why)) GTEST_SKIP() << why;
//     ASSERT_TRUE(rig.start(&why)) << why;
//     auto* dev = rig.addDevice("Zelmar MZ1004DN", "V2.1.3");   // null: no free address
//     ASSERT_TRUE(rig.addQueue("Front-Desk", *dev, &why)) << why;
//     auto run = rig.runQml("tests/pages/e2e/advanced", {{"PELK_E2E_QUEUE", "Front-Desk"}});
//     EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
//     dev->device.core().frames();                               // what reached the device
#include "cupsd_fixture.h"
#include "devsim_server.h"
#include "devsim_snmp.h"
#include "devsim_status.h"
#include "run_command.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct SimDevice {
    devsim::SimulatedDevice device;
    std::unique_ptr<devsim::SnmpAgent> agent;
    std::string model;
    std::string address() const { return device.address(); }
    std::string uri() const { return "socket://" + device.address() + ":9100"; }
    devsim::DeviceCore& core() { return device.core(); }
    // The information block (263/4) the device-information page reads: serial number
    // and firmware version (the model is set by addDevice).
    void setFirmwareInfo(const std::string& serial, const std::string& firmwareVersion);
};

struct QmlRunOptions {
    std::vector<std::pair<std::string, std::string>> env;  // added to the host's environment
    std::string host = "pelk_qml_test_host";               // a helper program of the tests folder
    bool underXvfb = false;  // in a real window (xvfb-screenshot.sh, QT_QPA_PLATFORM=xcb)
    int timeoutMs = 240000;
    std::string configText;  // the settings file the host starts with (NewPELK.conf)
    std::string netns;       // a network namespace of the test's own to run in (ip netns exec)
};

class DevsimQueues {
public:
    // Devices take addresses 127.0.<thirdOctet>.N, N moving on past those other tests hold.
    explicit DevsimQueues(int thirdOctet = 90);
    ~DevsimQueues();
    DevsimQueues(const DevsimQueues&) = delete;
    DevsimQueues& operator=(const DevsimQueues&) = delete;

    // Root (port 161) and cupsd.
    static bool available(std::string* whyNot = nullptr);
    bool start(std::string* error = nullptr);
    CupsdFixture& cupsd() { return cupsd_; }

    // A device reporting `model` (device ID and sysDescr) and `version` ("" for none),
    // its status record `status`; null when no address was free. It listens in the
    // calling thread's network namespace.
    SimDevice* addDevice(const std::string& model, const std::string& version = "V1.9",
                         const devsim::StatusRecord& status = defaultStatus());
    static devsim::StatusRecord defaultStatus();
    // An address past every device's, with nothing behind it.
    std::string unusedAddress() const;

    // A queue with the simulator's PPD renamed to `model`.
    bool addQueue(const std::string& name, const std::string& uri, const std::string& model,
                  std::string* error = nullptr);
    bool addQueue(const std::string& name, const SimDevice& device, std::string* error = nullptr)
    {
        return addQueue(name, device.uri(), device.model, error);
    }
    // That PPD, written into the fixture's folder.
    std::string ppdFor(const std::string& model);

    // Runs the host over the QML tests of `qmlFolder` (relative to the source tree) in a
    // private HOME with the application's context (PELK_TEST_APP_CONTEXT) and CUPS_SERVER
    // of this cupsd. The HOME is removed afterwards.
    CommandResult runQml(const std::string& qmlFolder, const QmlRunOptions& options = {});
    CommandResult runQml(const std::string& qmlFolder, const std::vector<std::pair<std::string, std::string>>& env)
    {
        QmlRunOptions o;
        o.env = env;
        return runQml(qmlFolder, o);
    }

    // The line Qt Quick Test prints for a passed test function (a data row's tag in
    // the brackets), to look for in `out`.
    static std::string passLine(const std::string& testCase, const std::string& function, const std::string& tag = {});

private:
    CupsdFixture cupsd_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    int third_;
    int next_ = 2;
};

}  // namespace testsupport
