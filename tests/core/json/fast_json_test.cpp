// The fast reader gives the values the bounded parser gives, and scans sync documents without building
// their lists.
#include <gtest/gtest.h>

#include "core/json/bounded_parser.h"
#include "core/json/fast_json.h"

using namespace brightwick;
using Json = nlohmann::ordered_json;

namespace {

// Repeats open levels times, then inner, then close levels times: nested(2, "[", "]", "1") gives
// [[1]]. The depth tests use it to land on a limit or one past it.
std::string nested(int levels, const char* open, const char* close, const char* inner = "")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// Only lists under these top-level names are split into records; "deletions" is not among them, so
// its list ends up in others.
const std::vector<std::string> kCollections{"clients", "jobs"};

json::ScannedDocument scan(const std::string& text)
{
    return json::scanDocument(json::PaddedBytes::copyOf(text), kCollections);
}

} // namespace

TEST(FastJson, ReadsEveryValueAsTheBoundedParserDoes)
{
    // Several numbers sit where the kind changes: 18446744073709551615 is the largest unsigned
    // 64-bit value, "bigger" fits no 64-bit integer, and "neg" is the smallest signed one. The
    // first text also repeats the key "a".
    const char* texts[] = {
        R"({"b":1,"a":[1.0,-2,3e2,"x\u00e9\"\\\/\n",null,true,false,{}],"a":2})",
        R"({"big":18446744073709551615,"bigger":123456789012345678901234,"neg":-9223372036854775808})",
        R"({"zero":-0,"negZero":-0.0,"e":1E-7,"f":0.1,"g":120.0,"h":-0 })",
        R"([{"k":[[],[{}]]},"\ud83d\ude00", 1.5e300])",
        "  {\n  \"indented\": [\n    1,\n    2\n  ]\n}\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json fast = json::parseText(text);
        const Json bounded = json::parseBounded(text);
        // Equality alone would not do: the library holds 1 and 1.0 to be equal, while dump writes
        // them differently.
        EXPECT_EQ(fast.dump(), bounded.dump()); // number kinds, key order and repeated keys alike
        EXPECT_EQ(fast, bounded);
    }
}

TEST(FastJson, RefusesWhatTheBoundedParserRefuses)
{
    const std::vector<std::string> texts{
        nested(json::kMaxDepth + 1, "[", "]"),
        nested(2000, "{\"a\":", "}", "1"),
        "{\"a\": [1, 2",
        "{} {}",
        "{\"a\":\"\x01\"}",     // a control character inside a string
        "{\"a\":\"\xff\xfe\"}", // not UTF-8
        "{\"a\":tru}",
        "[1e400]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(json::parseBounded(text), json::JsonTextError);
        EXPECT_THROW(json::parseText(text), json::JsonTextError);
    }
    // The limit is inclusive: kMaxDepth arrays pass, while the first text above has one more and
    // is refused.
    EXPECT_NO_THROW(json::parseText(nested(json::kMaxDepth, "[", "]")));
    // An object counts as a level like an array, so kMaxDepth - 1 arrays around one object reach
    // the limit exactly.
    EXPECT_NO_THROW(json::parseText(nested(json::kMaxDepth - 1, "[", "]", "{\"k\":1}")));
}

