#pragma once
// Shared pieces of the command-protocol tests: the real network channel
// pointed at a simulated device, a USB-style channel that hands frames to the
// simulator core the way vendor control transfers do, and a sleeper that
// records every wait instead of sleeping.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devsim_core.h"
#include "devsim_server.h"
#include "devsim_usb.h"
#include "device/deviceio.h"
#include "device/netio.h"
#include "device/zshell.h"

namespace prototest {

// Collects the waits an exchange asks for.
struct SleepLog {
    std::vector<int> waits;
    ZShell::Sleeper sleeper()
    {
        return [this](int ms) { waits.push_back(ms); };
    }
    int count(int ms) const
    {
        int n = 0;
        for (int w : waits)
            n += w == ms;
        return n;
    }
};

// A factory that always hands out its one network channel (or none).
class NetManager : public DeviceIOManager {
public:
    explicit NetManager(int readMs = 2000)
    {
        NetTimeouts t;
        t.connectMs = 2000;
        t.writeMs = 2000;
        t.readMs = readMs;
        net.setTimeouts(t);
    }
    DeviceIO* getDevice(Printer_struct*) override { return available ? &net : nullptr; }
    NetIO net;
    bool available = true;
};

// Control transfers over the simulator's USB endpoint: a write carries one
// whole frame, a read takes the device's next answer (cut to the buffer).
class SimUsbChannel : public DeviceIO {
public:
    explicit SimUsbChannel(devsim::DeviceCore* core) : endpoint(core) {}

    int type() override { return kDeviceTypeUsb; }
    int close() override
    {
        opened = false;
        return 0;
    }
    int write(char* data, int size) override
    {
        if (!opened)
            return -1;
        return endpoint.commandOut(reinterpret_cast<uint8_t*>(data), size);
    }
    int read(char* data, int size) override
    {
        ++reads;
        if (!opened)
            return -1;
        return endpoint.commandIn(reinterpret_cast<uint8_t*>(data), size);
    }
    int getDeviceId_without_open(char* data, int size) override
    {
        ++idReads;
        if (failDeviceId || size < 3)
            return -1;
        std::vector<uint8_t> block(size_t(size), 0);
        int n = endpoint.deviceId(block.data(), size);
        if (n < 2)
            return -1;
        int text = std::min(n - 2, size - 1);
        std::copy_n(block.begin() + 2, text, data);
        data[text] = 0;
        return 0;
    }
    int write_bulk(char*, int) override { return -1; }
    int read_bulk(char*, int) override { return -1; }
    int getDeviceId(char* data, int size) override { return getDeviceId_without_open(data, size); }
    int getScanPort() override { return 1; }
    void current_printer(Printer_struct*) override {}
    int open(int port) override
    {
        lastOpenPort = port;
        opened = true;
        return 0;
    }
    bool isConnected() override { return true; }
    QString getDeviceAddress() override { return QStringLiteral("001"); }

    devsim::UsbControlEndpoint endpoint;
    int reads = 0;
    int idReads = 0;
    int lastOpenPort = 0;
    bool failDeviceId = false;
};

class UsbManager : public DeviceIOManager {
public:
    explicit UsbManager(devsim::DeviceCore* core) : usb(core) {}
    DeviceIO* getDevice(Printer_struct*) override { return &usb; }
    SimUsbChannel usb;
};

inline Printer_struct printer_at(const std::string& address)
{
    Printer_struct p;
    p.name = p.queueName = QStringLiteral("sim");
    p.deviceUri = QStringLiteral("socket://") + QString::fromStdString(address);
    return p;
}

// A simulated device on a loopback address and a shell whose network channel
// points at it, the command path not yet open.
struct NetSession {
    explicit NetSession(const std::string& version = "V1.9", int readMs = 2000, const char* address = "127.0.0.2")
        : manager(readMs), shell(&manager)
    {
        dev.core().setVersionText(version);
        std::string error;
        started = dev.start(address, 0, &error);
        EXPECT_TRUE(started) << error;
        shell.setSleeper(sleeps.sleeper());
        shell.setCommandPort(dev.port());
        printer = printer_at(address);
    }
    devsim::SimulatedDevice dev;
    NetManager manager;
    SleepLog sleeps;
    ZShell shell;
    Printer_struct printer;
    bool started = false;
};

// Frames the device took in for one (command, sub-command).
inline std::vector<devsim::Frame> frames_of(const devsim::DeviceCore& core, int command, int sub)
{
    std::vector<devsim::Frame> out;
    for (const auto& f : core.frames())
        if (f.magicOk && f.command == command && f.sub == sub)
            out.push_back(f);
    return out;
}

// An access-code field: the digits, then zeros to 32 bytes.
inline std::vector<uint8_t> code_field(const std::string& digits)
{
    std::vector<uint8_t> f(32, 0);
    std::copy(digits.begin(), digits.end(), f.begin());
    return f;
}

}  // namespace prototest
