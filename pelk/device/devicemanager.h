#pragma once
// Picks the channel for a printer from its device URI. It keeps one USB and
// one network channel and reuses them for every printer.
#include <QString>

#include "device/deviceio.h"

class UsbIO;
class NetIO;

class DeviceManager : public DeviceIOManager {
public:
    DeviceManager();
    ~DeviceManager() override;
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The channel for this printer, resolved when its URI differs from the
    // last one asked for; owned by the manager. Null when no channel serves it.
    DeviceIO* getDevice(Printer_struct* printer) override;

    // 0 none, 1 USB, 2 network.
    static int getDeviceType(QString uri);
    // A fresh, unresolved channel of the printer's type; the caller deletes it.
    static DeviceIO* new_device(Printer_struct* printer);

    UsbIO* usbChannel() const { return usbDevice; }
    NetIO* netChannel() const { return netDevice; }

private:
    DeviceIO* currentDevice = nullptr;
    UsbIO* usbDevice;
    NetIO* netDevice;
    QString lastUri;
    DeviceIO* lastDevice = nullptr;  // the channel resolved for lastUri
};
