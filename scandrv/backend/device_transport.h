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
