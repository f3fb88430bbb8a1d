/*
 * Reads a printer's status through the CUPS side channel and, separately, queries a local helper
 * over a Unix socket. For the status, the device ID is fetched, its STS: field cut out and
 * Base64-decoded, and one byte of the record returned; the watch loop repeats such a read until
 * the value counts as an error. The helper query connects, checks who is serving the socket, sends
 * the URI and polls for a reply, with false for a failure at any step.
 */
#include "devicechecks.h"

#include "debuglog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cups/sidechannel.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void pauseFor(void (*pause)(unsigned), unsigned seconds)
{
    if (pause)
        pause(seconds);
    else
        ::sleep(seconds);
}

}  // namespace

size_t Base64Decode(const char* text, uint8_t* out, size_t outCapacity)
{
    size_t written = 0;
    unsigned acc = 0;
    int bits = 0;
    for (const char* p = text; *p && written < outCapacity; ++p) {
        const int v = base64Value(*p);
        if (v < 0)
            break;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        // A byte is ready once 8 bits are held; the rest wait in acc. For "QU", 16 and 20 make
        // 1044 with 12 bits: 1044 >> 4 writes 65 and 4 bits stay.
        if (bits >= 8) {
            bits -= 8;
            out[written++] = static_cast<uint8_t>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    return written;
}

bool decodStatus(const char* deviceId, uint8_t record[kStatusRecordSize])
{
    std::memset(record, 0, kStatusRecordSize);
    const char* sts = deviceId ? std::strstr(deviceId, "STS:") : nullptr;
    if (!sts)
        return false;
    std::string copy(sts + 4);
    const size_t end = copy.find(';');
    if (end != std::string::npos)
        copy.resize(end);
    copy += "====";
    Base64Decode(copy.c_str(), record, kStatusRecordSize);
    return true;
}

int getStatus()
{
    char answer[2048];
    // One byte is held back so that the terminator fits even when the answer fills the buffer.
    int length = sizeof answer - 1;
    if (cupsSideChannelDoRequest(CUPS_SC_CMD_GET_DEVICE_ID, answer, &length, 1.0) != CUPS_SC_STATUS_OK ||
        length <= 0)
        return 0;
    answer[length] = '\0';
    uint8_t record[kStatusRecordSize];
    if (!decodStatus(answer, record))
        return 0;
    debugLog("PrinterStatus=%d\n", record[9]);
    // Byte 9 needs 14 Base64 characters (84 bits). A shorter field leaves it at the zero fill, the
    // same value as no answer.
    return record[9];
}

bool isInErrorMode(int status) { return status >= 186; }

void* checkStatusThread(void* arg)
{
    auto* watch = static_cast<StatusWatch*>(arg);
    for (;;) {
        // Stored before the test, so the status that ended the loop remains in the watch. Nothing
        // else ends it: a failed read gives 0 and polling goes on, so the watch must outlive the
        // thread.
        watch->lastStatus = watch->readStatus();
        if (isInErrorMode(watch->lastStatus))
            break;
        pauseFor(watch->pause, watch->intervalSeconds);
    }
    return nullptr;
}

bool printerAuthAt(const char* socketPath, void (*pause)(unsigned))
{
    debugLog("__AUTH__\n");
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        debugLog("Request socket failed %s\n", std::strerror(errno));
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath, sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        debugLog("connect socket failed %s\n", std::strerror(errno));
        close(fd);
        return false;
    }
    // Anyone can bind a name under /tmp: only a root helper gets the device URI
    // and is believed.
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != 0) {
        debugLog("Auth refused: %s is not served by a root process\n", socketPath);
        close(fd);
        return false;
    }
    const char* uri = std::getenv("DEVICE_URI");
    const std::string message = uri ? uri : "";
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) < 0) {
        debugLog("send failed %s\n", std::strerror(errno));
        close(fd);
        return false;
    }
    char reply[1025];
    ssize_t n = 0;
    // Ten non-blocking tries with nine pauses between them wait about nine seconds at most.
    for (int attempt = 0; attempt < 10; ++attempt) {
        n = recv(fd, reply, sizeof reply - 1, MSG_DONTWAIT);
        if (n > 0)
            break;
        // recv may have returned -1, and n later indexes the terminator in reply.
        n = 0;
        if (attempt < 9)
            pauseFor(pause, 1);
    }
    close(fd);
    reply[n] = '\0';
    debugLog("Auth %s\n", reply);
    // Compares only the prefix, so an answer with a trailing newline also passes.
    return n > 0 && std::strncmp(reply, kPrinterAuthAnswer, std::strlen(kPrinterAuthAnswer)) == 0;
}

bool printerAuth() { return printerAuthAt(kPrinterAuthSocket, nullptr); }
