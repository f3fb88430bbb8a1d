#pragma once
// The driver's transports, one device at a time: a dispatcher on the record's `type_io`
// (1 USB, 2 TCP), the USB scanner finder and channel (libusb), and the TCP channel.
// Reads and writes deliver every byte or fail (0). Time-outs in milliseconds.
#include <cstddef>
#include <cstdint>

#include "scanner_record.h"

int Device_Open(const ZELMAR_Scanner& record);  // 1 opened, 0 failed
void Device_Close();
size_t Device_Read(uint8_t* buffer, size_t length, int timeoutMs);
size_t Device_Write(const uint8_t* buffer, size_t length, int timeoutMs);

// The attached scanners of the model table, one record per scanner interface; the caller
// frees the array with delete[].
int USB_FindScanners(ZELMAR_Scanner** out);
int USB_Open(const ZELMAR_Scanner& record);
size_t USB_Read(uint8_t* buffer, size_t length, int timeoutMs);
size_t USB_Write(const uint8_t* buffer, size_t length, int timeoutMs);
void USB_Close();
// The read cache's size (tests make it small).
extern size_t gUsbCacheSize;

int TCPConnect(const char* address, int port, int timeoutMs);
size_t TCPRead(uint8_t* buffer, size_t length, int timeoutMs);
size_t TCPWrite(const uint8_t* buffer, size_t length, int timeoutMs);
void TCPClose();
// The open socket, -1 when none (for tests).
int TCPSocket();

// ---- Control channels, device ids, printer and network finders, hot-plug: nothing on
// the scanning path calls these.

// The control channel: TCP to the device's control port (`gControlPort`, 9100), or the
// first attached device of the model table whose maker, product and serial strings all
// equal the record's (no interface claimed). The record is kept as the open device.
int Device_ControlOpen(const ZELMAR_Scanner& record);  // 1 opened, 0 failed
void Device_ControlClose();
// Over TCP a stream read or write; over USB one vendor control transfer.
size_t Device_ControlRead(uint8_t* buffer, size_t length, int timeoutMs);
size_t Device_ControlWrite(const uint8_t* buffer, size_t length, int timeoutMs);
// The `type_io` of the record kept by the last open (0 before any).
int32_t Device_GetTypeIO();
// The IEEE 1284 device id of the open device (USB class request or SNMP v1 get), as a
// NUL-terminated text; its length, 0 when none was read.
int Device_Get1284DeviceId(char* buffer, int size);
extern int gControlPort;

int USB_DeviceOpen(const ZELMAR_Scanner& record);
void USB_DeviceClose();
// A write is a vendor request to the interface (0x41, 0x4D, 0x3C2B, 0); a stalled one
// counts as done. A read is a vendor request from the interface (0xC1, 0, 0, 0).
size_t USB_ControlWrite(const uint8_t* buffer, size_t length, int timeoutMs);
size_t USB_ControlRead(uint8_t* buffer, size_t length, int timeoutMs);
// The class request for the device id on the control handle (else the scanner handle).
int USB_Get1284DeviceId(char* buffer, int size);
// The device id text of a raw reply: a two-byte length that counts itself, big-endian,
// or little-endian when big-endian exceeds the buffer; kept within the bytes received
// and the buffer, always terminated. Its length.
int deviceIdFromReply(const uint8_t* reply, int received, char* buffer, int size);

// The attached printers (model table or the product line's vendor ids), one record per
// printer-class interface; the caller frees the array with delete[].
int USB_FindPrinters(ZELMAR_Scanner** out);

// Registers arrival and departure callbacks for the product line's vendor ids and handles
// USB events until `Hotplug_stop` (for ever in the driver); returns at once, logged, when
// libusb cannot report hot-plug events. 0 when it could not register.
int Hotplug_register();
void Hotplug_stop();

// The device id over SNMP v1 from the agent at `address` (UDP 161, `gSnmpPort`); the
// reply must come from there and carry the request's id. Its length, 0 when none.
int getSNMP1284DeviceId(const char* address, char* buffer, int size);
extern int gSnmpPort;
// The scanners of the model table that answer an SNMP v1 get broadcast from every IPv4
// interface: one record per address (`type_io` 2, the scanner port). delete[] the array.
int NET_FindScanners(ZELMAR_Scanner** out);
// Record of a network scanner from its address, device id fields and model table row
// (shared with the DNS-SD finder); texts cut to their fields.
void networkScannerRecord(const char* address, const char* maker, const char* model, const char* serial,
                          int32_t row, ZELMAR_Scanner* out);
// A value of a device id text ("KEY:value;..."); "" when absent.
void deviceIdField(const char* deviceId, const char* key, char* out, size_t size);

// A datagram socket of its own (apart from the TCP channel, so a search never drops an
// open connection) towards an address and port; a broadcast address enables broadcasting
// and binds to any local address. Reads take only datagrams from that address unless it
// is a broadcast; `from` gets the sender's dotted address when given.
int UDP_Open(const char* address, int port);
size_t UDP_Write(const uint8_t* buffer, size_t length, int timeoutMs);
// The same out of one interface only (a broadcast on each interface in turn).
size_t UDP_WriteVia(unsigned interfaceIndex, const uint8_t* buffer, size_t length, int timeoutMs);
size_t UDP_Read(uint8_t* buffer, size_t length, int timeoutMs, char* from = nullptr, size_t fromSize = 0);
void UDP_Close();
