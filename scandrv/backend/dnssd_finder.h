#pragma once
// The network finder over DNS-SD: asks for "_printer._tcp.local." on every local address
// and keeps the services whose "usb_MDL" is a model of the table. No scan path calls it.
#include "scanner_record.h"

// One record per address (type_io 2, port 53010, "socket://<address>", "tcp <address>
// 53010-<model>"); the caller frees the array with delete[].
int NET_FindDNSSDScanners(ZELMAR_Scanner** out);
