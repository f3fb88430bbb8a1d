// libFuzzer target: the SNMPv3 discovery reply reader.
#include "discovery/snmpv3_codec.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> reply(data, data + size);
    snmpv3::EngineInfo engine;
    snmpv3::Status st;
    int r = snmpv3::parseDiscoverResponse(reply.data(), reply.size(), engine, st, nullptr);
    // The trap turns a broken bound into a crash the fuzzer reports: neither the returned number
    // nor the stored engine ID may exceed 32.
    if (r > 32 || engine.engineId.size() > 32) __builtin_trap();
    int32_t id = 0;
    snmpv3::peekMsgId(reply.data(), reply.size(), id);
    return 0;
}