TEST(FastJson, ScansListsForIdsTimesAndTexts)
{
    const std::string text = R"({
  "deviceId": "a",
  "clients": [
    {
      "id": "c-1",
      "createdAt": "2025-01-01T08:00:00.000",
      "updatedAt": "2025-03-14T09:05:07.250",
      "nested": {"id": "not this one", "updatedAt": "1999-01-01T00:00:00.000"}
    },
    {"id": "c\u002d2", "updatedAt": null, "createdAt": "2025-01-02T08:00:00.000"},
    {"id": 7, "updatedAt": 12, "createdAt": "2025-01-02T08:00:00.000"},
    {"name": "no id"},
    "not an object",
    {"id": null}
  ],
  "jobs": {"not": "a list"},
  "deletions": [{"collection": "clients", "id": "x", "deletedAt": "2025-01-01T00:00:00.000"}],
  "clients": [{"id": "last", "updatedAt": "bad time"}]
})";
    // The later "clients" list replaces the first, as a parser keeping the last value would.
    const json::ScannedDocument doc = scan(text);
    // "jobs" is in kCollections but holds an object here, so it gets no list and stays in others.
    ASSERT_EQ(doc.lists.size(), 1u);
    ASSERT_EQ(doc.list("clients")->records.size(), 1u);
    EXPECT_EQ(doc.list("clients")->records[0].id, "last");
    EXPECT_FALSE(doc.list("clients")->records[0].time.has_value());
    EXPECT_EQ(doc.list("jobs"), nullptr);
    EXPECT_EQ(
        doc.others.dump(),
        R"({"deviceId":"a","jobs":{"not":"a list"},"deletions":[{"collection":"clients","id":"x","deletedAt":"2025-01-01T00:00:00.000"}]})");

    // The last "clients" in quotes is the second key, so the text is cut before it. The next line
    // also cuts the comma after deletions, which JSON does not allow before a closing brace, and
    // closes the object.
    const std::string first = text.substr(0, text.rfind("\"clients\""));
    const json::ScannedDocument whole = scan(first.substr(0, first.rfind(',')) + "}");
    const auto& records = whole.list("clients")->records;
    ASSERT_EQ(records.size(), 6u);
    using Id = json::ScannedRecord::Id;
    EXPECT_EQ(records[0].idKind, Id::text);
    EXPECT_EQ(records[0].id, "c-1");
    // Only the record's own keys count: the nested "updatedAt" of 1999 comes later in the text and
    // is passed over. The record's updatedAt also wins over its createdAt, which stands first.
    EXPECT_EQ(records[0].time, DateTime::parse(std::string_view("2025-03-14T09:05:07.250")));
    EXPECT_EQ(json::parseText(records[0].text), json::parseBounded(records[0].text));
    EXPECT_EQ(records[0].text.front(), '{');
    EXPECT_EQ(records[0].text.back(), '}');
    EXPECT_EQ(records[1].id, "c-2");                                                          // escaped in the text
    EXPECT_EQ(records[1].time, DateTime::parse(std::string_view("2025-01-02T08:00:00.000"))); // null: createdAt
    EXPECT_EQ(records[2].idKind, Id::other);
    EXPECT_FALSE(records[2].time.has_value()); // a number under "updatedAt" is no time, and hides createdAt
    // An absent id and a null id are both missing, unlike the number 7, which is other.
    EXPECT_EQ(records[3].idKind, Id::missing);
    EXPECT_EQ(records[4].idKind, Id::notAnObject);
    EXPECT_EQ(records[5].idKind, Id::missing);
}

TEST(FastJson, ScanRefusesDocumentsThatAreNotObjectsOrTooDeep)
{
    EXPECT_THROW(scan("[]"), json::JsonTextError);
    EXPECT_THROW(scan("{\"clients\": [1, 2"), json::JsonTextError);
    EXPECT_THROW(scan("{} trailing"), json::JsonTextError);
    EXPECT_THROW(scan("{\"header\": " + nested(json::kMaxDepth, "[", "]") + "}"), json::JsonTextError);
    // A record nested too deep is refused when it is read, at the latest.
    const std::string deepRecord = "{\"clients\": [{\"id\":\"d\",\"x\":" + nested(json::kMaxDepth, "[", "]") + "}]}";
    // Either outcome passes: the scan may throw at once, which the catch accepts, or the record's
    // text throws when parsed. The record's own object plus kMaxDepth arrays is one level too many
    // even without the document around it.
    try {
        const json::ScannedDocument doc = scan(deepRecord);
        EXPECT_THROW(json::parsePaddedText(doc.list("clients")->records.at(0).text), json::JsonTextError);
    } catch (const json::JsonTextError&) {
    }
}

TEST(FastJson, MinifiesIndentedText)
{
    std::string out;
    // The space within "x y" belongs to the value and has to stay, while the whitespace between
    // tokens goes.
    ASSERT_TRUE(json::minifyInto("{\n  \"a\": [\n    1,\n    \"x y\"\n  ]\n}", out));
    EXPECT_EQ(out, R"({"a":[1,"x y"]})");
}
