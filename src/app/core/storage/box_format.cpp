/*
 * Turns keys and values into the checksummed frames of a box file and back, and orders text keys
 * by their UTF-16 code units. A frame is a length, a key, an optional typed value and a CRC; a
 * frame that ends after its key is a deletion. Writing goes through writeFrame, which fills memory
 * sized by frameSize, so those two must agree byte for byte. Reading goes in stages: checkFrame
 * settles that a frame is whole, then layoutFrame locates its parts without copying or decodeFrame
 * builds an owned key and value. Both of these rely on the length having been checked first and do
 * not look at the checksum themselves.
 */
#include "core/storage/box_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace brightwick::box {

namespace {

// Stores the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Decodes the code point of valid or invalid UTF-8 that starts at position i and gives its length in
// bytes; a byte that does not start a well-formed sequence counts as a code point of its own value.
char32_t codePointAt(std::string_view s, std::size_t i, std::size_t& length)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Gives the six payload bits of the k-th byte after the lead, or -1 when the text ends before
    // it or it is no continuation byte, so a sequence cut short falls through to the single-byte
    // case at the end.
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size())
            return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    length = 1;
    if (b0 < 0x80)
        return b0;
    if ((b0 & 0xE0) == 0xC0 && cont(1) >= 0) {
        length = 2;
        // Only the bit pattern is checked, so overlong forms decode too: C3 A9 gives 0xE9, and C1
        // 81 gives 0x41, the same as a plain "A". compareUtf16 has a last step for such pairs.
        return ((b0 & 0x1F) << 6) | cont(1);
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) >= 0 && cont(2) >= 0) {
        length = 3;
        return ((b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) >= 0 && cont(2) >= 0 && cont(3) >= 0) {
        length = 4;
        return ((b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    }
    return b0;
}

// The first UTF-16 code unit of a code point.
std::uint32_t firstUnit(char32_t cp)
{
    // Code points from 0x10000 up give their high surrogate: 0x1F600 - 0x10000 = 0xF600, shifted
    // right by 10 is 0x3D, so the unit is 0xD83D.
    return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp;
}

// Compares the UTF-16 code units of two texts, each read from its start as codePointAt reads it.
int compareUnits(std::string_view a, std::string_view b)
{
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() && pb < b.size()) {
        std::size_t la = 0;
        std::size_t lb = 0;
        const char32_t ca = codePointAt(a, pa, la);
        const char32_t cb = codePointAt(b, pb, lb);
        if (ca != cb) {
            const std::uint32_t ua = firstUnit(ca);
            const std::uint32_t ub = firstUnit(cb);
            // This is where the order departs from that of the bytes: U+1F600 starts with unit
            // 0xD83D and so sorts before U+FFFD, although its first UTF-8 byte, F0, is greater
            // than EF.
            if (ua != ub)
                return ua < ub ? -1 : 1;
            return ca < cb ? -1 : 1; // the same high surrogate: the low ones follow the code points
        }
        pa += la;
        pb += lb;
    }
    // One text ran out while all before it was equal, so the longer one is the greater.
    return pa < a.size() ? 1 : (pb < b.size() ? -1 : 0);
}

// Reads typed values from the body of one frame, moving forward through a view it does not own, so
// the frame's bytes must outlive the reader. Each read ends in take(), which throws BoxFormatError
// rather than pass the end of the body; list counts are checked before their loops start.
class ValueReader {
public:
    explicit ValueReader(std::string_view data) : m_data(data) {}

    // depth: how many lists and maps enclose this value.
    nlohmann::ordered_json read(std::uint8_t type, int depth = 0)
    {
        using nlohmann::ordered_json;
        // Lists and maps recurse into read(), so this bound keeps crafted or damaged nesting from
        // exhausting the stack.
        if (depth > kMaxValueDepth)
            throw BoxFormatError("Value nested deeper than " + std::to_string(kMaxValueDepth) +
                                 " levels. Frame might be corrupted.");
        switch (static_cast<ValueType>(type)) {
        case ValueType::Null:
            return nullptr;
        case ValueType::Integer:
            return readInteger();
        case ValueType::Real:
            return readDouble();
        case ValueType::Boolean:
            return readByte() != 0;
        case ValueType::Text:
            return readText();
        case ValueType::ByteList: {
            auto out = ordered_json::array();
            const std::uint32_t n = readCount(1);
            for (std::uint32_t i = 0; i < n; ++i)
                out.push_back(readByte());
            return out;
        }
        case ValueType::IntegerList:
        case ValueType::RealList: {
            auto out = ordered_json::array();
            // Both kinds store eight bytes per element; they differ only in whether the double is
            // turned into an integer.
            const std::uint32_t n = readCount(8);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (type == static_cast<std::uint8_t>(ValueType::IntegerList))
                    out.push_back(readInteger());
                else
                    out.push_back(readDouble());
            }
            return out;
        }
        case ValueType::BooleanList: {
            auto out = ordered_json::array();
            const std::uint32_t n = readCount(1);
            for (std::uint32_t i = 0; i < n; ++i)
                out.push_back(readByte() != 0);
            return out;
        }
        case ValueType::TextList: {
            auto out = ordered_json::array();
            // Four is the least a text takes, its own length field, which is all an empty text
            // has.
            const std::uint32_t n = readCount(4);
            for (std::uint32_t i = 0; i < n; ++i)
                out.push_back(readText());
            return out;
        }
        case ValueType::ValueList: {
            auto out = ordered_json::array();
            const std::uint32_t n = readCount(1);
            for (std::uint32_t i = 0; i < n; ++i)
                out.push_back(read(readByte(), depth + 1));
            return out;
        }
        case ValueType::Map: {
            auto out = ordered_json::object();
            // Two is the least an entry takes: one type byte for the key and one for the value, as
            // for null to null.
            const std::uint32_t n = readCount(2);
            for (std::uint32_t i = 0; i < n; ++i) {
                // Key and value are read in separate statements because the order of the reads is
                // the order of the bytes. When two keys get the same name, such as the integer 1
                // and the text "1", the later value replaces the earlier one.
                auto key = read(readByte(), depth + 1);
                auto value = read(readByte(), depth + 1);
                // A key that is not text is named by its JSON text; bytes that are not UTF-8 are replaced.
                out[key.is_string() ? key.get<std::string>()
                                    : key.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)] =
                    std::move(value);
            }
            return out;
        }
        case ValueType::ReferenceList: {
            const std::uint8_t nameLength = readByte();
            std::string box(take(nameLength));
            auto keys = ordered_json::array();
            // The smallest key here is an empty text: its kind byte and a length byte of zero.
            const std::uint32_t n = readCount(2);
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint8_t kind = readByte();
                if (kind == kKeyKindInteger)
                    keys.push_back(readU32(take(kIntegerKeySize).data()));
                else if (kind == kKeyKindText)
                    keys.push_back(std::string(take(readByte())));
                else
                    throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
            }
            return ordered_json{{"box", box}, {"keys", keys}};
        }
        default:
            throw BoxFormatError("Cannot read, unknown typeId: " + std::to_string(type) +
                                 ". Register a reader for this type to open the box.");
        }
    }

    std::string readText()
    {
        // The length is checked by take() before the string is built, so a damaged length throws
        // instead of asking for a huge allocation.
        const std::uint32_t n = readU32(take(kCountSize).data());
        return std::string(take(n));
    }

    std::uint8_t readByte() { return static_cast<std::uint8_t>(take(1)[0]); }
    std::string_view readBytes(std::size_t n) { return take(n); }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    std::string_view take(std::size_t n)
    {
        // m_pos never exceeds the size, so the subtraction cannot wrap; adding n to m_pos instead
        // could overflow for a large n.
        if (n > m_data.size() - m_pos)
            throw BoxFormatError("Value runs past the end of its frame. Frame might be corrupted.");
        auto part = m_data.substr(m_pos, n);
        m_pos += n;
        return part;
    }

    // Reads an element count and checks that that many elements of at least minBytes each can fit.
    std::uint32_t readCount(std::size_t minBytes)
    {
        const std::uint32_t n = readU32(take(kCountSize).data());
        // Widened to 64 bits before multiplying: 0x20000000 elements of 8 bytes are 2^32 bytes,
        // which 32 bits would wrap to 0 and let through.
        if (static_cast<std::uint64_t>(n) * minBytes > m_data.size() - m_pos)
            throw BoxFormatError("List runs past the end of its frame. Frame might be corrupted.");
        return n;
    }

    // An integer is stored as a double; one that no 64-bit integer holds (NaN, infinite, too large) is
    // refused rather than cast.
    std::int64_t readInteger()
    {
        const double d = readDouble();
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        // Written as the negation of "in range" because comparisons with NaN are false, so NaN is
        // refused as well. -2^63 is accepted and 2^63 is not, which is exactly the range of the
        // cast.
        if (!(d >= -kLimit && d < kLimit))
            throw BoxFormatError("Integer value out of range. Frame might be corrupted.");
        return static_cast<std::int64_t>(d);
    }

    double readDouble()
    {
        auto bytes = take(8);
        std::uint64_t bits = 0;
        // Goes from the last byte to the first, so the first byte ends up lowest on hosts of
        // either byte order.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        return std::bit_cast<double>(bits);
    }

    std::string_view m_data;
    // Offset of the next unread byte; only take() advances it, and only after its bounds check.
    std::size_t m_pos = 0;
};

} // namespace

