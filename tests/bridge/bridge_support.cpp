/*
 * Sets up what a bridge test needs: simulated devices on loopback addresses, a cupsd with queues,
 * and a bridge whose signals a Probe records. In BridgeRig, startCupsd comes before addQueue,
 * which uses the fixture's directory, and devices come before startBridge, which hands the farm's
 * port to the bridge. Tests then send messages with ask and look at the frames the devices
 * received. When cupsd, a device or a queue cannot be set up, the reason is kept in skip_.
 */
#include "bridge_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>

#include <cstring>
#include <fstream>

#include "test_queues.h"
#include "qt_wait.h"

namespace bridgetest {

std::string writePpd(const std::string& dir, const std::string& model)
{
    // Hashing the model gives a valid file name whatever characters the model contains; the same
    // model maps to the same file.
    return testsupport::write_test_ppd(dir + "/" + std::to_string(std::hash<std::string>()(model)) + ".ppd", model,
                                       model + ", 1.0");
}

bool lpadmin(const std::vector<std::string>& args, std::string* error)
{
    return testsupport::run_lpadmin(args, error);
}

bool addQueue(const std::string& queue, const std::string& uri, const std::string& ppd)
{
    return lpadmin({"-p", queue, "-E", "-v", uri, "-P", ppd});
}

DeviceFarm::~DeviceFarm()
{
    for (auto& d : devices_)
        d->stop();
}

devsim::SimulatedDevice* DeviceFarm::add(const std::string& version)
{
    for (; nextHost_ < 250 * 2; ++nextHost_) {
        // Each third number covers 250 hosts: nextHost_ 249 gives 20 and 250, and 250 gives 21 and
        // 1.
        const int third = 20 + nextHost_ / 250;
        const std::string address = "127.0." + std::to_string(third) + "." + std::to_string(nextHost_ % 250 + 1);
        auto dev = std::make_unique<devsim::SimulatedDevice>();
        dev->core().setVersionText(version);
        // An address that cannot be used is passed over for good, since nextHost_ keeps its value
        // between calls.
        if (!dev->start(address, port_))
            continue;
        ++nextHost_;
        // The port of the first started device becomes the farm's, and later devices start on it,
        // because the bridge gets a single command port for all of them.
        if (port_ == 0)
            port_ = dev->port();
        devices_.push_back(std::move(dev));
        // The pointer stays valid when the vector grows, as the vector holds owning pointers; the
        // farm keeps ownership.
        return devices_.back().get();
    }
    return nullptr;
}

Probe::Probe(VeKitBridge* bridge)
{
    // Passing this as the context lets Qt drop the connection when the Probe is destroyed.
    QObject::connect(bridge, &VeKitBridge::sendMsgSignal, this,
                     [this](const QString& d, const QString& m, const QString& t) { messages.append({d, m, t}); });
    QObject::connect(bridge, &VeKitBridge::netCmdResult, this,
                     [this](int c, int r, const QVariant& data, const QString& ctrl) {
                         netResults.append({c, r, data, ctrl});
                     });
}

bool Probe::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    return testsupport::spin_until(done, timeoutMs);
}

// Gives the index of the first matching message at or after from, or -1 on timeout. One that was
// recorded before the call matches at once, so from decides which older messages are ignored.
int Probe::waitFor(const QString& msgID, int from, int timeoutMs)
{
    int found = -1;
    waitUntil(
        [&] {
            for (int i = from; i < messages.size(); ++i)
                if (messages[i].msgID == msgID) {
                    found = i;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

int Probe::count(const QString& msgID) const
{
    int n = 0;
    for (const Message& m : messages)
        n += m.msgID == msgID;
    return n;
}

QByteArray dataOf(const devsim::Frame& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.data.data()), int(f.data.size()));
}

std::vector<devsim::Frame> framesOf(devsim::SimulatedDevice* d, int command, int sub)
{
    std::vector<devsim::Frame> out;
    for (const devsim::Frame& f : d->core().frames())
        if (f.command == command && f.sub == sub)
            out.push_back(f);
    return out;
}

QByteArray accessCode(const char* digits)
{
    // The code is padded with zeros to 32 bytes: "1234" gives four digits and 28 zeros. No more
    // than 32 digits may be passed.
    QByteArray c(32, '\0');
    std::memcpy(c.data(), digits, std::strlen(digits));
    return c;
}

bool BridgeRig::startCupsd()
{
    std::string why;
    if (!testsupport::CupsdFixture::available(&why)) {
        skip_ = why;
        return false;
    }
    cupsd_ = std::make_unique<testsupport::CupsdFixture>();
    if (!cupsd_->start(&why)) {
        skip_ = "cupsd did not start: " + why;
        return false;
    }
    // Null makes libcups forget a server set earlier and return to its default choice, now that
    // the fixture is running.
    cupsSetServer(nullptr);
    return true;
}

devsim::SimulatedDevice* BridgeRig::addDevice(const std::string& version)
{
    devsim::SimulatedDevice* d = farm_.add(version);
    if (!d)
        skip_ = "no free loopback address for the simulated devices";
    return d;
}

bool BridgeRig::addQueue(const std::string& queue, const std::string& uri, const std::string& model)
{
    std::string error;
    // cupsd_ is used without a test, so startCupsd must have succeeded first.
    if (lpadmin({"-p", queue, "-E", "-v", uri, "-P", writePpd(cupsd_->root(), model)}, &error))
        return true;
    skip_ = "lpadmin failed for " + queue + ": " + error + cupsd_->readErrorLog();
    return false;
}

bool BridgeRig::startBridge(const std::function<void(BridgeOptions&)>& tune)
{
    BridgeOptions o;
    o.worker.commandPort = farm_.port();
    // 600000 ms is ten minutes; tune runs after these settings and can override them.
    o.worker.detectionIntervalMs = 600000;
    if (tune)
        tune(o);
    bridge_ = std::make_unique<VeKitBridge>(o);
    // The Probe can only attach to a finished bridge, so signals emitted inside the bridge's
    // constructor are not recorded.
    probe_ = std::make_unique<Probe>(bridge_.get());
    return true;
}

void BridgeRig::resetDevices()
{
    for (size_t i = 0; i < farm_.size(); ++i) {
        farm_.at(i)->core().clearFaults();
        farm_.at(i)->core().clearFrames();
    }
}

Message ask(VeKitBridge* bridge, Probe& probe, const QString& deviceID, const QString& msgID, const QString& json,
            const QString& replyID, int timeoutMs)
{
    // The position is taken before sending, because the reply may already be recorded when
    // msgSlotHandler returns. On timeout the caller gets an empty Message.
    const int from = probe.messages.size();
    bridge->msgSlotHandler(deviceID, msgID, json);
    const int at = probe.waitFor(replyID, from, timeoutMs);
    return at < 0 ? Message{} : probe.messages[at];
}

}  // namespace bridgetest
