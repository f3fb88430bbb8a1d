/*
 * Sends open, close, read and write calls to the TCP or USB functions according to the `type_io`
 * of a saved record. An open call saves its record, and the later calls rely on it, so an open has
 * to come first. The scan and control channels share that one record, so opening either redirects
 * both. A type other than 1 or 2 yields 0.
 */
#include "device_transport.h"

#include "driver_log.h"
#include "scan_waits.h"

namespace {
ZELMAR_Scanner gOpened{};
}

int Device_Open(const ZELMAR_Scanner& record) {
    LOG_INFO("Run into Device_Open\n");
    // Saved before the connection is tried, so a failed open also replaces the record, and
    // `Device_GetTypeIO` then reports the new type. Closing does not reset it.
    gOpened = record;
    if (record.type_io == 2) return TCPConnect(record.ipaddress, record.port, scanWaits().connect);
    if (record.type_io == 1) return USB_Open(record);
    return 0;
}

void Device_Close() {
    LOG_INFO("Run into Device_Close\n");
    if (gOpened.type_io == 2) TCPClose();
    else if (gOpened.type_io == 1) USB_Close();
}

size_t Device_Read(uint8_t* buffer, size_t length, int timeoutMs) {
    if (gOpened.type_io == 2) return TCPRead(buffer, length, timeoutMs);
    if (gOpened.type_io == 1) return USB_Read(buffer, length, timeoutMs);
    return 0;
}

size_t Device_Write(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (gOpened.type_io == 2) return TCPWrite(buffer, length, timeoutMs);
    if (gOpened.type_io == 1) return USB_Write(buffer, length, timeoutMs);
    return 0;
}

int gControlPort = 9100;

int Device_ControlOpen(const ZELMAR_Scanner& record) {
    LOG_INFO("Run into Device_ControlOpen\n");
    gOpened = record;
    // Uses `gControlPort` instead of the record's own port. `TCPConnect` holds one socket, so this
    // drops a scan connection that is still open over TCP.
    if (record.type_io == 2) return TCPConnect(record.ipaddress, gControlPort, scanWaits().connect);
    if (record.type_io == 1) return USB_DeviceOpen(record);
    return 0;
}

void Device_ControlClose() {
    LOG_INFO("Run into Device_ControlClose\n");
    if (gOpened.type_io == 2) TCPClose();
    else if (gOpened.type_io == 1) USB_DeviceClose();
}

size_t Device_ControlRead(uint8_t* buffer, size_t length, int timeoutMs) {
    if (gOpened.type_io == 2) return TCPRead(buffer, length, timeoutMs);
    if (gOpened.type_io == 1) return USB_ControlRead(buffer, length, timeoutMs);
    return 0;
}

size_t Device_ControlWrite(const uint8_t* buffer, size_t length, int timeoutMs) {
    if (gOpened.type_io == 2) return TCPWrite(buffer, length, timeoutMs);
    if (gOpened.type_io == 1) return USB_ControlWrite(buffer, length, timeoutMs);
    return 0;
}

int32_t Device_GetTypeIO() { return gOpened.type_io; }

int Device_Get1284DeviceId(char* buffer, int size) {
    LOG_INFO("Run into Device_Get1284DeviceId\n");
    if (buffer && size > 0) buffer[0] = 0;
    if (gOpened.type_io == 2) return getSNMP1284DeviceId(gOpened.ipaddress, buffer, size);
    if (gOpened.type_io == 1) return USB_Get1284DeviceId(buffer, size);
    return 0;
}
