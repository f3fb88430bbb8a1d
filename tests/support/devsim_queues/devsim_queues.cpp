/*
 * Puts simulated printers on loopback addresses, CUPS queues in front of them, and runs a QML test
 * host against both. start() brings up the private scheduler that addQueue() talks to, and
 * addDevice() supplies a listening device whose URI and model go into the queue. runQml() then
 * launches the host with CUPS_SERVER set to that scheduler's socket, so the pages under test see
 * these queues. addDevice() and unusedAddress() share the address counter next_.
 */
#include "devsim_queues.h"

#include "temp_home.h"
#include "test_queues.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace {

// `text` into a zero-filled field of the block.
void putField(std::vector<uint8_t>& block, size_t at, size_t size, const std::string& text)
{
    // A block that is too short, even an empty one, grows to hold the field.
    if (block.size() < at + size) block.resize(at + size, 0);
    // Cleared first, so a shorter text leaves no tail of the old one.
    std::fill(block.begin() + at, block.begin() + at + size, 0);
    // One byte stays zero as terminator: a 32-byte field takes at most 31 characters.
    std::copy_n(text.begin(), std::min(text.size(), size - 1), block.begin() + at);
}

}  // namespace

void SimDevice::setFirmwareInfo(const std::string& serial, const std::string& firmwareVersion)
{
    // Read, changed and written back whole, so the model that addDevice() put at 64 to 191
    // survives.
    std::vector<uint8_t> info = core().value(263, 4);
    putField(info, 32, 32, serial);
    putField(info, 192, 256, firmwareVersion);
    core().setValue(263, 4, info);
}

DevsimQueues::DevsimQueues(int thirdOctet) : third_(thirdOctet) {}

DevsimQueues::~DevsimQueues()
{
    // The agent holds a pointer to the device's core, so it stops first.
    for (auto& d : devices_) {
        if (d->agent) d->agent->stop();
        d->device.stop();
    }
    cupsd_.stop();
}

bool DevsimQueues::available(std::string* whyNot)
{
    if (geteuid() != 0) {
        if (whyNot) *whyNot = "the SNMP agents listen on port 161: needs root";
        return false;
    }
    return CupsdFixture::available(whyNot);
}

bool DevsimQueues::start(std::string* error) { return cupsd_.start(error); }

devsim::StatusRecord DevsimQueues::defaultStatus()
{
    devsim::StatusRecord st;
    st.tonerK(64).drum(88).printerStatus(0x00);
    return st;
}

SimDevice* DevsimQueues::addDevice(const std::string& model, const std::string& version,
                                   const devsim::StatusRecord& status)
{
    // next_ is a member, so an address that failed once is not tried again by a later call.
    for (; next_ < 250; ++next_) {
        const std::string address = "127.0." + std::to_string(third_) + "." + std::to_string(next_);
        auto d = std::make_unique<SimDevice>();
        d->model = model;
        d->core().setDeviceIdFields({{"MFG", "Zelmar"}, {"CMD", "PJL,ZJS"}, {"MDL", model}, {"CLS", "PRINTER"}});
        d->core().setStatus(status);
        d->core().setVersionText(version);
        std::vector<uint8_t> info = d->core().value(263, 4);
        putField(info, 64, 128, model);
        d->core().setValue(263, 4, info);
        if (!d->device.start(address, 9100)) continue;
        d->agent = std::make_unique<devsim::SnmpAgent>(&d->core());
        d->agent->setSysDescr(model);
        // Both ports must be on one address; if the agent fails, the device is given up too.
        if (!d->agent->start(address, 161)) {
            d->device.stop();
            continue;
        }
        // The return skips the loop's own increment.
        ++next_;
        devices_.push_back(std::move(d));
        // Each device has its own heap allocation, so the pointer stays valid while the vector
        // grows.
        return devices_.back().get();
    }
    return nullptr;
}

std::string DevsimQueues::unusedAddress() const
{
    return "127.0." + std::to_string(third_ + 1) + "." + std::to_string(next_);
}

std::string DevsimQueues::ppdFor(const std::string& model)
{
    return write_sim_ppd(cupsd_.makeFolder("ppd"), model);
}

bool DevsimQueues::addQueue(const std::string& name, const std::string& uri, const std::string& model,
                            std::string* error)
{
    // lpadmin finds the private scheduler through the CUPS_SERVER that the fixture's start() sets;
    // -E after -p enables the queue and lets it accept jobs.
    const CommandResult r = run_command({"lpadmin", "-p", name, "-E", "-v", uri, "-P", ppdFor(model)});
    if (r.exitCode != 0 && error) *error = name + ": " + r.err + r.out + cupsd_.readErrorLog();
    return r.exitCode == 0;
}

CommandResult DevsimQueues::runQml(const std::string& qmlFolder, const QmlRunOptions& options)
{
    const std::string home = make_temp_dir("pelk-devsim-qml");
    run_command({"mkdir", "-p", home + "/config/NewPELK", home + "/run"});
    run_command({"chmod", "700", home + "/run"});
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host starts.
    if (!options.configText.empty()) std::ofstream(home + "/config/NewPELK/NewPELK.conf") << options.configText;
    CommandOptions o;
    o.env = {{"HOME", home},
             {"XDG_CONFIG_HOME", home + "/config"},
             {"XDG_RUNTIME_DIR", home + "/run"},
             {"QT_QUICK_BACKEND", "software"},
             {"PELK_TEST_APP_CONTEXT", "1"},
             {"CUPS_SERVER", cupsd_.socketPath()}};
    o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    if (options.underXvfb)
        o.env.emplace_back("QT_QPA_PLATFORM", "xcb");
    else
        o.env.emplace_back("QT_QPA_PLATFORM", "offscreen");
    for (const auto& e : options.env) {  // the caller's value wins
        bool set = false;
        for (auto& d : o.env)
            if (d.first == e.first) set = true, d.second = e.second;
        if (!set) o.env.push_back(e);
    }
    o.timeoutMs = options.timeoutMs;
    std::vector<std::string> argv;
    // The wrappers nest from the outside in: ip netns exec, then the Xvfb script, then the host.
    if (!options.netns.empty()) argv = {"ip", "netns", "exec", options.netns};
    if (options.underXvfb) argv.insert(argv.end(), {"bash", source_path("tests/support/xvfb-screenshot.sh")});
    argv.push_back(helper_path(options.host));
    argv.push_back("-input");
    argv.push_back(source_path(qmlFolder));
    CommandResult r = run_command(argv, o);
    remove_tree(home);
    return r;
}

std::string DevsimQueues::passLine(const std::string& testCase, const std::string& function, const std::string& tag)
{
    return "PASS   : pelk_qml_tests::" + testCase + "::" + function + "(" + tag + ")";
}

}  // namespace testsupport
