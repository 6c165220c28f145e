// The fast reader's simdjson half. This is the only file that includes simdjson: its on-demand parser is
// compiled for one instruction set, chosen when compiling, so on x86-64 this file is compiled for AVX2
// (with BMI, PCLMUL and LZCNT, as simdjson's "haswell" needs) and fast_json.cpp calls it only on a
// processor that has them. Keeping simdjson to one file keeps its inline code, built for AVX2, from
// standing in for code that other files would have built for any x86-64.
#include "core/json/fast_json_simd.h"

// simdjson's development checks (on in unoptimised builds) assert that a document never nests deeper than
// the parser's depth limit. A hostile document does; the library's own bounds check then refuses it, as in
// every optimised build, and the tests of deep documents run in both kinds of build.
#ifndef SIMDJSON_DEVELOPMENT_CHECKS
#define SIMDJSON_DEVELOPMENT_CHECKS 0
#endif
#include <simdjson.h>

#include <algorithm>
#include <cstring>

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace brightwick::json::simd {

namespace od = simdjson::ondemand;
using Json = nlohmann::ordered_json;

static_assert(PaddedBytes::kPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// Where parsing gives up: the simdjson error's text. A value parseBounded would read differently
// (a whole number beyond 64 bits) gives up with `fallback`.
struct GiveUp {
    simdjson::error_code error;
    bool fallback = false;
};

[[noreturn]] void giveUp(simdjson::error_code error)
{
    throw GiveUp{error};
}

template <typename T> T take(simdjson::simdjson_result<T>&& result)
{
    T value;
    if (const auto error = std::move(result).get(value))
        giveUp(error);
    return value;
}

std::string problemText(simdjson::error_code error, int maxDepth)
{
    if (error == simdjson::DEPTH_ERROR)
        return "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::string("not valid JSON (") + simdjson::error_message(error) + ")";
}

// A key as text: the raw bytes when they hold no escape (the usual case), else unescaped.
std::string_view keyOf(od::field& field)
{
    const char* raw = field.key().raw();
    const char* end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return {raw, static_cast<std::size_t>(end - raw)};
    return take(field.unescaped_key());
}

// Members an object has room for before its first one is read: a record's, most often.
constexpr std::size_t kObjectMembers = 24;

// Builds the value as parseBounded does: integers that fit 64 bits signed, else unsigned; other numbers
// as doubles; a repeated key keeps its first place and takes the last value.
Json build(od::value value, int depthLeft)
{
    switch (take(value.type())) {
    case od::json_type::object: {
        if (depthLeft <= 0)
            giveUp(simdjson::DEPTH_ERROR);
        // The members are gathered first and put in place once counted: an object keeps them in a vector
        // of pairs with constant keys, which, growing, copies what it holds, children and all.
        std::vector<std::pair<std::string, Json>> members;
        members.reserve(kObjectMembers);
        for (auto field : take(value.get_object())) {
            od::field member = take(std::move(field));
            std::string name(keyOf(member));
            Json child = build(member.value(), depthLeft - 1);
            const auto same =
                std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
            if (same != members.end())
                same->second = std::move(child);
            else
                members.emplace_back(std::move(name), std::move(child));
        }
        Json out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        object.reserve(members.size());
        for (auto& [name, child] : members)
            object.emplace_back(std::move(name), std::move(child));
        return out;
    }
    case od::json_type::array: {
        if (depthLeft <= 0)
            giveUp(simdjson::DEPTH_ERROR);
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        for (auto element : take(value.get_array()))
            items.push_back(build(take(std::move(element)), depthLeft - 1));
        return out;
    }
    case od::json_type::string:
        return Json(std::string(take(value.get_string())));
    case od::json_type::boolean:
        return Json(take(value.get_bool()));
    case od::json_type::null:
        if (!take(value.is_null()))
            giveUp(simdjson::N_ATOM_ERROR);
        return Json(nullptr);
    case od::json_type::number: {
        od::number number;
        if (value.get_number().get(number))
            throw GiveUp{simdjson::NUMBER_ERROR, true}; // beyond 64 bits: parseBounded makes a double of it
        switch (number.get_number_type()) {
        case od::number_type::signed_integer:
            return Json(number.get_int64());
        case od::number_type::unsigned_integer:
            return Json(number.get_uint64());
        case od::number_type::floating_point_number:
            break;
        }
        // "-0" is a whole number to nlohmann; simdjson reads it as the double -0.0.
        const std::string_view token = value.raw_json_token();
        if (token.size() >= 2 && token[0] == '-' && token[1] == '0' &&
            (token.size() == 2 || std::strchr(" \t\r\n,]}", token[2]) != nullptr))
            return Json(std::int64_t{0});
        return Json(number.get_double());
    }
    }
    giveUp(simdjson::TAPE_ERROR);
}

// The text of a record's "updatedAt" or "createdAt" value, when it is text (read as a date-time only
// when it is the one that counts).
std::optional<std::string_view> stampText(od::value value)
{
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::string)
        return std::nullopt;
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

// Whether a value is null (so that "updatedAt": null falls back to "createdAt").
bool isNull(od::value value)
{
    od::json_type type;
    return !value.type().get(type) && type == od::json_type::null;
}

void trimEnd(std::string_view& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
}

// Reads a record's id and time stamp from its members (its object is read to its end). An id that does
// not lie in the text as it is goes to `owned`.
void readRecord(od::object object, ScannedRecord& record, std::deque<std::string>& owned)
{
    enum class Stamp { absent, null, value };
    Stamp updated = Stamp::absent;
    std::optional<std::string_view> updatedText; // views into the parser's strings, alive for the scan
    std::optional<std::string_view> createdText;
    for (auto field : object) {
        od::field member = take(std::move(field));
        const std::string_view key = keyOf(member);
        if (key == "id") {
            od::value value = member.value();
            const od::json_type type = take(value.type());
            if (type == od::json_type::string) {
                // The token is the quoted text; without an escape, the id is what lies between the quotes.
                const std::string_view token = value.raw_json_token();
                const std::size_t close = token.find('"', 1);
                const std::string_view rawId = token.substr(1, close == std::string_view::npos ? 0 : close - 1);
                if (close != std::string_view::npos && rawId.find('\\') == std::string_view::npos) {
                    record.id = rawId;
                } else {
                    owned.emplace_back(take(value.get_string()));
                    record.id = owned.back();
                }
                record.idKind = ScannedRecord::Id::text;
            } else {
                record.idKind = type == od::json_type::null ? ScannedRecord::Id::missing : ScannedRecord::Id::other;
                record.id = {};
            }
        } else if (key == "updatedAt") {
            od::value value = member.value();
            if (isNull(value)) {
                updated = Stamp::null;
                updatedText.reset();
            } else {
                updated = Stamp::value;
                updatedText = stampText(value);
            }
        } else if (key == "createdAt") {
            createdText = stampText(member.value());
        }
    }
    const std::optional<std::string_view>& stamp = updated == Stamp::value ? updatedText : createdText;
    if (stamp)
        record.time = DateTime::parse(*stamp);
}

ScannedRecord scanRecord(od::value element, ScannedDocument& doc)
{
    ScannedRecord record;
    const char* start = take(element.current_location());
    if (take(element.type()) != od::json_type::object) {
        record.idKind = ScannedRecord::Id::notAnObject;
        return record; // the array's iterator skips it
    }
    readRecord(take(element.get_object()), record, doc.ownedTexts);
    const char* end = take(element.current_location());
    record.text = std::string_view(start, static_cast<std::size_t>(end - start));
    trimEnd(record.text);
    return record;
}

// The raw text of any value, for reading it whole with parseBounded.
std::string_view rawText(od::value value)
{
    switch (take(value.type())) {
    case od::json_type::object:
        return take(take(value.get_object()).raw_json());
    case od::json_type::array:
        return take(take(value.get_array()).raw_json());
    default:
        return value.raw_json_token();
    }
}

// Whether the document has been read to its end (no text after the root value).
bool atEnd(od::document& doc)
{
    const char* where = nullptr;
    return doc.current_location().get(where) == simdjson::OUT_OF_BOUNDS;
}

od::parser& threadParser()
{
    thread_local od::parser parser;
    return parser;
}

// The thread's parser, ready for a text of `size` bytes nested at most `maxDepth` deep. Its buffers go
// from one text to the next, as making them costs more than reading a record; buffers far larger than
// the text (left by a whole document) are given back.
od::parser& readyParser(std::size_t size, int maxDepth)
{
    constexpr std::size_t kSmallest = std::size_t{64} << 10;
    constexpr std::size_t kKeptLarge = std::size_t{4} << 20;
    od::parser& parser = threadParser();
    const std::size_t depth = static_cast<std::size_t>(maxDepth);
    const std::size_t capacity = parser.capacity();
    if (capacity >= size && parser.max_depth() == depth && capacity <= std::max(kKeptLarge, 4 * size))
        return parser;
    if (const auto error = parser.allocate(std::max(size, kSmallest), depth))
        giveUp(error);
    return parser;
}

} // namespace

ScannedDocument scan(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames, int maxDepth,
                     std::string_view part)
{
    ScannedDocument doc;
    doc.bytes = bytes;
    try {
        od::parser& parser = readyParser(part.size(), maxDepth);
        // What follows the part in the bytes (at least their padding) is readable, as the parser needs.
        od::document root = take(parser.iterate(part.data(), part.size(), part.size() + PaddedBytes::kPadding));
        od::json_type type;
        if (const auto error = root.type().get(type))
            giveUp(error);
        if (type != od::json_type::object)
            throw JsonTextError("not a JSON object");
        for (auto field : take(root.get_object())) {
            od::field member = take(std::move(field));
            const std::string name(keyOf(member));
            od::value value = member.value();
            const bool listed = std::find(listNames.begin(), listNames.end(), name) != listNames.end();
            if (listed && take(value.type()) == od::json_type::array) {
                ScannedList list{name, {}};
                for (auto element : take(value.get_array()))
                    list.records.push_back(scanRecord(take(std::move(element)), doc));
                addScannedList(doc, std::move(list));
                continue;
            }
            addScannedOther(doc, name, parseBounded(rawText(value), maxDepth - 1), listed);
        }
        if (!atEnd(root))
            giveUp(simdjson::TRAILING_CONTENT);
    } catch (const GiveUp& stop) {
        throw JsonTextError(problemText(stop.error, maxDepth));
    }
    return doc;
}

Json parsePadded(std::string_view text, int maxDepth)
{
    try {
        od::parser& parser = readyParser(text.size(), maxDepth);
        od::document doc = take(parser.iterate(text.data(), text.size(), text.size() + PaddedBytes::kPadding));
        const od::json_type type = take(doc.type());
        if (type != od::json_type::object && type != od::json_type::array)
            return parseBounded(text, maxDepth); // a lone scalar: rare, and read the usual way
        od::value root = take(doc.get_value());
        Json out = build(root, maxDepth);
        if (!atEnd(doc))
            giveUp(simdjson::TRAILING_CONTENT);
        return out;
    } catch (const GiveUp& stop) {
        if (stop.fallback)
            return parseBounded(text, maxDepth);
        throw JsonTextError(problemText(stop.error, maxDepth));
    }
}

bool minify(std::string_view text, std::string& out)
{
    out.resize(text.size());
    std::size_t length = 0;
    if (simdjson::minify(text.data(), text.size(), out.data(), length) != simdjson::SUCCESS)
        return false;
    out.resize(length);
    return true;
}

namespace {

// The state of a bracket search between two bytes of a part.
struct BracketSearch {
    PartBrackets& out;
    std::size_t keepAtMost;
    std::int32_t depth = 0;
    bool inString = false;
    bool escaped = false; // the next byte follows an odd run of backslashes

    // A bracket outside strings. The document's depth is the part's plus the depth at its start, which
    // is at least -lowest (no depth below 0): a bracket at most 3 deep in the document is at most
    // 3 + lowest deep here, with lowest as far as the search has come.
    bool bracket(std::size_t at, char c)
    {
        if (c == '{' || c == '[') {
            ++depth;
            out.highest = std::max(out.highest, depth);
            if (depth <= 3 + out.lowest)
                out.kept.push_back({static_cast<std::uint32_t>(at), depth});
        } else {
            if (depth <= 3 + out.lowest)
                out.kept.push_back({static_cast<std::uint32_t>(at), depth});
            --depth;
            out.lowest = std::min(out.lowest, depth);
        }
        return out.kept.size() <= keepAtMost;
    }

    // Byte by byte, as the 64-byte steps below: a quote that follows an odd run of backslashes is no
    // quote (also outside strings, as simdjson reads it), a bracket inside a string no bracket.
    bool bytes(std::string_view document, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i) {
            const char c = document[i];
            const bool wasEscaped = escaped;
            escaped = c == '\\' && !wasEscaped;
            if (c == '"') {
                if (!wasEscaped)
                    inString = !inString;
            } else if (inString) {
                if (static_cast<unsigned char>(c) < 0x20)
                    return false;
            } else if ((c == '{' || c == '[' || c == '}' || c == ']') && !bracket(i, c)) {
                return false;
            }
        }
        return true;
    }

#ifdef __AVX2__
    // 64 bytes at a time, the way simdjson finds strings: quotes not escaped by an odd run of
    // backslashes, the bytes between them by a carry-less multiplication.
    static std::uint64_t mask(__m256i low, __m256i high)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
    }

    bool blocks(std::string_view document, std::size_t from, std::size_t& to)
    {
        const __m256i backslash = _mm256_set1_epi8('\\'), quote = _mm256_set1_epi8('"');
        const __m256i opening = _mm256_set1_epi8('{'), closing = _mm256_set1_epi8('}');
        const __m256i caseBit = _mm256_set1_epi8(0x20), control = _mm256_set1_epi8(0x1f);
        std::uint64_t escapeCarry = escaped ? 1 : 0;
        std::uint64_t stringCarry = inString ? ~std::uint64_t{0} : 0;
        std::size_t i = from;
        for (; i + 64 <= to; i += 64) {
            const auto* p = reinterpret_cast<const __m256i*>(document.data() + i);
            const __m256i low = _mm256_loadu_si256(p), high = _mm256_loadu_si256(p + 1);
            // '[' and ']' differ from '{' and '}' in the bit 0x20 only.
            const __m256i lowCase = _mm256_or_si256(low, caseBit), highCase = _mm256_or_si256(high, caseBit);
            std::uint64_t backslashes = mask(_mm256_cmpeq_epi8(low, backslash), _mm256_cmpeq_epi8(high, backslash));
            std::uint64_t quotes = mask(_mm256_cmpeq_epi8(low, quote), _mm256_cmpeq_epi8(high, quote));
            const std::uint64_t opens = mask(_mm256_cmpeq_epi8(lowCase, opening), _mm256_cmpeq_epi8(highCase, opening));
            const std::uint64_t closes =
                mask(_mm256_cmpeq_epi8(lowCase, closing), _mm256_cmpeq_epi8(highCase, closing));
            const std::uint64_t controls = mask(_mm256_cmpeq_epi8(_mm256_min_epu8(low, control), low),
                                                _mm256_cmpeq_epi8(_mm256_min_epu8(high, control), high));
            // The bytes escaped by a backslash (simdjson's branchless search).
            backslashes &= ~escapeCarry;
            const std::uint64_t followsEscape = backslashes << 1 | escapeCarry;
            constexpr std::uint64_t kEven = 0x5555555555555555ULL;
            const std::uint64_t oddStarts = backslashes & ~kEven & ~followsEscape;
            std::uint64_t evenStarts = 0;
            escapeCarry = __builtin_add_overflow(oddStarts, backslashes, &evenStarts) ? 1 : 0;
            const std::uint64_t escapedBytes = (kEven ^ (evenStarts << 1)) & followsEscape;
            quotes &= ~escapedBytes;
            // Inside a string: from an opening quote up to its closing quote.
            const std::uint64_t strings =
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(
                    _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(quotes)), _mm_set1_epi8(-1), 0))) ^
                stringCarry;
            stringCarry = static_cast<std::uint64_t>(static_cast<std::int64_t>(strings) >> 63);
            if ((controls & strings) != 0)
                return false;
            for (std::uint64_t brackets = (opens | closes) & ~strings; brackets != 0; brackets &= brackets - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(brackets));
                if (!bracket(at, document[at]))
                    return false;
            }
        }
        escaped = escapeCarry != 0;
        inString = stringCarry != 0;
        to = i;
        return true;
    }
#endif
};

} // namespace

PartBrackets findBrackets(std::string_view document, std::size_t from, std::size_t to)
{
    PartBrackets out;
    // A sync document's records are many bytes each: far more brackets than that is some other text,
    // which the one-thread scan reads.
    BracketSearch search{out, (to - from) / 8 + 1024};
    std::size_t done = from;
#ifdef __AVX2__
    done = to;
    if (!search.blocks(document, from, done)) {
        out.plain = false;
        return out;
    }
#endif
    out.plain = search.bytes(document, done, to) && !search.inString;
    out.end = search.depth;
    return out;
}

bool scanRecords(std::span<ScannedRecord> records, std::deque<std::string>& owned)
{
    od::parser& parser = threadParser();
    try {
        for (ScannedRecord& record : records) {
            od::document doc = take(
                parser.iterate(record.text.data(), record.text.size(), record.text.size() + PaddedBytes::kPadding));
            readRecord(take(doc.get_object()), record, owned);
            if (!atEnd(doc))
                return false;
        }
    } catch (const GiveUp&) {
        return false;
    }
    return true;
}

} // namespace brightwick::json::simd
