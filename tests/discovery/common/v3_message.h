/*
 * Encodes the message from the inside out, because each BER header needs the length of the content
 * it wraps.
 */
#pragma once
// A plain (noAuthNoPriv) SNMPv3 message as the tests' own stand-in agents send
// it: engine 80001F88040F, boots 1, time 100, user kUserNoAuth.
#include <cstdint>

#include "ber.h"
#include "snmpd_agent.h"

namespace snmptest {

// binds holds the encoded bindings without their outer SEQUENCE, which is added here. The caller
// picks the PDU tag and both ids, so a reply can match its request or differ on purpose.
inline ber::Bytes noAuthMessage(int32_t msgId, uint8_t pduTag, int32_t requestId, const ber::Bytes& binds) {
    const ber::Bytes engine{0x80, 0x00, 0x1F, 0x88, 0x04, 0x0F};
    // The last two fields, digest and salt, are empty, as fits the zero flags byte below.
    ber::Bytes usm = ber::tlv(0x30, ber::cat({ber::tlv(0x04, engine), ber::integer(1), ber::integer(100),
                                              ber::tlv(0x04, ber::str(kUserNoAuth)), ber::tlv(0x04, {}),
                                              ber::tlv(0x04, {})}));
    ber::Bytes pdu = ber::tlv(pduTag, ber::cat({ber::integer(requestId), ber::integer(0), ber::integer(0),
                                                ber::tlv(0x30, binds)}));
    return ber::tlv(0x30, ber::cat({ber::integer(3),
                                    ber::tlv(0x30, ber::cat({ber::integer(msgId), ber::integer(1472),
                                                             ber::tlv(0x04, {0}), ber::integer(3)})),
                                    ber::tlv(0x04, usm),
                                    ber::tlv(0x30, ber::cat({ber::tlv(0x04, engine), ber::tlv(0x04, {}), pdu}))}));
}

}  // namespace snmptest
