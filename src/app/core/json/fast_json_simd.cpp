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

// Builds the value as parseBounded does: integers that fit 64 bits signed, else unsigned; other numbers
// as doubles; a repeated key keeps its first place and takes the last value.
Json build(od::value value, int depthLeft)
{
    switch (take(value.type())) {
    case od::json_type::object: {
        if (depthLeft <= 0)
            giveUp(simdjson::DEPTH_ERROR);
        Json out = Json::object();
        for (auto field : take(value.get_object())) {
            od::field member = take(std::move(field));
            const std::string_view key = keyOf(member);
            std::string name(key);
            Json child = build(member.value(), depthLeft - 1);
            out[std::move(name)] = std::move(child);
        }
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

ScannedRecord scanRecord(od::value element, ScannedDocument& doc)
{
    ScannedRecord record;
    const char* start = take(element.current_location());
    if (take(element.type()) != od::json_type::object) {
        record.idKind = ScannedRecord::Id::notAnObject;
        return record; // the array's iterator skips it
    }
    enum class Stamp { absent, null, value };
    Stamp updated = Stamp::absent;
    std::optional<std::string_view> updatedText; // views into the parser's strings, alive for the scan
    std::optional<std::string_view> createdText;
    od::object object = take(element.get_object());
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
                    doc.ownedTexts.emplace_back(take(value.get_string()));
                    record.id = doc.ownedTexts.back();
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
    const char* end = take(element.current_location());
    record.text = std::string_view(start, static_cast<std::size_t>(end - start));
    trimEnd(record.text);
    const std::optional<std::string_view>& stamp = updated == Stamp::value ? updatedText : createdText;
    if (stamp)
        record.time = DateTime::parse(*stamp);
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

} // namespace

ScannedDocument scan(std::shared_ptr<const PaddedBytes> bytes, const std::vector<std::string>& listNames, int maxDepth,
                     std::string_view part)
{
    ScannedDocument doc;
    doc.bytes = bytes;
    od::parser& parser = threadParser();
    try {
        if (const auto error =
                parser.allocate(std::max<std::size_t>(part.size(), 64), static_cast<std::size_t>(maxDepth)))
            giveUp(error);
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
                doc.others.erase(name);
                const auto earlier = std::find_if(doc.lists.begin(), doc.lists.end(),
                                                  [&](const ScannedList& l) { return l.name == name; });
                if (earlier != doc.lists.end())
                    *earlier = std::move(list);
                else
                    doc.lists.push_back(std::move(list));
                continue;
            }
            if (listed) // a list name with another kind of value: no list
                doc.lists.erase(std::remove_if(doc.lists.begin(), doc.lists.end(),
                                               [&](const ScannedList& l) { return l.name == name; }),
                                doc.lists.end());
            doc.others[name] = parseBounded(rawText(value), maxDepth - 1);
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
    od::parser& parser = threadParser();
    try {
        if (const auto error =
                parser.allocate(std::max<std::size_t>(text.size(), 64), static_cast<std::size_t>(maxDepth)))
            giveUp(error);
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

} // namespace brightwick::json::simd
