#include "device/devicemanager.h"

#include <cstring>

#include "device/cupshelpers.h"
#include "device/netio.h"
#include "device/usbio.h"

DeviceManager::DeviceManager() : usbDevice(new UsbIO), netDevice(new NetIO) {}

DeviceManager::~DeviceManager()
{
    delete usbDevice;
    delete netDevice;
}

int DeviceManager::getDeviceType(QString uri)
{
    if (uri.startsWith(QLatin1String("usb://")) || uri.startsWith(QLatin1String("ippusb://")))
        return kDeviceTypeUsb;
    char resolved[1024] = {};
    if (cups_resolve_uri(uri.toUtf8().constData(), resolved, sizeof(resolved)) != 0)
        return kDeviceTypeNone;
    return std::strncmp(resolved, "ippusb", 6) == 0 ? kDeviceTypeUsb : kDeviceTypeNet;
}

DeviceIO* DeviceManager::getDevice(Printer_struct* printer)
{
    if (!printer)
        return nullptr;
    switch (getDeviceType(printer->deviceUri)) {
    case kDeviceTypeUsb: currentDevice = usbDevice; break;
    case kDeviceTypeNet: currentDevice = netDevice; break;
    default: currentDevice = nullptr; break;
    }
    // Resolved again whenever the URI or the channel serving it changed, so a
    // channel never works with the resolution made for another printer.
    if (printer->deviceUri != lastUri || currentDevice != lastDevice) {
        lastUri = printer->deviceUri;
        lastDevice = currentDevice;
        // A failed resolution is resolved again next time rather than reused.
        if (!currentDevice || currentDevice->resolve(printer) != 0) {
            lastUri.clear();
            lastDevice = nullptr;
        }
    }
    return currentDevice;
}

DeviceIO* DeviceManager::new_device(Printer_struct* printer)
{
    if (!printer)
        return nullptr;
    switch (getDeviceType(printer->deviceUri)) {
    case kDeviceTypeUsb: return new UsbIO;
    case kDeviceTypeNet: return new NetIO;
    default: return nullptr;
    }
}
