#pragma once
// The 108-byte status record a device carries, base64-encoded, in the "STS:"
// field of its IEEE 1284 device ID, and the device ID text around it.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

class StatusRecord {
public:
    static constexpr int kSize = 108;

    StatusRecord() { bytes_.fill(0); }

    // Percent remaining; a value with the top bit set means "unknown".
    StatusRecord& tonerK(uint8_t v) { return set8(0, v); }
    StatusRecord& tonerC(uint8_t v) { return set8(1, v); }
    StatusRecord& tonerM(uint8_t v) { return set8(2, v); }
    StatusRecord& tonerY(uint8_t v) { return set8(3, v); }
    StatusRecord& drum(uint8_t v) { return set8(4, v); }
    StatusRecord& coverFlags(uint8_t v) { return set8(5, v); }
    StatusRecord& paperTray(uint8_t v) { return set8(6, v); }
    StatusRecord& paperSize(uint8_t v) { return set8(7, v); }
    StatusRecord& outputTray(uint8_t v) { return set8(8, v); }
    StatusRecord& printerStatus(uint8_t v) { return set8(9, v); }
    StatusRecord& ownerName(const std::string& s) { return setText(10, 32, s); }
    StatusRecord& docuName(const std::string& s) { return setText(42, 32, s); }
    StatusRecord& errorGroup(uint8_t v) { return set8(74, v); }
    StatusRecord& errorId(uint8_t v) { return set8(75, v); }
    StatusRecord& printingPage(uint16_t v) { return setLe(76, v, 2); }
    StatusRecord& copies(uint16_t v) { return setLe(78, v, 2); }
    StatusRecord& totalCounter(uint32_t v) { return setLe(80, v, 4); }
    StatusRecord& tonerCapacityCode(uint8_t v) { return set8(96, v); }
    StatusRecord& paperType(uint8_t v) { return set8(100, v); }
    StatusRecord& nonGenuineTonerMode(uint8_t v) { return set8(101, v); }
    StatusRecord& aioStatus(uint8_t v) { return set8(102, v); }
    StatusRecord& jobType(uint8_t v) { return set8(103, v); }
    StatusRecord& lowTonerAlert(uint8_t v) { return set8(104, v); }
    // Any byte, for the fields that are only carried.
    StatusRecord& byteAt(int offset, uint8_t v) { return set8(offset, v); }

    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }
    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    // Standard base64, 144 characters, no padding.
    std::string base64() const;

private:
    StatusRecord& set8(int offset, uint8_t v);
    StatusRecord& setLe(int offset, uint32_t v, int width);
    StatusRecord& setText(int offset, int width, const std::string& s);

    std::array<uint8_t, kSize> bytes_;
};

std::string base64_encode(const uint8_t* data, size_t size);

// "KEY:value;" fields in order, then "STS:<base64>;" unless `withStatus` is false.
std::string build_device_id(const std::vector<std::pair<std::string, std::string>>& fields,
                            const StatusRecord& status, bool withStatus = true);

// The device ID as a USB GET_DEVICE_ID answer: a two-byte big-endian length,
// then the text. IEEE 1284 counts the two length bytes in the length;
// `lengthCountsPrefix` false gives the text length alone.
std::vector<uint8_t> usb_device_id_block(const std::string& text, bool lengthCountsPrefix = true);

}  // namespace devsim
