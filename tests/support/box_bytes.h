#pragma once
// Box file bytes written by hand, for tests that need frames the store never writes (values of other
// types, nesting, damage): a frame around any key and value bytes, with its length and a correct checksum.

#include <cstdint>
#include <string>

namespace brightwick::test {

std::string u32Bytes(std::uint32_t value);
// The key bytes of a text key: kind 1, the length, the UTF-8 bytes.
std::string textKeyBytes(const std::string& key);
// A whole frame: the length, the key and value bytes (type byte included), the CRC-32.
std::string rawFrame(const std::string& keyBytes, const std::string& valueBytes);

} // namespace brightwick::test
