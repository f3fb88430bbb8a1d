#pragma once
// Device checks the filter carries for models that need them: the printer
// status from the device ID, and a printer-authentication query to a local
// helper. No job path calls them.
#include <cstddef>
#include <cstdint>

constexpr size_t kStatusRecordSize = 112;
constexpr const char* kPrinterAuthSocket = "/tmp/zelmar-printer-auth";
constexpr const char* kPrinterAuthAnswer = "GRANTED";

// Standard-alphabet Base64; stops at the first byte outside the alphabet or at
// '='. Writes at most outCapacity bytes and returns how many it wrote.
size_t Base64Decode(const char* text, uint8_t* out, size_t outCapacity);

// Finds "STS:" in a device ID and decodes the Base64 status after it into the
// record (zero-filled first). False when there is no "STS:".
bool decodStatus(const char* deviceId, uint8_t record[kStatusRecordSize]);

// Byte 9 of the status record (the printer status) from the backend's device
// ID; 0 when there is no answer or no status.
int getStatus();
bool isInErrorMode(int status);

struct StatusWatch {
    int (*readStatus)() = getStatus;
    void (*pause)(unsigned seconds) = nullptr;  // null: sleep()
    unsigned intervalSeconds = 3;
    int lastStatus = 0;
};
// Polls until the printer reports an error state; arg is a StatusWatch.
void* checkStatusThread(void* arg);

// Sends DEVICE_URI to the authentication helper on `socketPath` and waits for
// its answer. Only a helper running as root is asked.
bool printerAuthAt(const char* socketPath, void (*pause)(unsigned seconds));
bool printerAuth();