BoxKey BoxKey::text(std::string utf8)
{
    if (!fits(utf8))
        throw KeyTooLongError("Box keys are at most 255 UTF-8 bytes; this one has " + std::to_string(utf8.size()));
    BoxKey k;
    k.m_isText = true;
    // Must run before the text is moved into the key on the next line. An empty text counts as
    // ASCII.
    k.m_ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    k.m_text = std::move(utf8);
    return k;
}

BoxKey BoxKey::integer(std::uint32_t value)
{
    BoxKey k;
    k.m_isText = false;
    k.m_integer = value;
    return k;
}

std::string BoxKey::display() const
{
    // For messages rather than identity: the text key "7" and the integer key 7 look the same
    // here.
    return m_isText ? m_text : std::to_string(m_integer);
}

int compareUtf16(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    // The common prefix, eight bytes at a time.
    for (std::uint64_t x = 0, y = 0; i + 8 <= n; i += 8) {
        // Copied out because the texts need not be aligned. The words are compared only for
        // equality, so byte order does not matter; the byte loop below finds the exact place
        // inside the block that differs.
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return 0;
    // Where the texts part at an ASCII byte (or one ends and the other goes on with one), no code point
    // of the common prefix reaches past it: the ASCII byte is the next code unit.
    const auto next = [](std::string_view s, std::size_t at) {
        return at < s.size() ? static_cast<unsigned char>(s[at]) : 0u;
    };
    // The end of a text reads as 0, just like a NUL byte, so the sizes are tested first: "a" sorts
    // before "a" followed by NUL.
    if (next(a, i) < 0x80 && next(b, i) < 0x80)
        return i == a.size() ? -1 : (i == b.size() ? 1 : (next(a, i) < next(b, i) ? -1 : 1));
    // Otherwise read both from the start. Texts whose code units are the same but whose bytes are not
    // (not well-formed UTF-8) are told apart by their bytes, so that distinct keys never compare equal.
    if (const int units = compareUnits(a, b); units != 0)
        return units;
    // Reached for pairs such as "A" and the overlong C1 81, which decode to the same units. The
    // result is brought to -1, 0 or 1 like the other returns.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

std::size_t frameSize(const BoxKey& key, const std::optional<std::string_view>& textValue)
{
    // A text key takes a kind byte, a length byte and its bytes; an integer key takes 1 + 4 = 2 +
    // 3 bytes. A value adds a type byte and a four-byte length. Key "k" with value "hi" comes to 4
    // + 2 + 1 + (5 + 2) + 4 = 18.
    return kLengthSize + 2 + (key.isText() ? key.textValue().size() : 3) + (textValue ? 5 + textValue->size() : 0) +
           kChecksumSize;
}

// The caller must provide at least frameSize(key, textValue) bytes at out, as nothing here checks
// the room. An absent value writes a deletion frame, which differs from storing an empty text:
// that still has its type byte and a length of 0.
std::size_t writeFrame(char* out, const BoxKey& key, const std::optional<std::string_view>& textValue)
{
    if (textValue && textValue->size() > 0xFFFFFF00u)
        throw std::length_error("Value too large for a box frame");
    const auto storeU32 = [](char* at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    char* at = out + kLengthSize; // the length at kLengthOffset, stored below
    if (key.isText()) {
        *at++ = static_cast<char>(kKeyKindText);
        *at++ = static_cast<char>(key.textValue().size());
        std::memcpy(at, key.textValue().data(), key.textValue().size());
        at += key.textValue().size();
    } else {
        *at++ = static_cast<char>(kKeyKindInteger);
        storeU32(at, key.integerValue());
        at += 4;
    }
    if (textValue) {
        *at++ = static_cast<char>(ValueType::Text);
        storeU32(at, static_cast<std::uint32_t>(textValue->size()));
        at += 4;
        std::memcpy(at, textValue->data(), textValue->size());
        at += textValue->size();
    }
    // The stored length covers the whole frame, its own field and the checksum included, so adding
    // it to a frame's offset gives the offset of the next.
    const auto length = static_cast<std::uint32_t>(at - out + kChecksumSize);
    // The length has to be in place before the next line, since the checksum covers it along with
    // the body.
    storeU32(out + kLengthOffset, length);
    storeU32(at, crc32Of(out, static_cast<std::size_t>(at - out)));
    return length;
}

// Adds the frame after whatever out already holds, so that several can be gathered for one write.
// The returned view points into out and goes stale when out is next changed or reallocated.
std::string_view appendFrame(std::string& out, const BoxKey& key, const std::optional<std::string_view>& textValue)
{
    // Checked here as well as in writeFrame so that a refused value throws before out has grown.
    if (textValue && textValue->size() > 0xFFFFFF00u)
        throw std::length_error("Value too large for a box frame");
    const std::size_t start = out.size();
    out.resize(start + frameSize(key, textValue));
    writeFrame(out.data() + start, key, textValue);
    return std::string_view(out).substr(start);
}

std::string encodeFrame(const BoxKey& key, const std::optional<std::string_view>& textValue)
{
    std::string frame;
    frame.reserve(frameSize(key, textValue));
    appendFrame(frame, key, textValue);
    return frame;
}

const char* frameCheckText(FrameCheck check)
{
    switch (check) {
    case FrameCheck::Ok:
        return "whole";
    case FrameCheck::TooShortForLength:
        return "fewer than 4 bytes left for the frame length";
    case FrameCheck::LengthBelowMinimum:
        return "frame length below 8";
    case FrameCheck::PastEndOfFile:
        return "frame runs past the end of the file";
    case FrameCheck::ChecksumMismatch:
        return "checksum mismatch";
    }
    return "unknown";
}

// Expects data to start at a frame and may run on past it, usually to the end of the file. It
// judges the length field alone. On TooShortForLength the length is left unset; on the other
// failures it holds the value as read, which must not be used to step forward.
FrameCheck checkFrameLength(std::string_view data, std::uint32_t& length)
{
    if (data.size() < kLengthOffset + kLengthSize)
        return FrameCheck::TooShortForLength;
    length = readU32(data.data() + kLengthOffset);
    // Tested before the upper bound so that a length of 0 is refused: a scan could not advance
    // over it, and checksumMatches would subtract below zero.
    if (length < kMinFrameLength)
        return FrameCheck::LengthBelowMinimum;
    if (length > data.size())
        return FrameCheck::PastEndOfFile;
    return FrameCheck::Ok;
}

// Takes exactly one frame, with no bytes after it, whose length has passed checkFrameLength; a
// view shorter than the checksum would make the subtraction wrap.
bool checksumMatches(std::string_view frame)
{
    const std::size_t body = frame.size() - kChecksumSize;
    return readU32(frame.data() + body) == crc32Of(frame.data(), body);
}

FrameCheck checkFrame(std::string_view data, std::uint32_t& length)
{
    const FrameCheck check = checkFrameLength(data, length);
    if (check != FrameCheck::Ok)
        return check;
    return checksumMatches(data.substr(0, length)) ? FrameCheck::Ok : FrameCheck::ChecksumMismatch;
}

namespace {

// The key of padding frames, of which each frame takes as many bytes as its length needs.
const std::string& paddingKey()
{
    // Built once, on first use. The first byte, 0xFF, never occurs in well-formed UTF-8, so no
    // well-formed text key can begin like padding.
    static const std::string key = [] {
        std::string k = "\xFF";
        while (k.size() < kMaxKeyBytes)
            k += " brightwick padding";
        k.resize(kMaxKeyBytes);
        return k;
    }();
    return key;
}

} // namespace

void appendPadding(std::string& out, std::size_t bytes)
{
    // Refused before anything is appended, so out is unchanged when this throws.
    if (bytes != 0 && bytes < kMinPaddingFrame)
        throw std::invalid_argument("Padding of " + std::to_string(bytes) + " bytes cannot be framed");
    constexpr std::size_t kFrameOverhead = kTextKeyOffset + kChecksumSize; // length, kind, key length, crc
    while (bytes > 0) {
        // Each frame leaves either nothing or enough for one more.
        const std::size_t take =
            bytes <= kMaxPaddingFrame ? bytes : std::min(kMaxPaddingFrame, bytes - kMinPaddingFrame);
        // Kept as an offset, not a pointer, because the appends below may reallocate out.
        const std::size_t start = out.size();
        putU32(out, static_cast<std::uint32_t>(take));
        out.push_back(static_cast<char>(kKeyKindText));
        // What the overhead leaves is filled with key: a frame of 256 bytes has 4 + 1 + 1 + 4 = 10
        // of overhead and a key of 246. With no value after the key, padding has the form of a
        // deletion.
        out.push_back(static_cast<char>(take - kFrameOverhead));
        out.append(paddingKey(), 0, take - kFrameOverhead);
        putU32(out, crc32Of(out.data() + start, out.size() - start));
        bytes -= take;
    }
}

bool isPadding(const FrameLayout& frame)
{
    const std::string_view key = frame.key.text;
    // Any prefix counts, since appendPadding cuts the key to fit the frame. The empty key is
    // excluded because every text starts with it, and deleting the empty key would otherwise pass
    // for padding.
    return frame.deletes && frame.key.isText && !key.empty() && std::string_view(paddingKey()).starts_with(key);
}

FrameLayout layoutFrame(std::string_view frame)
{
    // The body lies between the length field and the checksum.
    const std::size_t bodyEnd = frame.size() - kChecksumSize;
    std::size_t at = kKeyKindOffset;
    const auto need = [&](std::size_t n) {
        // at stays within bodyEnd because each advance follows a need() for as many bytes, so the
        // subtraction does not wrap.
        if (n > bodyEnd - at)
            throw BoxFormatError("Value runs past the end of its frame. Frame might be corrupted.");
    };
    FrameLayout out;
    need(1);
    const auto kind = static_cast<std::uint8_t>(frame[at++]);
    if (kind == kKeyKindText) {
        need(1);
        const auto n = static_cast<std::uint8_t>(frame[at++]);
        need(n);
        // The key's text is a view into frame, so the layout is usable only while those bytes stay
        // where they are.
        out.key = {true, 0, frame.substr(at, n)};
        at += n;
    } else if (kind == kKeyKindInteger) {
        need(kIntegerKeySize);
        out.key = {false, readU32(frame.data() + at), {}};
        at += kIntegerKeySize;
    } else {
        throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
    }
    if (at == bodyEnd) {
        out.deletes = true;
        return out;
    }
    // A value of another type is not walked here: the layout returns with its key but without
    // deletes or isText being set, and decodeFrame can read the value.
    if (static_cast<std::uint8_t>(frame[at]) != static_cast<std::uint8_t>(ValueType::Text))
        return out;
    ++at;
    need(kCountSize);
    const std::uint32_t n = readU32(frame.data() + at);
    at += kCountSize;
    need(n);
    out.isText = true;
    // Counted from the start of the frame, not of the body: for key "k" and value "hi" it is 4 + 1
    // + 1 + 1 + 1 + 4 = 12, with a size of 2.
    out.textOffset = static_cast<std::uint32_t>(at);
    out.textSize = n;
    return out;
}

// Unlike layoutFrame, copies the key and reads values of every type ValueReader knows. Throws
// BoxFormatError for an unknown key kind or value type, or when a part runs past the body, even if
// the checksum was right.
DecodedFrame decodeFrame(std::string_view frame)
{
    // The body lies between the length field and the checksum.
    ValueReader body(frame.substr(kKeyKindOffset, frame.size() - kKeyKindOffset - kChecksumSize));
    DecodedFrame out;
    const std::uint8_t kind = body.readByte();
    if (kind == kKeyKindText) {
        const std::uint8_t n = body.readByte();
        out.key = BoxKey::text(std::string(body.readBytes(n)));
    } else if (kind == kKeyKindInteger) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < kIntegerKeySize; ++i)
            v |= static_cast<std::uint32_t>(body.readByte()) << (8 * i);
        out.key = BoxKey::integer(v);
    } else {
        throw BoxFormatError("Unsupported key type. Frame might be corrupted.");
    }
    if (body.atEnd())
        return out; // deletion frame
    const std::uint8_t type = body.readByte();
    // Text goes straight into the value as a string; the other types are built as JSON first.
    if (type == static_cast<std::uint8_t>(ValueType::Text))
        out.value = BoxValue(body.readText());
    else
        out.value = BoxValue(body.read(type));
    return out;
}

} // namespace brightwick::box
