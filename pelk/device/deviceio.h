#pragma once
// The device channel: one interface over USB and TCP, so that the command
// protocol, the status readers and the scan engine never care which one
// a printer hangs on.
#include <QString>

#include "device/printer_struct.h"

// Results shared by every channel; 0 is success, -1 a general failure.
// Negative libusb error numbers pass through the USB channel unchanged.
constexpr int usb_error_printing = -100;    // the device's CUPS queue is printing
constexpr int usb_error_scanning = -101;    // another scanning program holds this device
constexpr int usb_error_usb_locked = -102;  // the session lock file cannot be locked

// Channel types, as DeviceManager::getDeviceType reports them.
constexpr int kDeviceTypeNone = 0;
constexpr int kDeviceTypeUsb = 1;
constexpr int kDeviceTypeNet = 2;

class DeviceIO {
public:
    virtual ~DeviceIO() = default;

    // 1 for USB, 2 for the network.
    virtual int type() = 0;
    // Ends the session; 0 when closed or already closed.
    virtual int close() = 0;
    // Command path: bytes written/read, or a negative code.
    virtual int write(char* data, int size) = 0;
    virtual int read(char* data, int size) = 0;
    // IEEE 1284 device ID (on the network also the sysObjectID in the second
    // half of `data`) without an open session; 0 or a negative code.
    virtual int getDeviceId_without_open(char* data, int size) = 0;
    // Data path (scanner, file transfers): bytes written/read, or a negative code.
    virtual int write_bulk(char* data, int size) = 0;
    virtual int read_bulk(char* data, int size) = 0;

    // resolve(printer), then open(port); a failed resolution is returned as is.
    virtual int open(Printer_struct* printer, int port);
    // Turns the printer's device URI into what the transport opens, stores the
    // channel's address in printer->connectTo and tells the channel its printer.
    virtual int resolve(Printer_struct* printer);
    virtual bool isConnected(Printer_struct* printer);
    // Empty when the resolution fails; the printer's connectTo when the
    // channel has no address of its own.
    virtual QString getDeviceAddress(Printer_struct* printer);
    // -1 when the resolution fails, else getDeviceId(data, size).
    virtual int getDeviceId(Printer_struct* printer, char* data, int size);

    virtual int getDeviceId(char* data, int size) = 0;
    // USB: the interface that carries the scanner (or -1); network: 53010.
    virtual int getScanPort() = 0;
    // The printer record this channel serves.
    virtual void current_printer(Printer_struct* printer) = 0;
    // USB: interface number (negative: claim none); network: TCP port.
    virtual int open(int port) = 0;
    // -1 for an empty URI, else stores it in `url` and returns 0; transports
    // override it and call this one at the end.
    virtual int resolveUrl(QString url);
    virtual bool isConnected() = 0;
    // "%03d" USB device address, or the IP address.
    virtual QString getDeviceAddress() = 0;

    bool isOpened() const { return opened; }
    const QString& resolvedUrl() const { return url; }

protected:
    QString url;          // the URI last resolved; empty until then
    bool opened = false;  // between a successful open and the next close
};

// Hands out channels; the command protocol, the scan engine and the status
// functions take one of these and never create channels themselves.
class DeviceIOManager {
public:
    virtual ~DeviceIOManager() = default;
    // The channel for this printer, owned by the manager; null when no
    // transport serves its URI.
    virtual DeviceIO* getDevice(Printer_struct* printer) = 0;
};
