#pragma once
// Shared pieces of the bridge tests: a private cupsd with queues of a
// supported model, simulated devices on 127.0.20.x sharing one command port,
// and a probe that records what the bridge says to the pages.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/vekitbridge.h"
#include "cupsd_fixture.h"
#include "devsim_server.h"
#include "temp_home.h"

namespace bridgetest {

// A PPD whose make-and-model is `model` (a supported one by default).
std::string writePpd(const std::string& dir, const std::string& model = "Zelmar MZ1004DN");
// lpadmin with an argument list; the tool's error output on failure.
bool lpadmin(const std::vector<std::string>& args, std::string* error = nullptr);
bool addQueue(const std::string& queue, const std::string& uri, const std::string& ppd);

// Simulated devices on loopback addresses that share one port (the command
// port the worker is told); an address already taken by another test is skipped.
class DeviceFarm {
public:
    ~DeviceFarm();
    // A new device with this version text; null when no address was free.
    devsim::SimulatedDevice* add(const std::string& version);
    uint16_t port() const { return port_; }
    std::string addressOf(size_t i) const { return devices_[i]->address(); }
    devsim::SimulatedDevice* at(size_t i) { return devices_[i].get(); }
    size_t size() const { return devices_.size(); }

private:
    std::vector<std::unique_ptr<devsim::SimulatedDevice>> devices_;
    uint16_t port_ = 0;
    int nextHost_ = 1;
};

struct Message {
    QString deviceID;
    QString msgID;
    QString text;
    QJsonDocument doc() const { return QJsonDocument::fromJson(text.toUtf8()); }
    QJsonObject obj() const { return doc().object(); }
};

// Records sendMsgSignal and netCmdResult of one bridge.
class Probe : public QObject {
public:
    explicit Probe(VeKitBridge* bridge);
    QList<Message> messages;
    struct Net {
        int cmd;
        int result;
        QVariant data;
        QString ctrl;
    };
    QList<Net> netResults;
    // Waits (running the event loop) until a message of this id comes after
    // position `from`; its index, or -1 after timeoutMs.
    int waitFor(const QString& msgID, int from = 0, int timeoutMs = 15000);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
    int count(const QString& msgID) const;
};

// The data of a frame a device received, and the frames of one command/sub-command.
QByteArray dataOf(const devsim::Frame& f);
std::vector<devsim::Frame> framesOf(devsim::SimulatedDevice* d, int command, int sub);
// An access code as the access-code forms carry it: the digits in 32 zero-padded bytes.
QByteArray accessCode(const char* digits);

// What a suite of device tests shares: a home of its own, a private cupsd,
// simulated devices, queues on them and one bridge. Each step returns false
// and leaves the reason in skip() when the suite cannot run here.
class BridgeRig {
public:
    bool startCupsd();
    devsim::SimulatedDevice* addDevice(const std::string& version);
    bool addQueue(const std::string& queue, const std::string& uri, const std::string& model = "Zelmar MZ1004DN");
    // The bridge on the farm's port with detections out of the way; `tune` may change more.
    bool startBridge(const std::function<void(BridgeOptions&)>& tune = {});
    // Every device without faults and received frames, for the next test.
    void resetDevices();

    const std::string& skip() const { return skip_; }
    testsupport::CupsdFixture* cupsd() { return cupsd_.get(); }
    DeviceFarm& farm() { return farm_; }
    VeKitBridge* bridge() { return bridge_.get(); }
    Probe* probe() { return probe_.get(); }

private:
    // Declared in the order they start: the bridge goes before the devices and cupsd it talks to.
    std::string skip_;
    testsupport::TempHome home_;
    std::unique_ptr<testsupport::CupsdFixture> cupsd_;
    DeviceFarm farm_;
    std::unique_ptr<VeKitBridge> bridge_;
    std::unique_ptr<Probe> probe_;
};

// The bridge's request and the reply it causes.
Message ask(VeKitBridge* bridge, Probe& probe, const QString& deviceID, const QString& msgID, const QString& json,
            const QString& replyID, int timeoutMs = 15000);

}  // namespace bridgetest
