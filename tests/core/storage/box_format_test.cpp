/*
 * Checks the byte layout of box frames: what encodeFrame writes, and what the readers make of
 * whole and damaged bytes. A frame is a four-byte length, a key, an optional typed value and a
 * CRC-32. The helpers build frames by hand with a correct checksum, so that decodeFrame can be
 * given contents that are wrong in themselves. checkFrame judges length and checksum, decodeFrame
 * reads the contents, and FrameReader walks from frame to frame until the end or the first bad
 * one. Further tests cover the order of keys and the checksum variants.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/storage/box_format.h"
#include "core/storage/frame_reader.h"

using namespace std::string_literals;

using namespace brightwick::box;

namespace {

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, a byte such as 0xC3 gives the indexes 12 and 3; a negative signed char
    // would index before the table.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Least significant byte first: 31 becomes 1F 00 00 00.
std::string u32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// The double's bit pattern, lowest byte first: 42 is 0x4045000000000000, so 45 40 come last.
std::string f64(double d)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    std::string s;
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return s;
}

// A whole frame around a key and raw value bytes (type byte included), with a correct checksum.
std::string rawFrame(const std::string& keyBytes, const std::string& valueBytes)
{
    std::string body = keyBytes + valueBytes;
    // The length counts its own four bytes and the four of the checksum, hence + 8: key "k" (3
    // bytes) with a lone type byte makes 12. The checksum covers the length field as well as the
    // body.
    std::string frame = u32(static_cast<std::uint32_t>(body.size() + 8)) + body;
    return frame + u32(crc32Of(frame.data(), frame.size()));
}

// Key kind 1, a one-byte length, then the text, so k may hold at most 255 bytes.
std::string textKey(const std::string& k)
{
    return std::string("\x01", 1) + static_cast<char>(k.size()) + k;
}

} // namespace

TEST(BoxFormat, WorkedExampleFramesMatchByteForByte)
{
    // The length is 4 for itself, 14 for the key, 1 for the type, 4 for the text's length, 4 for
    // the text and 4 for the checksum: 31, or 1F.
    const std::string put = encodeFrame(BoxKey::text("sync_enabled"), std::string_view("true"));
    EXPECT_EQ(hex(put), "1F 00 00 00 01 0C " + hex("sync_enabled") + " 04 04 00 00 00 " + hex("true") + " C3 51 AD 72");
    // With no value the frame ends after the key: 4 + 14 + 4 = 22, or 16 in hex. The absent value
    // is what marks a deletion.
    const std::string del = encodeFrame(BoxKey::text("sync_enabled"), std::nullopt);
    EXPECT_EQ(hex(del), "16 00 00 00 01 0C " + hex("sync_enabled") + " 1D 44 99 7D");

    std::uint32_t length = 0;
    ASSERT_EQ(checkFrame(put, length), FrameCheck::Ok);
    EXPECT_EQ(length, 31u);
    auto decoded = decodeFrame(put);
    EXPECT_EQ(decoded.key.textValue(), "sync_enabled");
    EXPECT_EQ(std::get<std::string>(*decoded.value), "true");
    ASSERT_EQ(checkFrame(del, length), FrameCheck::Ok);
    EXPECT_FALSE(decodeFrame(del).value.has_value());
}

TEST(BoxFormat, CheckFindsEachKindOfDamage)
{
    const std::string frame = encodeFrame(BoxKey::text("a"), std::string_view("b"));
    std::uint32_t length = 0;
    EXPECT_EQ(checkFrame(frame.substr(0, 3), length), FrameCheck::TooShortForLength);
    // Ten bytes are there, so the stated 7 lies within the data and fails only because length and
    // checksum alone take 8.
    EXPECT_EQ(checkFrame(u32(7) + "xxxxxx", length), FrameCheck::LengthBelowMinimum);
    EXPECT_EQ(checkFrame(frame.substr(0, frame.size() - 1), length), FrameCheck::PastEndOfFile);
    std::string flipped = frame;
    // Byte 7 is the value's type, after four length bytes and three of the key. The length stays
    // intact, so the check gets as far as the checksum.
    flipped[7] ^= 0x10;
    EXPECT_EQ(checkFrame(flipped, length), FrameCheck::ChecksumMismatch);
}

TEST(BoxFormat, ReadsEveryValueType)
{
    struct Case {
        const char* name;
        std::string value;
        nlohmann::ordered_json expected;
    };
    using J = nlohmann::ordered_json;
    // The s suffix keeps NUL bytes, at which a plain literal would end. Lists carry a four-byte
    // count before their elements, and integers are stored as doubles. The references hold a box
    // name with a one-byte length, then a count and the keys, where kind 0 is an integer key in
    // four bytes.
    const std::vector<Case> cases = {
        {"null", "\x00"s, nullptr},
        {"integer", "\x01"s + f64(42), 42},
        {"real", "\x02"s + f64(2.5), 2.5},
        {"boolean", "\x03\x01"s, true},
        {"byte list", "\x05"s + u32(3) + "\x01\x02\xFF"s, J::array({1, 2, 255})},
        {"integer list", "\x06"s + u32(2) + f64(-1) + f64(7), J::array({-1, 7})},
        {"real list", "\x07"s + u32(1) + f64(0.25), J::array({0.25})},
        {"boolean list", "\x08"s + u32(2) + "\x00\x01"s, J::array({false, true})},
        {"text list", "\x09"s + u32(2) + u32(1) + "a" + u32(2) + "bc", J::array({"a", "bc"})},
        {"value list", "\x0A"s + u32(2) + "\x04"s + u32(1) + "x" + "\x03\x00"s, J::array({"x", false})},
        {"map", "\x0B"s + u32(1) + "\x04"s + u32(1) + "k" + "\x01"s + f64(5), J{{"k", 5}}},
        {"references",
         "\x0C"s +
             "\x04"
             "jobs"s +
             u32(2) +
             "\x01\x02"
             "id"s +
             "\x00"s + u32(9),
         J{{"box", "jobs"}, {"keys", J::array({"id", 9})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = rawFrame(textKey("k"), c.value);
        const auto decoded = decodeFrame(frame);
        ASSERT_TRUE(decoded.value.has_value());
        EXPECT_EQ(std::get<nlohmann::ordered_json>(*decoded.value), c.expected);
    }
}

TEST(BoxFormat, RefusesUnknownKeyKindsAndValueTypes)
{
    try {
        decodeFrame(rawFrame("\x02\x01k"s, "\x04"s + u32(0)));
        FAIL() << "key kind 2 was accepted";
    } catch (const BoxFormatError& e) {
        EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
    }
    // The highest type read in the test above is 12, so 13 is the first past it. 200 does not fit
    // a signed char, yet the message must say 200 and not a negative number.
    for (int type : {13, 16, 17, 200}) {
        try {
            decodeFrame(rawFrame(textKey("k"), std::string(1, static_cast<char>(type))));
            FAIL() << "type " << type << " was accepted";
        } catch (const BoxFormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot read, unknown typeId: " + std::to_string(type), 0), 0u)
                << e.what();
        }
    }
    // A list whose count runs past its frame is refused, not read out of bounds.
    EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), "\x09"s + u32(1000000))), BoxFormatError);
}

TEST(BoxFormat, IntegerKeysRoundTripAndSortFirst)
{
    const auto frame = encodeFrame(BoxKey::integer(0x01020304), std::string_view("v"));
    EXPECT_EQ(decodeFrame(frame).key, BoxKey::integer(0x01020304));
    // 4000000000 is above the signed 32-bit range and still sorts before even the empty text.
    EXPECT_LT(BoxKey::integer(4000000000u), BoxKey::text(""));
    EXPECT_LT(BoxKey::integer(2), BoxKey::integer(10));
}

TEST(BoxFormat, TextKeysSortByUtf16CodeUnits)
{
    // U+FF21 (a BMP character above the surrogates) sorts after U+1F600 in UTF-16 order, although
    // its code point is smaller.
    const std::string fullwidthA = "\xEF\xBC\xA1";
    const std::string emoji = "\xF0\x9F\x98\x80";
    // U+1F600 is the pair D83D DE00 in UTF-16, and D83D is below FF21. Comparing the UTF-8 bytes
    // would give the opposite, as F0 is above EF.
    EXPECT_LT(BoxKey::text(emoji), BoxKey::text(fullwidthA));
    EXPECT_LT(BoxKey::text("B"), BoxKey::text("a"));
    EXPECT_LT(BoxKey::text("ab"), BoxKey::text("abc"));
    EXPECT_LT(BoxKey::text("a" + emoji), BoxKey::text("a" + fullwidthA));
    EXPECT_FALSE(BoxKey::text("same") < BoxKey::text("same"));
    // A key's length is stored in one byte, so 255 is the longest it can state.
    EXPECT_THROW(BoxKey::text(std::string(256, 'x')), std::invalid_argument);
}

TEST(BoxFormat, RefusesValuesNestedTooDeepBeforeRecursingOverThem)
{
    // A list holding a list holding ... : five bytes a level, so a 50 KB frame nests 10,000 deep.
    const auto nested = [](int levels) {
        std::string value;
        for (int i = 0; i < levels; ++i)
            value += "\x0A"s + u32(1);
        return value + "\x00"s;
    };
    // The null inside does not count as a level: kMaxValueDepth lists around it still pass, one
    // more does not.
    EXPECT_NO_THROW(decodeFrame(rawFrame(textKey("k"), nested(kMaxValueDepth))));
    EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), nested(kMaxValueDepth + 1))), BoxFormatError);
    EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), nested(10'000))), BoxFormatError);
    // Map values count as a level as well.
    std::string maps;
    for (int i = 0; i < 10'000; ++i)
        maps += "\x0B"s + u32(1) + "\x04"s + u32(1) + "k";
    EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), maps + "\x00"s)), BoxFormatError);
}

TEST(BoxFormat, RefusesIntegersThatNoIntegerHolds)
{
    // 2^63 is one past the largest 64-bit integer, while -2^63 is the smallest and exact as a
    // double, so the range is open at the top only. Converting a double outside it to an integer
    // is undefined in C++, so the refusal has to come first.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e19, -1e300, 9223372036854775808.0}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), "\x01"s + f64(bad))), BoxFormatError);
        EXPECT_THROW(decodeFrame(rawFrame(textKey("k"), "\x06"s + u32(1) + f64(bad))), BoxFormatError);
    }
    const auto lowest = decodeFrame(rawFrame(textKey("k"), "\x01"s + f64(-9223372036854775808.0)));
    EXPECT_EQ(std::get<nlohmann::ordered_json>(*lowest.value), std::numeric_limits<std::int64_t>::min());
    // Reals stay reals, whatever their value.
    EXPECT_TRUE(std::get<nlohmann::ordered_json>(*decodeFrame(rawFrame(textKey("k"), "\x02"s + f64(1e300))).value)
                    .is_number_float());
}

TEST(FrameReader, YieldsEachFrameWithItsOffsetAndTellsATornTailFromDamage)
{
    const std::string a = encodeFrame(BoxKey::text("a"), std::string_view("first"));
    const std::string b = encodeFrame(BoxKey::text("b"), std::nullopt);
    const std::string whole = a + b;

    FrameReader reader(whole);
    auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->offset, 0u);
    EXPECT_EQ(frame->bytes, a);
    frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->offset, a.size());
    EXPECT_EQ(frame->bytes, b);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.stopOffset(), whole.size());

    struct Case {
        const char* name;
        std::string data;
        FrameCheck reason;
        bool torn;
    };
    std::string flipped = whole;
    // Byte 5 of the second frame is its key length, turned from 1 to 0. The frame's own length is
    // untouched, so this shows as damage and not as a cut.
    flipped[a.size() + 5] ^= 0x01;
    // A cut leaves fewer bytes than a frame needs, as an append broken off part way does; a wrong
    // checksum or an impossible length counts as damage.
    const std::vector<Case> cases{
        {"cut inside the last frame", whole.substr(0, whole.size() - 2), FrameCheck::PastEndOfFile, true},
        {"cut inside the length field", a + b.substr(0, 3), FrameCheck::TooShortForLength, true},
        {"flipped bit", flipped, FrameCheck::ChecksumMismatch, false},
        {"length below the minimum", a + u32(3) + "xxxxxxxx", FrameCheck::LengthBelowMinimum, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader damaged(c.data);
        ASSERT_TRUE(damaged.next());
        EXPECT_FALSE(damaged.next());
        EXPECT_FALSE(damaged.next()); // stays stopped
        EXPECT_FALSE(damaged.atEnd());
        EXPECT_EQ(damaged.stopOffset(), a.size());
        EXPECT_EQ(damaged.stopReason(), c.reason);
        EXPECT_EQ(isTornTail(damaged.stopReason()), c.torn);
    }
}

TEST(BoxFormat, ChecksumIsZlibsCrc32AtEveryLengthAndAlignment)
{
    std::string bytes(5000, '\0');
    // A fixed seed gives the same bytes on each run. The upper bits are taken below because the
    // low bits of such a generator repeat after short cycles.
    std::uint32_t seed = 12345;
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    const auto zlibCrc = [](const char* data, std::size_t size) {
        return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
    };
    for (const auto& [name, crc] : crc32Variants()) {
        SCOPED_TRACE(name);
        // Varying start and size reaches the odd bytes before and after the blocks a variant may
        // work in; the furthest read ends at 15 + 299 = 314 of the 5000 bytes.
        for (std::size_t offset = 0; offset < 16; ++offset)
            for (std::size_t size = 0; size < 300; ++size)
                ASSERT_EQ(crc(bytes.data() + offset, size), zlibCrc(bytes.data() + offset, size))
                    << "offset " << offset << ", size " << size;
        EXPECT_EQ(crc(bytes.data(), bytes.size()), zlibCrc(bytes.data(), bytes.size()));
    }
    // With no variants at all, the loop above would pass without testing anything.
    EXPECT_GE(crc32Variants().size(), 1u);
    EXPECT_EQ(crc32Of(bytes.data(), bytes.size()), zlibCrc(bytes.data(), bytes.size()));
    EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u); // the standard check value
    // crc32Of can be made to take each variant (benchmarks measure paths this processor would not take).
    for (const auto& [name, crc] : crc32Variants()) {
        ASSERT_TRUE(useCrc32Variant(name)) << name;
        EXPECT_EQ(crc32Of(bytes.data() + 3, 777), zlibCrc(bytes.data() + 3, 777)) << name;
    }
    EXPECT_FALSE(useCrc32Variant("no such variant"));
    EXPECT_TRUE(useCrc32Variant(""));
}

TEST(BoxFormat, KeyOrderIsATotalOrderForAnyBytes)
{
    // Well-formed and broken UTF-8 mixed: lone lead bytes, stray continuation bytes, cut sequences.
    const std::vector<std::string> texts{
        "",
        "a",
        "\xC2",
        "\xC2\x80",
        "\xC2\x80"
        "a",
        "\xC3",
        "\xC3\x83",
        "\xC3"
        "A",
        "\x83",
        "\xE2\x82",
        "\xE2\x82\xAC",
        "\xEF\xBC\xA1",
        "\xF0\x9F\x98",
        "\xF0\x9F\x98\x80",
        "\xF0\x9F\x98\x80\x80",
        "\xFF",
        "\xFF\xFF",
        "k\xFF",
        "k\xFF~",
        "k\xFF\x7E\xFF!{\xA5",
    };
    // Different pairs can join to the same bytes, such as "\xC3" + "\x83" and the listed
    // "\xC3\x83". The set drops such repeats, which would compare equal and fail the strict check
    // on the sorted list.
    std::set<std::string> distinct(texts.begin(), texts.end());
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            distinct.insert(a + b);
    const std::vector<std::string> all(distinct.begin(), distinct.end());
    for (const std::string& a : all) {
        for (const std::string& b : all) {
            const int ab = compareUtf16(a, b);
            ASSERT_EQ(ab, -compareUtf16(b, a)) << testing::PrintToString(a) << " " << testing::PrintToString(b);
            // Two different keys that compared equal would be one key to an ordered container, so
            // broken UTF-8 must be told apart too.
            ASSERT_EQ(ab == 0, a == b) << testing::PrintToString(a) << " " << testing::PrintToString(b);
        }
    }
    // Transitive: sorting with it and checking every neighbouring pair and a sample of others holds.
    std::vector<std::string> sorted = all;
    // std::sort has undefined behaviour without a consistent order, so the pair checks come first.
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return compareUtf16(a, b) < 0; });
    // Each text is held against its next neighbour and then each seventh after it: 0 with 1, 8, 15
    // and so on.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        for (std::size_t j = i + 1; j < sorted.size(); j += 7)
            ASSERT_LT(compareUtf16(sorted[i], sorted[j]), 0) << i << " " << j;
}
