// The fast reader gives the values the bounded parser gives, and scans sync documents without building
// their lists.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/json/bounded_parser.h"
#include "core/json/fast_json.h"
#include "core/json/parallel_scan.h"

using namespace brightwick;
using Json = nlohmann::ordered_json;

namespace {

// Repeats open, puts inner in the middle and closes as often: two levels of brackets give "[[]]".
// With an opening such as {"a": an inner value is needed, or the innermost member would have none
// and the text would not be JSON.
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

// The members whose lists are split into records. Everything else stays in the document's other
// members, even a list such as "deletions".
const std::vector<std::string> kCollections{"clients", "jobs"};

json::ScannedDocument scan(const std::string& text)
{
    return json::scanDocument(json::PaddedBytes::copyOf(text), kCollections);
}

} // namespace

TEST(FastJson, ReadsEveryValueAsTheBoundedParserDoes)
{
    // The numbers sit at the edges of the integer kinds: the largest unsigned and the smallest
    // signed 64-bit value, one too long for either, and zeros with a minus sign.
    const char* texts[] = {
        R"({"b":1,"a":[1.0,-2,3e2,"x\u00e9\"\\\/\n",null,true,false,{}],"a":2})",
        R"({"big":18446744073709551615,"bigger":123456789012345678901234,"neg":-9223372036854775808})",
        R"({"zero":-0,"negZero":-0.0,"e":1E-7,"f":0.1,"g":120.0,"h":-0 })",
        R"([{"k":[[],[{}]]},"\ud83d\ude00", 1.5e300])",
        "  {\n  \"indented\": [\n    1,\n    2\n  ]\n}\n",
        // More members than an object has room for at first, some given twice, an object among them.
        R"({"m0":0,"m1":1,"m2":2,"m3":3,"m4":4,"m5":5,"m6":6,"m7":7,"m8":8,"m9":9,"m10":10,"m11":11,"m12":12,"m13":13,"m14":14,"m15":15,"m16":16,"m17":17,"m18":18,"m19":19,"m20":20,"m21":21,"m22":22,"m23":23,"m24":24,"m25":25,"m26":26,"m0":27,"m1":28,"m2":29,"m3":30,"m4":31,"m5":32,"m6":33,"m7":34,"m8":35,"m9":36,"m10":37,"m11":38,"m12":39,"inner":{"x":1,"y":{"z":[1,{"q":2,"q":3}]},"x":4},"m3":"last"})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json fast = json::parseText(text);
        const Json bounded = json::parseBounded(text);
        // Comparing values alone is not enough: 1 and 1.0 are equal to nlohmann, but their dumps
        // differ.
        EXPECT_EQ(fast.dump(), bounded.dump()); // number kinds, key order and repeated keys alike
        EXPECT_EQ(fast, bounded);
    }
}

