// libFuzzer target: the v1 response readers over arbitrary bytes.
#include "discovery/snmpv1.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the message is caught.
    std::vector<unsigned char> msg(data, data + size);
    for (int index = 0; index < 4; ++index) {
        int requestId = 0;
        char oid[64];
        SNMPResponseType(msg.data(), static_cast<int>(msg.size()), index, &requestId, oid, sizeof oid);
        char small[5];
        SNMPResponseData(msg.data(), static_cast<int>(msg.size()), index, small, sizeof small);
        char value[1024];
        SNMPResponseData(msg.data(), static_cast<int>(msg.size()), index, value, sizeof value);
    }
    char text[512];
    SNMPPrintPacket(text, msg.data(), static_cast<int>(msg.size()), sizeof text);
    return 0;
}
