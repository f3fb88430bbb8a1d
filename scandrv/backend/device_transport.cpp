#include "device_transport.h"

#include "driver_log.h"
#include "scan_waits.h"

namespace {
ZELMAR_Scanner gOpened{};
}

int Device_Open(const ZELMAR_Scanner& record) {
    LOG_INFO("Run into Device_Open\n");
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