TEST(FastJson, RefusesWhatTheBoundedParserRefuses)
{
    // One level over the limit, a far deeper text, a cut-off text, a second root, bytes a string
    // may not hold, a misspelt atom, and a number beyond the range of a double.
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
        // Shortened, because the text nested 2000 levels deep would flood the message.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(json::parseBounded(text), json::JsonTextError);
        EXPECT_THROW(json::parseText(text), json::JsonTextError);
    }
    // The limit itself is still allowed. In the second text an object takes the place of the
    // innermost array, so objects and arrays must count alike.
    EXPECT_NO_THROW(json::parseText(nested(json::kMaxDepth, "[", "]")));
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
    // Only "clients" is left as a list: "jobs" is named in kCollections, but holds an object here
    // and so stays among the other members.
    ASSERT_EQ(doc.lists.size(), 1u);
    ASSERT_EQ(doc.list("clients")->records.size(), 1u);
    EXPECT_EQ(doc.list("clients")->records[0].id, "last");
    // A text that is no time leaves the record without one; it does not fail the scan.
    EXPECT_FALSE(doc.list("clients")->records[0].time.has_value());
    EXPECT_EQ(doc.list("jobs"), nullptr);
    EXPECT_EQ(
        doc.others.dump(),
        R"({"deviceId":"a","jobs":{"not":"a list"},"deletions":[{"collection":"clients","id":"x","deletedAt":"2025-01-01T00:00:00.000"}]})");

    // Cuts the text before the second "clients", then drops the comma left at the end and closes
    // the object, so that the first list can be checked on its own.
    const std::string first = text.substr(0, text.rfind("\"clients\""));
    const json::ScannedDocument whole = scan(first.substr(0, first.rfind(',')) + "}");
    const auto& records = whole.list("clients")->records;
    // One record for each element, in order, even for the one that is not an object.
    ASSERT_EQ(records.size(), 6u);
    using Id = json::ScannedRecord::Id;
    EXPECT_EQ(records[0].idKind, Id::text);
    EXPECT_EQ(records[0].id, "c-1");
    // updatedAt goes before createdAt, and the members of the "nested" object are not taken for
    // the record's own.
    EXPECT_EQ(records[0].time, DateTime::parse(std::string_view("2025-03-14T09:05:07.250")));
    // The record's text is a complete JSON value, from its opening to its closing brace, and can
    // be parsed by itself.
    EXPECT_EQ(json::parseText(records[0].text), json::parseBounded(records[0].text));
    EXPECT_EQ(records[0].text.front(), '{');
    EXPECT_EQ(records[0].text.back(), '}');
    EXPECT_EQ(records[1].id, "c-2");                                                          // escaped in the text
    EXPECT_EQ(records[1].time, DateTime::parse(std::string_view("2025-01-02T08:00:00.000"))); // null: createdAt
    EXPECT_EQ(records[2].idKind, Id::other);
    EXPECT_FALSE(records[2].time.has_value()); // a number under "updatedAt" is no time, and hides createdAt
    EXPECT_EQ(records[3].idKind, Id::missing);
    EXPECT_EQ(records[4].idKind, Id::notAnObject);
    // An id of null counts as missing, the same as no id at all, while the number 7 above is of
    // the kind "other".
    EXPECT_EQ(records[5].idKind, Id::missing);
}

TEST(FastJson, ScanRefusesDocumentsThatAreNotObjectsOrTooDeep)
{
    EXPECT_THROW(scan("[]"), json::JsonTextError);
    EXPECT_THROW(scan("{\"clients\": [1, 2"), json::JsonTextError);
    EXPECT_THROW(scan("{} trailing"), json::JsonTextError);
    // The root object adds a level to the arrays, so the whole is one deeper than allowed.
    EXPECT_THROW(scan("{\"header\": " + nested(json::kMaxDepth, "[", "]") + "}"), json::JsonTextError);
    // A record nested too deep is refused when it is read, at the latest.
    const std::string deepRecord = "{\"clients\": [{\"id\":\"d\",\"x\":" + nested(json::kMaxDepth, "[", "]") + "}]}";
    // Either outcome will do: the scan throws at once, or it returns and the record throws when
    // parsed. Even by itself the record is one level too deep, as its object encloses kMaxDepth
    // arrays.
    try {
        const json::ScannedDocument doc = scan(deepRecord);
        EXPECT_THROW(json::parsePaddedText(doc.list("clients")->records.at(0).text), json::JsonTextError);
    } catch (const json::JsonTextError&) {
    }
}

TEST(FastJson, MinifiesIndentedText)
{
    std::string out;
    // Space between tokens goes, space inside a string stays.
    ASSERT_TRUE(json::minifyInto("{\n  \"a\": [\n    1,\n    \"x y\"\n  ]\n}", out));
    EXPECT_EQ(out, R"({"a":[1,"x y"]})");
}

