// The CRC-32 of box frames (IEEE 802.3, as zlib computes it). Opening a box checks every byte of the
// file, so the checksum is computed by folding 64 bytes at a time with carry-less multiplication where
// the processor has it (PCLMULQDQ, x86-64 since 2010), after "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (Gopal, Ozturk et al., Intel, 2009); zlib's crc32 computes
// what is left and everything elsewhere. Both give the same value; tests compare them.
#include "core/storage/box_format.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRIGHTWICK_CRC_CLMUL 1
#endif

namespace brightwick::box {

namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const char* data, std::size_t size)
{
    uLong value = crc;
    // zlib takes uInt lengths; feed very large buffers in parts.
    while (size > 0) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        value = crc32(value, reinterpret_cast<const Bytef*>(data), part);
        data += part;
        size -= part;
    }
    return static_cast<std::uint32_t>(value);
}

#ifdef BRIGHTWICK_CRC_CLMUL

// Folds size bytes (a multiple of 16, at least 64) into the bit-reflected CRC register `reg` (the
// inverted CRC) and gives the new register. The constants are powers of x modulo the CRC polynomial in
// the bit-reflected domain: k1, k2 fold 512 bits, k3, k4 fold 128, k5 folds 64 to 32, then the Barrett
// reduction with the polynomial and its quotient.
#define BRIGHTWICK_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

BRIGHTWICK_CLMUL_TARGET inline __m128i load(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x times k's two halves, added (xor) to the next 128 bits.
BRIGHTWICK_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

BRIGHTWICK_CLMUL_TARGET std::uint32_t foldClmul(std::uint32_t reg, const char* data, std::size_t size)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    while (size >= 64) {
        x1 = fold(x1, k1k2, load(data));
        x2 = fold(x2, k1k2, load(data + 16));
        x3 = fold(x3, k1k2, load(data + 32));
        x4 = fold(x4, k1k2, load(data + 48));
        data += 64;
        size -= 64;
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    while (size >= 16) {
        x1 = fold(x1, k3k4, load(data));
        data += 16;
        size -= 16;
    }

    // 128 bits to 64, then to 32 and the Barrett reduction.
    const __m128i low32 = _mm_set_epi32(0, ~0, 0, ~0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5k0, 0x00), _mm_srli_si128(x, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x = _mm_xor_si128(x, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x, 1));
}

bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

} // namespace

std::uint32_t crc32Of(const char* data, std::size_t size)
{
    std::uint32_t crc = 0;
#ifdef BRIGHTWICK_CRC_CLMUL
    if (size >= 64 && haveClmul()) {
        const std::size_t folded = size & ~std::size_t(15);
        crc = ~foldClmul(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return zlibCrc(crc, data, size);
}

} // namespace brightwick::box
