#pragma once
// The byte layout of a box file: constants, keys, values and the frame codec.
// A box file is a log of frames laid back to back from offset 0, without a header:
//
//   frame   := length(u32) key [value] crc(u32)
//   key     := 0x01 n(u8) utf8[n]        text key
//            | 0x00 u32                  integer key
//   value   := type(u8) data             absent in a deletion frame
//
// All integers are little-endian; length counts the whole frame (itself and the crc included);
// crc is the CRC-32 (IEEE 802.3, as zlib computes it) of every byte of the frame before it.
// docs/FILE_FORMATS.md describes every value type.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace brightwick::box {

// The fields of a frame, by offset from its start.
inline constexpr std::size_t kLengthOffset = 0; // u32: the whole frame's length
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kKeyKindOffset = 4;       // u8: kKeyKindText or kKeyKindInteger
inline constexpr std::size_t kTextKeyLengthOffset = 5; // text key: u8 n, the key's UTF-8 byte count
inline constexpr std::size_t kTextKeyOffset = 6;       // text key: n bytes of UTF-8
inline constexpr std::size_t kIntegerKeySize = 4;      // integer key: u32 in place of n and the text
inline constexpr std::uint32_t kChecksumSize = 4;      // u32 CRC-32 in the frame's last four bytes
inline constexpr std::uint32_t kMinFrameLength = 8;    // a length field and a checksum at least
inline constexpr std::size_t kCountSize = 4;           // u32 element or byte count inside a value
inline constexpr std::size_t kMaxKeyBytes = 255;
inline constexpr std::uint8_t kKeyKindInteger = 0;
inline constexpr std::uint8_t kKeyKindText = 1;
// The little-endian u32 at p, as the format stores lengths, counts, checksums and integer keys.
inline std::uint32_t readU32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Lists and maps inside a value nest at most this deep; a deeper value is refused like an unknown type,
// before anything recurses over it.
inline constexpr int kMaxValueDepth = 512;

enum class ValueType : std::uint8_t {
    Null = 0,
    Integer = 1,
    Real = 2,
    Boolean = 3,
    Text = 4,
    ByteList = 5,
    IntegerList = 6,
    RealList = 7,
    BooleanList = 8,
    TextList = 9,
    ValueList = 10,
    Map = 11,
    ReferenceList = 12,
    FirstRegisteredKind = 16,
};

// Compares two UTF-8 texts by their UTF-16 code units (negative, zero or positive).
int compareUtf16(std::string_view a, std::string_view b);

// A text key longer than kMaxKeyBytes UTF-8 bytes.
class KeyTooLongError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A key as a frame holds it: the integer, or a view of the text's bytes.
struct BoxKeyView {
    bool isText = true;
    std::uint32_t integer = 0;
    std::string_view text;

    // The key as a reader shows it: the text, or the integer in decimal.
    std::string display() const { return isText ? std::string(text) : std::to_string(integer); }
    // Integer keys first, ascending; then text keys in ascending order of their UTF-16 code units.
    friend bool operator<(const BoxKeyView& a, const BoxKeyView& b)
    {
        if (a.isText != b.isText)
            return !a.isText;
        return a.isText ? compareUtf16(a.text, b.text) < 0 : a.integer < b.integer;
    }
    friend bool operator==(const BoxKeyView& a, const BoxKeyView& b)
    {
        return a.isText == b.isText && (a.isText ? a.text == b.text : a.integer == b.integer);
    }
};

// A key of a box: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
class BoxKey {
public:
    BoxKey() = default;
    // Throws KeyTooLongError for a text over kMaxKeyBytes bytes.
    static BoxKey text(std::string utf8);
    static bool fits(std::string_view utf8) { return utf8.size() <= kMaxKeyBytes; }
    static BoxKey integer(std::uint32_t value);

    bool isText() const { return m_isText; }
    std::uint32_t integerValue() const { return m_integer; }
    const std::string& textValue() const { return m_text; }
    // The key as a reader shows it: the text, or the integer in decimal.
    std::string display() const;
    BoxKeyView view() const { return {m_isText, m_integer, m_text}; }
    static BoxKey of(const BoxKeyView& key) { return key.isText ? text(std::string(key.text)) : integer(key.integer); }

    // Integer keys first, ascending; then text keys in ascending order of their UTF-16 code units.
    friend bool operator<(const BoxKey& a, const BoxKey& b)
    {
        if (a.m_isText != b.m_isText)
            return !a.m_isText;
        if (!a.m_isText)
            return a.m_integer < b.m_integer;
        if (a.m_ascii && b.m_ascii) // one code unit per byte: the bytes' order is the code units' order
            return a.m_text < b.m_text;
        return compareUtf16(a.m_text, b.m_text) < 0;
    }
    friend bool operator==(const BoxKey& a, const BoxKey& b) = default;

private:
    bool m_isText = true;
    bool m_ascii = true; // the text is ASCII only
    std::uint32_t m_integer = 0;
    std::string m_text;
};

