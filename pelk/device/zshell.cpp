/*
 * Carries out numbered commands with a printer as framed request and reply exchanges over a
 * channel obtained from the device manager. open() must come first: it picks the channel and,
 * unless a 2.x version is already known for the same URI, asks the device for its protocol
 * version. A command is built into a frame, written, and read back with pauses and retries that
 * depend on the transport. Settings that need administrator rights go the same way with the access
 * code appended to their data.
 */
#include "device/zshell.h"

#include <QSettings>
#include <QThread>
#include <cstring>
#include <vector>

#include "app/logtofile.h"
#include "device/zshell_frame.h"

namespace {

constexpr int kUsbAfterWriteMs = 200;
constexpr int kUsbAfterReadMs = 250;
constexpr int kBusyWaitMs = 1000;
constexpr int kApScanWaitMs = 5000;
constexpr int kReadsPerAttempt = 3;
// One busy reply raises the read limit from 3 to 30 for the rest of that attempt. A USB device
// that stays busy costs 30 x (250 + 1000) ms after the 200 ms write pause, so two attempts take
// about 75 s plus transfer time.
constexpr int kReadsWhenBusy = 30;
constexpr int kAttempts = 2;
constexpr int kDeviceIdBuffer = 1460;

bool is_six_digits(const QString& s)
{
    if (s.size() != 6)
        return false;
    for (QChar c : s) {
        // Only ASCII digits pass, not those of other scripts, so each character becomes exactly
        // one Latin-1 byte in adminAccessCode().
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace

ZShell::ZShell(DeviceIOManager* manager) : manager(manager)
{
    version[0] = version[1] = version[2] = -1;
    sleeper = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

void ZShell::setSleeper(Sleeper s)
{
    // An empty function brings back the real sleep, so sleepMs() always has something to call.
    sleeper = s ? std::move(s) : Sleeper([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
}

void ZShell::sleepMs(int ms)
{
    sleeper(ms);
}

int ZShell::cmd_format_lookup(int command, int sub, int* direction, int* size)
{
    return zshell::cmd_format_lookup(command, sub, direction, size);
}

int ZShell::open(Printer_struct* printer)
{
    if (!printer)
        return -1;
    // A version belongs to one device URI. Reopening the same printer keeps it and, for 2.x, saves
    // the query.
    if (printer->deviceUri != lastUri)
        version[0] = version[1] = version[2] = -1;

    DeviceIO* channel = manager ? manager->getDevice(printer) : nullptr;
    if (!channel) {
        // No transport for this printer: commands must not reach an old session's channel.
        device = nullptr;
        tqlog("get device fail");
        return -1;
    }
    device = channel;
    int port = device->type() == kDeviceTypeNet ? commandPort : -1;
    int ret = device->open(printer, port);
    if (ret == 0 && !isMajorV2())
        zshell_version_get();
    // Stored even when the open failed: the version was already reset if the URI changed, so no
    // other printer's version can be taken for this one's. A failed version query does not change
    // ret either.
    lastUri = printer->deviceUri;
    return ret;
}

bool ZShell::isMajorV2() const
{
    return version[0] == 2 && version[1] >= 0 && version[2] >= 0;
}

int ZShell::close()
{
    if (!device)
        return -1;
    return device->close();
}

int ZShell::zshell_version_get()
{
    // Reset before the query, so a failure leaves -1 in all three places and the next open() asks
    // again.
    version[0] = version[1] = version[2] = -1;
    char block[32] = {};
    int ret = zshell_cmd(263, 7, block, sizeof block);
    if (ret == 0)
        zshell::parse_version(block, sizeof block, version);
    tqlog("=====> zshellversion %d.%d.%d", version[0], version[1], version[2]);
    return ret;
}

int ZShell::device_init(DeviceIO* channel)
{
    if (!channel)
        return -1;
    int t = channel->type();
    if (t == kDeviceTypeNet)
        return 0;
    if (t != kDeviceTypeUsb)
        return -1;
    // Reading the device ID first wakes the command path of USB devices.
    std::vector<char> id(kDeviceIdBuffer, 0);
    // Only the act of reading matters: the ID is thrown away and a failed fallback read is
    // ignored, so the exchange goes ahead either way.
    if (channel->getDeviceId_without_open(id.data(), kDeviceIdBuffer) != 0)
        channel->read(id.data(), kDeviceIdBuffer);
    return 0;
}

// Returns kNoChannel without a channel, kNotInTable for an unknown command, and -1 when the block
// does not fit or the exchange fails. Otherwise a set command returns the device's own result
// byte, 0 to 255, and other commands return 0 with size bytes copied to data.
int ZShell::zshell_cmd(int command, int sub, void* data, int size)
{
    if (!device)
        return kNoChannel;
    zshell::Request request;
    int built = zshell::build_request(command, sub, data, size, &request);
    if (built == -6)
        return kNotInTable;
    if (built != 0) {
        tqlog("zshell cmd %d/%d: a data block of %d bytes does not fit a frame of %d bytes, not sent",
              command, sub, size, zshell::kMaxFrameSize);
        return -1;
    }
    std::vector<char> reply(static_cast<size_t>(request.replySize), 0);
    int ret = writeThenRead(request.frame.data(), static_cast<int>(request.frame.size()), reply.data(),
                            request.replySize);
    if (ret != 0 || !zshell::has_magic(reply.data(), request.replySize))
        return -1;
    // The cast keeps the result non-negative: where char is signed, a byte of 255 would otherwise
    // read as -1 and look like a failed exchange.
    if (request.direction == zshell::kDirectionSet)
        return static_cast<unsigned char>(reply[10]);
    if (data && size > 0)
        std::memcpy(data, reply.data() + zshell::kHeaderSize, static_cast<size_t>(size));
    return 0;
}

int ZShell::writeThenRead(char* request, int requestSize, char* reply, int replySize)
{
    if (!device)
        return -1;
    // Nothing over the protocol's frame size goes out, and nothing shorter than a header.
    if (!request || !reply || requestSize < zshell::kHeaderSize || requestSize > zshell::kMaxFrameSize ||
        replySize < zshell::kHeaderSize || replySize > zshell::kMaxFrameSize) {
        tqlog("zshell: exchange of %d request and %d reply bytes refused", requestSize, replySize);
        return -1;
    }
    // A zero-padded copy, so the command tests below read zeros, not foreign memory, when the
    // request is as short as a bare header.
    char work[zshell::kMaxFrameSize] = {};
    std::memcpy(work, request, static_cast<size_t>(requestSize));

    int ret = device_init(device);
    if (ret != 0)
        return ret;

    const bool usb = device->type() == kDeviceTypeUsb;
    const auto* w = reinterpret_cast<const unsigned char*>(work);
    // The command number is little-endian: bytes 7 and 1 give 7 + 256 = 263.
    const int command = w[4] | (w[5] << 8);
    const uint8_t sub = w[10];
    // A 255 at data offset 33 skips the long wait; any other value, including the zero padding,
    // asks for it before each round of reads.
    const bool freshApList = command == zshell::kApListCommand && sub == zshell::kApListSub &&
                             w[zshell::kHeaderSize + 33] != 255;

    int result = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int written = device->write(work, requestSize);
        // A network write must be complete or the attempt is used up without reading. Over USB the
        // count is not judged; the reply decides.
        if (!usb && written != requestSize) {
            // A short write is a failure, not a byte count the caller could take for a device code.
            result = written < 0 ? written : -1;
            continue;
        }
        if (usb)
            sleepMs(kUsbAfterWriteMs);
        if (freshApList) {
            tqlog("Try to get wifi ap list, need waiting for more seconds...");
            sleepMs(kApScanWaitMs);
        }
        result = -1;
        int limit = kReadsPerAttempt;
        for (int reads = 0; reads < limit;) {
            // Cleared before each read, so that bytes of an earlier reply cannot complete a
            // shorter one.
            std::memset(reply, 0, static_cast<size_t>(replySize));
            int got = device->read(reply, replySize);
            ++reads;
            if (usb)
                sleepMs(kUsbAfterReadMs);
            int code = -1;
            zshell::ReplyKind kind = zshell::check_reply(reply, got, replySize, sub, &code);
            if (kind == zshell::ReplyKind::Accepted) {
                result = code;
                break;
            }
            result = -1;
            if (kind == zshell::ReplyKind::Busy) {
                sleepMs(kBusyWaitMs);
                limit = kReadsWhenBusy;
                tqlog("USB busy, waiting...%d.", reads);
                continue;
            }
            // Over the network an invalid reply ends the attempt and the request is sent again;
            // over USB reading goes on up to the limit.
            if (kind == zshell::ReplyKind::Invalid && !usb)
                break;
        }
        // An accepted reply with a non-zero code also leads to the second attempt, so a command
        // can reach the device twice. The last attempt's result is returned.
        if (result == 0)
            break;
    }
    return result;
}

QByteArray ZShell::adminAccessCode()
{
    QSettings settings;
    QString code = settings.value(QLatin1String(kAdminAccessCodeKey), QLatin1String(kDefaultAdminAccessCode))
                       .toString();
    if (!is_six_digits(code)) {
        tqlog("administrator access code setting is not six digits, using the default");
        code = QLatin1String(kDefaultAdminAccessCode);
    }
    // The digits start the field and zeros fill the rest. The default is not checked again, so it
    // must fit in kAccessCodeSize.
    QByteArray field(kAccessCodeSize, '\0');
    QByteArray digits = code.toLatin1();
    std::memcpy(field.data(), digits.constData(), static_cast<size_t>(digits.size()));
    return field;
}

// The code follows the payload directly: a 10-byte payload puts it at offset 10. A null payload
// sends payloadSize zero bytes instead. The setting is read on each call, so a changed code
// applies to the next command.
int ZShell::setWithAdminCode(int command, int sub, const void* payload, int payloadSize)
{
    std::vector<char> block(static_cast<size_t>(payloadSize + kAccessCodeSize), 0);
    if (payload)
        std::memcpy(block.data(), payload, static_cast<size_t>(payloadSize));
    QByteArray code = adminAccessCode();
    std::memcpy(block.data() + payloadSize, code.constData(), kAccessCodeSize);
    return zshell_cmd(command, sub, block.data(), static_cast<int>(block.size()));
}