namespace {

// Where a view lies among a scanned document's unescaped texts (-1: elsewhere).
int ownedIndex(const json::ScannedDocument& doc, std::string_view view)
{
    // Compares addresses and not contents, so an equal text that lies elsewhere does not count.
    for (std::size_t i = 0; i < doc.ownedTexts.size(); ++i)
        if (view.data() == doc.ownedTexts[i].data())
            return static_cast<int>(i);
    return -1;
}

// The same lists, records (the same views into the bytes), ids, times, other members and unescaped ids.
void expectSameScan(const json::ScannedDocument& one, const json::ScannedDocument& many)
{
    // Both scans have to be made over the same buffer; the addresses compared below would differ
    // between two copies of one text.
    EXPECT_EQ(one.bytes, many.bytes);
    EXPECT_EQ(one.others.dump(), many.others.dump());
    EXPECT_EQ(one.ownedTexts, many.ownedTexts);
    // Asserted, like the record counts below, because the loops index both documents by the sizes
    // of the first.
    ASSERT_EQ(one.lists.size(), many.lists.size());
    for (std::size_t l = 0; l < one.lists.size(); ++l) {
        const auto& a = one.lists[l];
        const auto& b = many.lists[l];
        EXPECT_EQ(a.name, b.name);
        ASSERT_EQ(a.records.size(), b.records.size()) << a.name;
        for (std::size_t r = 0; r < a.records.size(); ++r) {
            SCOPED_TRACE(a.name + " " + std::to_string(r));
            const json::ScannedRecord& x = a.records[r];
            const json::ScannedRecord& y = b.records[r];
            // Address and length together show that both records are the same stretch of the
            // buffer, not just equal text found in another place.
            EXPECT_EQ(x.text.data(), y.text.data());
            EXPECT_EQ(x.text.size(), y.text.size());
            EXPECT_EQ(x.idKind, y.idKind);
            EXPECT_EQ(x.id, y.id);
            // An id written with escapes cannot be a view into the bytes, so its unescaped text is
            // kept in ownedTexts. Both scans must have it at the same index there, or in neither.
            EXPECT_EQ(ownedIndex(one, x.id), ownedIndex(many, y.id));
            // Each document holds its own unescaped texts at its own addresses, so addresses are
            // compared only for ids that are not among them.
            if (ownedIndex(one, x.id) < 0) {
                EXPECT_EQ(x.id.data(), y.id.data());
            }
            EXPECT_EQ(x.time, y.time);
        }
    }
}

// A scan's document, or the message of its JsonTextError.
struct Outcome {
    // Empty when the scan threw; error is then its message, and otherwise stays empty.
    std::optional<json::ScannedDocument> doc;
    std::string error;
};

// Catches JsonTextError only; any other exception goes through and fails the test.
template <typename Scan> Outcome outcomeOf(const Scan& scan)
{
    try {
        return {scan(), {}};
    } catch (const json::JsonTextError& e) {
        return {std::nullopt, e.what()};
    }
}

// A refusal must match in its wording too, so a caller cannot tell from the message how many
// threads were used.
void expectSameOutcome(const Outcome& one, const Outcome& many)
{
    EXPECT_EQ(one.error, many.error);
    ASSERT_EQ(one.doc.has_value(), many.doc.has_value());
    if (one.doc) {
        expectSameScan(*one.doc, *many.doc);
    }
}

// The reference for every comparison: no text reaches this size, so the scan stays on one thread.
constexpr json::ScanOptions kOneThread{.parallelFrom = std::numeric_limits<std::size_t>::max(), .threads = 1};

// What the parallel scan must do with a case: give a result once it has cuts, give none, or do as
// it likes. A result that it does give is compared in all three.
enum class Parallel { runs, givesUp, either };

struct ParallelCase {
    const char* name;
    std::string text;
    Parallel parallel;
    // The cases about depth set 8, so that short texts can reach the limit.
    int maxDepth = json::kMaxDepth;
};

// Made to mislead a scan that starts in the middle: brackets and quotes inside strings, escaped
// backslashes before a quote, an inner object with an id and a time of its own, and multi-byte
// characters. Its many line breaks give many places to cut.
const char* const kSnapshot = R"({
  "format": 1,
  "deviceId": "d-1",
  "exportedAt": "2025-03-14T09:00:00.000",
  "clients": [
    {
      "id": "c-1",
      "name": "Brackets } ] [ { and quotes \" and a backslash \\ and \\\" in text",
      "createdAt": "2025-01-01T08:00:00.000",
      "updatedAt": "2025-03-14T09:05:07.250",
      "tags": [["a", "b"], [], [{"id": "inner", "updatedAt": "1999-01-01T00:00:00.000"}]],
      "address": {"street": "Rue d'\u00e9t\u00e9 \ud83d\ude00", "lines": [
        "one",
        "two"
      ]}
    },
    {"id": "c-2", "updatedAt": null, "createdAt": "2025-01-02T08:00:00.000", "note": "naïve — ☕"},
    {"id": 7, "updatedAt": 12, "createdAt": "2025-01-02T08:00:00.000"},
    {"name": "no id"},
    {"id": null, "n": -0, "big": 18446744073709551616, "e": 1e-7},
    {}
  ],
  "jobs": [],
  "cleaners": [
    {
      "id": "k-1",
      "createdAt": "2024-12-31T23:59:59.999"
    }
  ],
  "deletions": [
    {"collection": "clients", "id": "x", "deletedAt": "2025-01-01T00:00:00.000"},
    {"collection": "jobs", "id": "y\"]}", "deletedAt": "2025-01-01T00:00:00.000"}
  ],
  "flags": [true, false, null],
  "note": "a ] string } at the root",
  "count": 12
}
)";

