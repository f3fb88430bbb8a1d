#pragma once
// SNMP v1 GetRequest/GetNextRequest builders and GetResponse readers over byte
// buffers (BER). No sockets, no state: safe on any number of threads.

// Capacity the builders assume when none is given; a message that would not
// fit is refused with length 0 and nothing is written past the capacity.
constexpr int kSnmpV1BufferSize = 1024;

// Builders: write the whole message at the start of buf, return its length, or
// 0 when an OID text is malformed or the message would exceed bufSize bytes.
int SNMPBuildGetRequest(unsigned char* buf, char* oid, int requestId,
                        int bufSize = kSnmpV1BufferSize);
int SNMPBuildGetRequestMulti(unsigned char* buf, char** oids, int requestId,
                             int bufSize = kSnmpV1BufferSize);
// community null gives "public"; an empty text gives an empty OCTET STRING.
int SNMPBuildGetRequestMultiEx(unsigned char* buf, char** oids, int requestId,
                               const char* community, int bufSize = kSnmpV1BufferSize);
int SNMPBuildGetNextRequest(unsigned char* buf, char* oid, int requestId,
                            int bufSize = kSnmpV1BufferSize);
int SNMPBuildGetNextRequestMulti(unsigned char* buf, char** oids, int requestId,
                                 int bufSize = kSnmpV1BufferSize);

// Readers: walk a v1 GetResponse (error status 0) to binding `index`.
// Tag of the binding's value, or -1 when the message is not acceptable. Fills
// the request id and the binding's OID (dotted, cut to oidSize) when asked.
int SNMPResponseType(unsigned char* msg, int length, int index, int* requestId, char* oid,
                     int oidSize);
// The binding's value by type: a string (returns bytes copied), an OID as
// dotted text (returns characters written), an integer type (stored as int at
// the start of value; returns the value). Other types and failures give -1.
int SNMPResponseData(unsigned char* msg, int length, int index, void* value, int valueSize);

// Debug dumps into text (at most textSize bytes, always NUL-terminated);
// return the number of characters written.
int SNMPPrintPacket(char* text, unsigned char* msg, int length, int textSize);
int SNMPPrintBuffer(char* text, unsigned char* bytes, int length, int textSize);
