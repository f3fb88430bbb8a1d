#pragma once
// Free helpers that ask CUPS (and, for USB ids, libusb) about print queues.
// They keep no state between calls and may run on any thread.
#include <QString>

#include <functional>

#include "device/printer_struct.h"

using cups_printer_cb = int (*)(void* context, Printer_struct* printer);

// What cups_get_printers hands through CUPS to its destination callback.
struct dest_cb_user_data {
    cups_printer_cb callback = nullptr;
    void* context = nullptr;
};

// One record per local queue (file:// queues and queues without a printer URI
// are left out), handed to `callback` on the calling thread. 0 when CUPS
// listed the queues, -1 when it could not be asked, -2 for a null callback.
int cups_get_printers(cups_printer_cb callback, void* context);

// Resolves a network-service URI into one a channel can open ("socket://addr",
// or "ippusb://..." for an IPP-over-USB device served here). 0, or -1 when the
// URI or its host does not resolve within the deadline.
int cups_resolve_uri(const char* uri, char* out, int size);
// The same with a deadline of the caller's choice.
int cups_resolve_uri(const char* uri, char* out, int size, int timeoutMs);

// 1 when a queue printing to exactly this device URI is processing a job, or
// when CUPS could not be asked; 0 otherwise and for a null URI.
int cups_get_printer_status(const char* uri);

// The maker's USB printers for device setup; the count that the USB
// enumeration reported.
int cups_get_all_printers(std::function<void(QString name, QString uri, QString serial, int vid, int pid)> callback);

// USB vendor and product id of the attached maker's device with this serial;
// the out-parameters are written only when a device matches.
void get_usb_device_info(const char* serial, int* vid, int* pid);

// Whether a device URI names a network service (dnssd, ipp, ipps, ippusb)
// rather than the device itself.
bool is_service_uri(const QString& uri);

// The serial of a device URI: the text after "?serial=" up to the next "&".
QString serial_from_device_uri(const QString& uri);
