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

// The bridge's request and the reply it causes.
Message ask(VeKitBridge* bridge, Probe& probe, const QString& deviceID, const QString& msgID, const QString& json,
            const QString& replyID, int timeoutMs = 15000);

}  // namespace bridgetest