// A value held in a box. The program itself writes only text; every other type a box file may hold
// is read into its JSON likeness (numbers, booleans, lists, maps; references as {"box", "keys"}).
using BoxValue = std::variant<std::string, nlohmann::ordered_json>;

// A frame that checks out but cannot be read: the whole box refuses to open.
class BoxFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::uint32_t crc32Of(const char* data, std::size_t size);
// Every way of computing crc32Of that this processor can run, by name (zlib's at least); crc32Of uses the
// fastest. They all give the same values; tests compare them.
using Crc32Function = std::uint32_t (*)(const char* data, std::size_t size);
std::vector<std::pair<std::string, Crc32Function>> crc32Variants();
// Makes crc32Of use the variant of that name ("zlib", "pclmul", "vpclmul"), for measuring a path this
// processor would not take by itself; an empty name goes back to the fastest. False for a variant this
// processor cannot run. Not for use while another thread computes checksums.
bool useCrc32Variant(const std::string& name);

// Encodes a frame that stores a text value under the key, or a deletion frame when value is absent.
std::string encodeFrame(const BoxKey& key, const std::optional<std::string_view>& textValue);
// The same, appended to `out`; gives the frame as it lies there (until `out` next changes).
std::string_view appendFrame(std::string& out, const BoxKey& key, const std::optional<std::string_view>& textValue);
// The same, written at `out`, which has room for frameSize bytes; gives the frame's size.
std::size_t writeFrame(char* out, const BoxKey& key, const std::optional<std::string_view>& textValue);
// The size of that frame.
std::size_t frameSize(const BoxKey& key, const std::optional<std::string_view>& textValue);

struct DecodedFrame {
    BoxKey key;
    std::optional<BoxValue> value; // absent: the frame deletes the key
};

enum class FrameCheck {
    Ok,
    TooShortForLength, // fewer than 4 bytes remain
    LengthBelowMinimum,
    PastEndOfFile,
    ChecksumMismatch,
};

const char* frameCheckText(FrameCheck check);

// A stop at the end of the data: the writer died part way through its last frame (not damage).
inline bool isTornTail(FrameCheck check)
{
    return check == FrameCheck::TooShortForLength || check == FrameCheck::PastEndOfFile;
}

// Checks the frame at the start of data (length and checksum only) and gives its length when whole.
FrameCheck checkFrame(std::string_view data, std::uint32_t& length);
// The same without the checksum: whether the length field of the frame at the start of data lays out a
// frame that data holds whole (never ChecksumMismatch), and its length.
FrameCheck checkFrameLength(std::string_view data, std::uint32_t& length);
// Whether the last four bytes of a whole frame hold the checksum of the bytes before them.
bool checksumMatches(std::string_view frame);

// Padding: deletion frames of a key that is never stored (its first byte, 0xFF, never starts UTF-8 text,
// and every key this program stores is UTF-8), which fill the space a box file is grown ahead of its
// writes. Every reader of the format reads them as deletions of an absent key: they change nothing.
inline constexpr std::size_t kMinPaddingFrame = 11;  // a one-byte key
inline constexpr std::size_t kMaxPaddingFrame = 265; // a 255-byte key
// Appends padding frames of `bytes` bytes in all: 0, or at least kMinPaddingFrame.
void appendPadding(std::string& out, std::size_t bytes);

struct FrameLayout;
// Whether a frame is padding (appendPadding).
bool isPadding(const FrameLayout& frame);

// Where the key and the value of a frame lie, read without copying either.
struct FrameLayout {
    BoxKeyView key;
    bool deletes = false;         // a deletion frame: no value
    bool isText = false;          // the value is text, the bytes at textOffset
    std::uint32_t textOffset = 0; // from the frame's first byte
    std::uint32_t textSize = 0;
};

// Reads where the key and the value of a frame whose checksum has been verified lie. Throws
// BoxFormatError as decodeFrame does for the key; a value that is not text is left for decodeFrame.
FrameLayout layoutFrame(std::string_view frame);

// Reads the key and value of a frame whose checksum has been verified. Throws BoxFormatError, also for a
// value nested deeper than kMaxValueDepth and for an integer value that is not a number an integer holds.
DecodedFrame decodeFrame(std::string_view frame);

} // namespace brightwick::box
