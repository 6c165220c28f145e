/*
 * Consumes input in 32-byte stripes, each spread over four 64-bit lanes; a tail shorter than 32
 * bytes waits in m_buffer until later input completes it. add() alone changes the state, while
 * value() mixes lanes and tail into a local, so adding can go on after a read. How the bytes are
 * split between add() calls does not change the result.
 */
#include "core/storage/content_hash.h"

#include <cstring>

namespace brightwick {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ull;

inline std::uint64_t rotl(std::uint64_t x, int r)
{
    // r must lie in 1..63: at 0 the right shift would be by 64, which is undefined.
    return (x << r) | (x >> (64 - r));
}

inline std::uint64_t read64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8); // little-endian processors; the value only has to be the same from run to run
    return v;
}

inline std::uint32_t read32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint64_t round(std::uint64_t lane, std::uint64_t input)
{
    lane += input * kP2;
    lane = rotl(lane, 31);
    return lane * kP1;
}

inline std::uint64_t mergeRound(std::uint64_t acc, std::uint64_t lane)
{
    acc ^= round(0, lane);
    return acc * kP1 + kP4;
}

} // namespace

ContentHash::ContentHash(std::uint64_t seed)
    : m_seed(seed), m_lanes{seed + kP1 + kP2, seed + kP2, seed, seed - kP1}, m_buffer{}
{
}

void ContentHash::add(std::string_view bytes)
{
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    m_total += size;
    // With 20 bytes buffered, adding 5 only grows the tail to 25; adding 50 spends 12 on
    // completing the stripe, mixes one more stripe and leaves 6.
    if (m_buffered + size < 32) {
        std::memcpy(m_buffer + m_buffered, p, size);
        m_buffered += static_cast<std::uint32_t>(size);
        return;
    }
    if (m_buffered > 0) {
        const std::size_t fill = 32 - m_buffered;
        std::memcpy(m_buffer + m_buffered, p, fill);
        for (int i = 0; i < 4; ++i)
            m_lanes[i] = round(m_lanes[i], read64(m_buffer + 8 * i));
        p += fill;
        size -= fill;
        m_buffered = 0;
    }
    std::uint64_t v1 = m_lanes[0], v2 = m_lanes[1], v3 = m_lanes[2], v4 = m_lanes[3];
    while (size >= 32) {
        v1 = round(v1, read64(p));
        v2 = round(v2, read64(p + 8));
        v3 = round(v3, read64(p + 16));
        v4 = round(v4, read64(p + 24));
        p += 32;
        size -= 32;
    }
    m_lanes[0] = v1, m_lanes[1] = v2, m_lanes[2] = v3, m_lanes[3] = v4;
    // size is below 32 here, so the tail fits and m_buffered stays under a full stripe.
    std::memcpy(m_buffer, p, size);
    m_buffered = static_cast<std::uint32_t>(size);
}

std::uint64_t ContentHash::value() const
{
    std::uint64_t h;
    // Below 32 bytes in total no stripe has reached the lanes, so the hash starts from the seed
    // instead.
    if (m_total >= 32) {
        h = rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            h = mergeRound(h, lane);
    } else {
        h = m_seed + kP5;
    }
    h += m_total;
    const unsigned char* p = m_buffer;
    std::uint32_t left = m_buffered;
    // A 15-byte tail is taken as one 8-byte word, one 4-byte word and three single bytes.
    while (left >= 8) {
        h ^= round(0, read64(p));
        h = rotl(h, 27) * kP1 + kP4;
        p += 8;
        left -= 8;
    }
    if (left >= 4) {
        h ^= static_cast<std::uint64_t>(read32(p)) * kP1;
        h = rotl(h, 23) * kP2 + kP3;
        p += 4;
        left -= 4;
    }
    while (left > 0) {
        h ^= (*p++) * kP5;
        h = rotl(h, 11) * kP1;
        --left;
    }
    // Multiplication carries changes only towards higher bits; the right shifts bring them back
    // down to the low ones.
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

} // namespace brightwick