std::string crlf(std::string text)
{
    // The search goes on two characters further, past the pair just written; from the same place
    // it would find that line feed again and never end.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

// Puts the record between two plain ones and on a line of its own, so that a cut can fall just
// before or just after it.
std::string withRecord(const std::string& record)
{
    return "{\n  \"deviceId\": \"d\",\n  \"clients\": [\n    {\"id\": \"a\"},\n    " + record +
           ",\n    {\"id\": \"b\"}\n  ]\n}\n";
}

std::vector<ParallelCase> parallelCases()
{
    const std::string snapshot = kSnapshot;
    // With a limit of 8: a record is 3 deep, its member "x" one deeper.
    const std::string deep5 = "{\"id\": \"d\", \"x\": " + nested(5, "[\n", "\n]") + "}";
    // The root is level 1, the list 2 and the record 3. Five arrays inside it end at 8, which is
    // allowed; six end at 9, one too deep.
    const std::string deep6 = "{\"id\": \"d\", \"x\": " + nested(6, "[\n", "\n]") + "}";
    // Giving up does not mean that the text is bad: the minified snapshot and the lists with
    // elements that are not objects are valid JSON, only not in a form the parallel scan takes.
    // The repeated lists have escaped ids in the list that is replaced too, so the unescaped texts
    // kept must also agree. The NUL case gives its length of 28, or the string would end at the
    // NUL.
    return {
        {"snapshot", snapshot, Parallel::runs},
        {"crlf", crlf(snapshot), Parallel::runs},
        {"escapes", R"({
  "h\u00e9ader": {"v": "\u00e9"},
  "cl\u0069ents": [
    {"id": "c\u002d1", "updatedAt": "2025-03-14T09:05:07.250"},
    {"id": "\ud83d\ude00"},
    {"id": "plain"},
    {"id": "a\u0041", "id": "b"},
    {"id": "a\u0042", "id": 3},
    {"id": "a\u0043", "id": "d\u0044"},
    {"id": "\\"}
  ],
  "jobs": [{"id": "j\/1"}]
}
)",
         Parallel::runs},
        {"repeated lists", R"({
  "clients": [{"id": "first\u0031"}, {"id": "f2"}],
  "jobs": [{"id": "j1"}],
  "header": 1,
  "clients": [
    {"id": "second\u0032"}
  ],
  "header": 2
}
)",
         Parallel::runs},
        {"a listed name without a list", R"({
  "jobs": [{"id": "j\u0031"}],
  "clients": [{"id": "c1"}],
  "jobs": {"not": "a list"},
  "clients": "nor this",
  "clients": [
    {"id": "c2"}
  ]
}
)",
         Parallel::runs},
        {"empty", "{\n}\n", Parallel::runs},
        {"empty lists", "\n{\"clients\": [\n],\n \"jobs\": [ ]}\n\n", Parallel::runs},
        {"deep but not too deep", withRecord(deep5) + "\n", Parallel::runs, 8},
        {"other member deep but not too deep", "{\n\"h\": " + nested(6, "{\"a\":\n", "}", "1") + "\n}", Parallel::runs,
         8},
        {"invalid atom skipped inside a record", withRecord("{\"id\": \"t\", \"x\": tru}"), Parallel::either},
        {"backslash outside strings in a record", withRecord("{\"id\": \"t\", \"x\": \\\"a\"}"), Parallel::either},

        {"record deeper than the limit", withRecord(deep6), Parallel::givesUp, 8},
        {"other member deeper than the limit", "{\n\"h\": " + nested(8, "{\"a\":\n", "}", "1") + "\n}",
         Parallel::givesUp, 8},
        {"list elements that are not objects", withRecord("[1,\n2]"), Parallel::givesUp},
        {"a scalar list element", withRecord("\"text\""), Parallel::givesUp},
        {"minified", json::parseBounded(snapshot).dump(), Parallel::givesUp},
        {"not an object", "[\n{\"id\": 1}\n]\n", Parallel::givesUp},
        {"trailing content", snapshot + "{}\n", Parallel::givesUp},
        {"trailing text", snapshot + "\nx", Parallel::givesUp},
        {"two roots", "{\n}\n{\n}\n", Parallel::givesUp},
        {"a raw newline inside a record's string", withRecord("{\"id\": \"a\nb\"}"), Parallel::givesUp},
        {"a raw newline inside a name", "{\n\"a\nb\": 1,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"a raw newline inside another member", "{\n\"a\": \"x\ny\",\n \"clients\": [{\"id\":\"\\n\"}]\n}\n",
         Parallel::givesUp},
        {"a raw newline after a backslash", withRecord("{\"id\": \"a\\\n\"}"), Parallel::givesUp},
        {"a raw tab inside a string", withRecord("{\"id\": \"a\tb\"}"), Parallel::givesUp},
        {"invalid UTF-8 in a record", withRecord("{\"id\": \"a\", \"n\": \"\xff\xfe\"}"), Parallel::givesUp},
        {"invalid UTF-8 in a name", "{\n\"h\xc3\": 1,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"invalid UTF-8 in another member", "{\n\"h\": [\"\xc3\x28\"],\n \"clients\": []\n}\n", Parallel::givesUp},
        {"a bad escape in a name", "{\n\"h\\x\": 1,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"a lone surrogate in a name", "{\n\"h\\ud800\": 1,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"brackets that do not match", withRecord("{\"id\": \"a\", \"x\": [1}\n]"), Parallel::givesUp},
        {"a list closed by a brace", "{\n\"clients\": [{\"id\": \"a\"}\n}\n}\n", Parallel::givesUp},
        {"a string left open", withRecord("{\"id\": \"a}\n]}"), Parallel::givesUp},
        {"a missing comma", withRecord("{\"id\": \"a\"} {\"id\": \"b\"}"), Parallel::givesUp},
        {"a missing colon", "{\n\"h\" 1,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"a stray comma", "{\n\"h\": 1,\n \"clients\": [{\"id\": \"a\"},\n]\n}\n", Parallel::givesUp},
        {"a bad scalar", "{\n\"h\": tru,\n \"clients\": []\n}\n", Parallel::givesUp},
        {"a nul byte", std::string("{\n\"h\": 1,\n\0 \"clients\": []\n}\n", 28), Parallel::givesUp},
    };
}

// Scans the whole of the bytes. An empty result means that the parallel scan gave up, not that the
// text was refused; splitAfter gives the places to cut, and when empty leaves them to the scan.
std::optional<json::ScannedDocument> scanInParallel(const std::shared_ptr<json::PaddedBytes>& bytes, int maxDepth,
                                                    unsigned threads, const std::vector<std::size_t>& splitAfter)
{
    return json::scanInParallel(bytes, kCollections, maxDepth, bytes->view(), threads, splitAfter);
}

// Whatever the parallel scan gives is the one-thread scan's result; it gives one where it should (given
// parts to cut: even parts of a small text may find no newline to begin after).
void expectParallelScan(const ParallelCase& c, const std::shared_ptr<json::PaddedBytes>& bytes, const Outcome& one,
                        unsigned threads, const std::vector<std::size_t>& splitAfter)
{
    const std::optional<json::ScannedDocument> many = scanInParallel(bytes, c.maxDepth, threads, splitAfter);
    if (many) {
        // The assertion also returns before the empty document would be read in the next line.
        ASSERT_TRUE(one.doc.has_value()) << "the parallel scan took what the one-thread scan refuses: " << one.error;
        expectSameScan(*one.doc, *many);
    }
    if (c.parallel == Parallel::runs && !splitAfter.empty()) {
        EXPECT_TRUE(many.has_value());
    } else if (c.parallel == Parallel::givesUp) {
        EXPECT_FALSE(many.has_value());
    }
}

} // namespace

TEST(FastJson, ScansOnSeveralThreadsAsOnOne)
{
    if (!json::hasSimdParser())
        GTEST_SKIP() << "the parallel scan needs simdjson";
    for (const ParallelCase& c : parallelCases()) {
        SCOPED_TRACE(c.name);
        // One copy serves all scans of the case, because expectSameScan compares addresses within
        // it.
        const auto bytes = json::PaddedBytes::copyOf(c.text);
        const Outcome one =
            outcomeOf([&] { return json::scanDocument(bytes, kCollections, c.maxDepth, std::nullopt, kOneThread); });
        // A case marked as running must be a text the one-thread scan takes, or there would be
        // nothing to compare with.
        if (c.parallel == Parallel::runs) {
            ASSERT_TRUE(one.doc.has_value()) << one.error;
        }
        // Parts cut evenly for 2 to 8 threads, at each newline, and at every newline at once (the last
        // byte's newline cuts off nothing).
        std::vector<std::size_t> newlines;
        for (std::size_t at = c.text.find('\n'); at != std::string::npos && at + 1 < c.text.size();
             at = c.text.find('\n', at + 1))
            newlines.push_back(at);
        // No places given, so the scan picks its own cuts.
        for (unsigned threads = 2; threads <= 8; ++threads)
            expectParallelScan(c, bytes, one, threads, {});
        // Two threads and one cut: each line break is tried alone as the border between two parts.
        for (const std::size_t at : newlines)
            expectParallelScan(c, bytes, one, 2, {at});
        // With every line break as a cut there are more parts than the three threads in most
        // cases, and parts as small as a single line.
        expectParallelScan(c, bytes, one, 3, newlines);
        // scanDocument made to take the parallel scan: the same result, or the same error.
        for (const unsigned threads : {2u, 5u})
            expectSameOutcome(one, outcomeOf([&] {
                                  // A parallelFrom of 0 lets a text of any size take the parallel
                                  // scan. Where that gives up, the caller must still get the
                                  // one-thread document or its exact error.
                                  return json::scanDocument(bytes, kCollections, c.maxDepth, std::nullopt,
                                                            {.parallelFrom = 0, .threads = threads});
                              }));
    }
}

TEST(FastJson, ScansATruncatedSnapshotOnSeveralThreadsAsOnOne)
{
    if (!json::hasSimdParser())
        GTEST_SKIP() << "the parallel scan needs simdjson";
    const std::string snapshot = kSnapshot;
    // Every proper beginning of the snapshot, so the end falls inside strings, escapes, numbers
    // and multi-byte characters in turn.
    for (std::size_t size = 1; size < snapshot.size(); ++size) {
        SCOPED_TRACE(size);
        const auto bytes = json::PaddedBytes::copyOf(snapshot.substr(0, size));
        const Outcome one = outcomeOf(
            [&] { return json::scanDocument(bytes, kCollections, json::kMaxDepth, std::nullopt, kOneThread); });
        // The longest beginning lacks only the final line break and is still a whole document, so
        // either answer is allowed there; where the one-thread scan refuses, the parallel one must
        // give none. The text is left empty because expectParallelScan works on the bytes.
        const ParallelCase c{"truncated", {}, one.doc ? Parallel::either : Parallel::givesUp};
        expectParallelScan(c, bytes, one, 4, {});
        // The middle is not chosen to be a line break, unlike the cuts in the test above.
        expectParallelScan(c, bytes, one, 2, {size / 2});
    }
}

TEST(FastJson, ScansAPartOfTheBytesOnSeveralThreads)
{
    if (!json::hasSimdParser())
        GTEST_SKIP() << "the parallel scan needs simdjson";
    // A journal's line among others: what lies before and after it is not read.
    const std::string before = "{\"clients\": [\n";
    // The snapshot becomes an element of an outer "clients" list, so a scan that looked outside
    // its part would meet other brackets and give another result.
    const std::string text = before + kSnapshot + "\n]}";
    const auto bytes = json::PaddedBytes::copyOf(text);
    // A view into the shared buffer and not a copy, so the records of both scans can be compared
    // by address.
    const std::string_view part = bytes->view().substr(before.size(), std::strlen(kSnapshot));
    const json::ScannedDocument one = json::scanDocument(bytes, kCollections, json::kMaxDepth, part, kOneThread);
    const auto many = json::scanInParallel(bytes, kCollections, json::kMaxDepth, part, 4);
    // Giving up would be a failure here: the part is the same snapshot that must run in the cases
    // above.
    ASSERT_TRUE(many.has_value());
    expectSameScan(one, *many);
}
