/*
 * Fills a fixed-size status record byte by byte and wraps it in the texts and blocks a device
 * answers with. The setters write into one array and return the record, so calls chain; base64()
 * encodes the whole array, build_device_id() places that text after the other fields, and
 * usb_device_id_block() puts a binary length in front.
 */
#include "devsim_status.h"

namespace devsim {

StatusRecord& StatusRecord::set8(int offset, uint8_t v)
{
    // byteAt() passes on its caller's offset, so one outside 0 to 107 is ignored.
    if (offset >= 0 && offset < kSize)
        bytes_[offset] = v;
    return *this;
}

// Low byte first: 0x1234 at offset 76 stores 34 12. The offset is not checked, so offset + width
// must stay within kSize.
StatusRecord& StatusRecord::setLe(int offset, uint32_t v, int width)
{
    for (int i = 0; i < width; ++i)
        bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
}

StatusRecord& StatusRecord::setText(int offset, int width, const std::string& s)
{
    // At most width - 1 bytes, so the field always holds its NUL.
    for (int i = 0; i < width; ++i)
        bytes_[offset + i] = 0;
    for (int i = 0; i < width - 1 && i < static_cast<int>(s.size()); ++i)
        bytes_[offset + i] = static_cast<uint8_t>(s[i]);
    return *this;
}

std::string StatusRecord::base64() const
{
    return base64_encode(bytes_.data(), bytes_.size());
}

std::string base64_encode(const uint8_t* data, size_t size)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left gives two characters: 01 becomes "AQ==". Two bytes left give three: 01 02
    // becomes "AQI=".
    if (size - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string build_device_id(const std::vector<std::pair<std::string, std::string>>& fields,
                            const StatusRecord& status, bool withStatus)
{
    std::string text;
    // Nothing is escaped, so a ';' inside a value would end its field early for a reader.
    for (const auto& f : fields)
        text += f.first + ":" + f.second + ";";
    if (withStatus)
        text += "STS:" + status.base64() + ";";
    return text;
}

std::vector<uint8_t> usb_device_id_block(const std::string& text, bool lengthCountsPrefix)
{
    // A 300-byte text counts as 302 with the prefix and is sent as 01 2E. The field has 16 bits,
    // so the length must not exceed 65535.
    size_t length = text.size() + (lengthCountsPrefix ? 2 : 0);
    std::vector<uint8_t> block;
    block.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
    block.push_back(static_cast<uint8_t>(length & 0xFF));
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

}  // namespace devsim
