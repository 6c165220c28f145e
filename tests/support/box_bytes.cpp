/*
 * Builds box frames byte by byte, with integers written lowest byte first: 0x01020304 becomes 04
 * 03 02 01.
 */
#include "support/box_bytes.h"

#include "core/storage/box_format.h"

namespace brightwick::test {

std::string u32Bytes(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

std::string textKeyBytes(const std::string& key)
{
    return std::string(1, '\x01') + static_cast<char>(key.size()) + key;
}

std::string rawFrame(const std::string& keyBytes, const std::string& valueBytes)
{
    const std::string body = keyBytes + valueBytes;
    // The length counts itself and the checksum, 4 bytes each, so a 10-byte body gives 18. The
    // checksum covers length and body.
    const std::string frame = u32Bytes(static_cast<std::uint32_t>(body.size() + 8)) + body;
    return frame + u32Bytes(box::crc32Of(frame.data(), frame.size()));
}

} // namespace brightwick::test
