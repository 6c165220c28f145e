#pragma once
// A 64-bit hash of a file's bytes, to tell whether a file changed when its size and modification time
// say it did not (a file rewritten in place within the same clock tick). XXH64 (Yann Collet's xxHash,
// 64-bit variant), written out here; it runs at about the speed of reading memory. Streaming: bytes can
// be added in parts, and the hash of what was added so far read at any point.
//
//   ContentHash hash;
//   hash.add(bytes.substr(0, n));
//   const std::uint64_t prefix = hash.value(); // of the first n bytes
//   hash.add(bytes.substr(n));
//   const std::uint64_t whole = hash.value();

#include <cstdint>
#include <string_view>

namespace brightwick {

class ContentHash final {
public:
    explicit ContentHash(std::uint64_t seed = 0);

    void add(std::string_view bytes);
    std::uint64_t value() const;

    static std::uint64_t of(std::string_view bytes)
    {
        ContentHash hash;
        hash.add(bytes);
        return hash.value();
    }

private:
    std::uint64_t m_seed;
    std::uint64_t m_lanes[4];
    unsigned char m_buffer[32];
    std::uint32_t m_buffered = 0;
    std::uint64_t m_total = 0;
};

} // namespace brightwick
