// The CRC-32 of box frames (IEEE 802.3, as zlib computes it). Opening a box checks every byte of the
// file, so the checksum is computed by folding 64 bytes at a time with carry-less multiplication where
// the processor has it (PCLMULQDQ, x86-64 since 2010), after "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (Gopal, Ozturk et al., Intel, 2009). A length that is not a
// multiple of 16 is folded as if zero bytes led its first block, from a start register that those zero
// bytes bring to all ones, so a frame of any length takes no byte-by-byte tail. zlib's crc32 computes
// short data and everything where the instruction is missing. Both give the same value; tests compare
// them.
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

// The register to start from so that p zero bytes in front of the data leave the register at `start`:
// a message whose length is not a multiple of 16 is folded as if zero bytes filled its first block.
// One zero bit moves the bit-reflected register r to (r >> 1) ^ (r & 1 ? poly : 0); going back, the top
// bit tells whether the polynomial was added (it has bit 31 set; r >> 1 never does).
struct PaddedStarts {
    std::uint32_t start[16];
    constexpr PaddedStarts() : start{}
    {
        std::uint32_t r = 0xFFFFFFFFu;
        for (int p = 0; p < 16; ++p) {
            start[p] = r;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? ((r ^ 0xEDB88320u) << 1) | 1u : r << 1;
        }
    }
};
constexpr PaddedStarts kPaddedStarts;

// Folds the data into the CRC register that starts at all ones (the inverted CRC) and gives the final
// register. The constants are powers of x modulo the CRC polynomial in the bit-reflected domain: k1, k2
// fold 512 bits, k3, k4 fold 128, k5 folds 64 to 32, then the Barrett reduction with the polynomial and
// its quotient.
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

// The first block of a message of at least 16 bytes: `pad` zero bytes, then the data's first bytes, with
// the start register that the zero bytes bring to all ones. Advances data and size past what it took.
BRIGHTWICK_CLMUL_TARGET inline __m128i firstBlock(const char*& data, std::size_t& size)
{
    // Shuffle masks: from kShift + 16 - pad, bytes 0..pad-1 become zero (0x80) and the others take the
    // data's bytes 0..15-pad.
    alignas(16) static constexpr signed char kShift[32] = {
        -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
        0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15};
    const std::size_t pad = (16 - size % 16) % 16;
    const __m128i block = _mm_shuffle_epi8(load(data), load(reinterpret_cast<const char*>(kShift) + 16 - pad));
    data += 16 - pad;
    size -= 16 - pad;
    return _mm_xor_si128(block, _mm_cvtsi32_si128(static_cast<int>(kPaddedStarts.start[pad])));
}

// Folds the remaining whole blocks into x1, 16 bytes at a time, and reduces the 128 bits to the CRC
// register.
BRIGHTWICK_CLMUL_TARGET inline std::uint32_t finish(__m128i x1, const char* data, std::size_t size)
{
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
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

constexpr long long kK1 = 0x0154442bd4; // k1, k2: folding 512 bits
constexpr long long kK2 = 0x01c6e41596;

// At least 16 bytes, four 128-bit lanes of xmm registers.
BRIGHTWICK_CLMUL_TARGET std::uint32_t foldClmul(const char* data, std::size_t size)
{
    const __m128i k1k2 = _mm_set_epi64x(kK2, kK1);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    __m128i x1 = firstBlock(data, size);
    if (size >= 48) {
        __m128i x2 = load(data);
        __m128i x3 = load(data + 16);
        __m128i x4 = load(data + 32);
        data += 48;
        size -= 48;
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
    }
    return finish(x1, data, size);
}

// The same four lanes in one 512-bit register (VPCLMULQDQ with AVX-512): a quarter of the instructions.
#define BRIGHTWICK_VCLMUL_TARGET __attribute__((target("pclmul,sse4.1,avx512f,avx512vl,vpclmulqdq")))

BRIGHTWICK_VCLMUL_TARGET std::uint32_t foldVclmul(const char* data, std::size_t size)
{
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    __m128i x1 = firstBlock(data, size);
    if (size >= 48) {
        const __m512i k1k2 = _mm512_broadcast_i32x4(_mm_set_epi64x(kK2, kK1));
        __m512i z = _mm512_castsi128_si512(x1);
        z = _mm512_inserti32x4(z, load(data), 1);
        z = _mm512_inserti32x4(z, load(data + 16), 2);
        z = _mm512_inserti32x4(z, load(data + 32), 3);
        data += 48;
        size -= 48;
        while (size >= 64) {
            const __m512i low = _mm512_clmulepi64_epi128(z, k1k2, 0x00);
            const __m512i high = _mm512_clmulepi64_epi128(z, k1k2, 0x11);
            z = _mm512_ternarylogic_epi64(low, high, _mm512_loadu_si512(data), 0x96); // three-way xor
            data += 64;
            size -= 64;
        }
        x1 = fold(_mm512_castsi512_si128(z), k3k4, _mm512_extracti32x4_epi32(z, 1));
        x1 = fold(x1, k3k4, _mm512_extracti32x4_epi32(z, 2));
        x1 = fold(x1, k3k4, _mm512_extracti32x4_epi32(z, 3));
    }
    return finish(x1, data, size);
}

using Fold = std::uint32_t (*)(const char*, std::size_t);

bool haveClmul()
{
    __builtin_cpu_init(); // may run before the constructors that would have done it
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool haveVclmul()
{
    return haveClmul() && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512vl");
}

// The widest folding the processor has, or none.
Fold widestFold()
{
    static const Fold fold = haveVclmul() ? foldVclmul : (haveClmul() ? foldClmul : nullptr);
    return fold;
}

template <Fold fold> std::uint32_t crcWith(const char* data, std::size_t size)
{
    return size >= 16 ? ~fold(data, size) : zlibCrc(0, data, size);
}

#endif

} // namespace

namespace {

#ifdef BRIGHTWICK_CRC_CLMUL
// The folding crc32Of uses: the widest unless useCrc32Variant chose another (none: zlib).
Fold chosenFold = widestFold();
#endif

} // namespace

std::uint32_t crc32Of(const char* data, std::size_t size)
{
#ifdef BRIGHTWICK_CRC_CLMUL
    if (size >= 16) {
        if (const Fold fold = chosenFold)
            return ~fold(data, size);
    }
#endif
    return zlibCrc(0, data, size);
}

bool useCrc32Variant(const std::string& name)
{
#ifdef BRIGHTWICK_CRC_CLMUL
    if (name.empty())
        chosenFold = widestFold();
    else if (name == "zlib")
        chosenFold = nullptr;
    else if (name == "pclmul" && haveClmul())
        chosenFold = foldClmul;
    else if (name == "vpclmul" && haveVclmul())
        chosenFold = foldVclmul;
    else
        return false;
    return true;
#else
    return name.empty() || name == "zlib";
#endif
}

std::vector<std::pair<std::string, Crc32Function>> crc32Variants()
{
    std::vector<std::pair<std::string, Crc32Function>> out{
        {"zlib", [](const char* data, std::size_t size) { return zlibCrc(0, data, size); }}};
#ifdef BRIGHTWICK_CRC_CLMUL
    if (haveClmul())
        out.emplace_back("pclmul", crcWith<foldClmul>);
    if (haveVclmul())
        out.emplace_back("vpclmul", crcWith<foldVclmul>);
#endif
    return out;
}

} // namespace brightwick::box
