// JSON from outside: nesting refused while parsing, before anything recurses over the value.
#include <gtest/gtest.h>

#include <cmath>

#include "core/json/bounded_parser.h"
#include "core/json/indented_writer.h"

using namespace brightwick;
using Json = nlohmann::ordered_json;

namespace {

// nestedLists(2) gives "[[]]": the innermost list is empty and counts as a level.
std::string nestedLists(int levels)
{
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// nestedObjects(2) gives {"a":{"a":1}}; the number inside adds no level.
std::string nestedObjects(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

} // namespace

TEST(BoundedParser, ReadsWhatNlohmannReadsUpToTheDepthLimit)
{
    // The first text mixes what a parser could alter unnoticed: keys out of alphabetical order, a
    // repeated key, whole and fractional numbers, an escape and an empty object.
    for (const char* text : {R"({"b":1,"a":[1.0,-2,3e2,"x\u00e9",null,true,{}],"a":2})", "[]", "\"text\"", " 7 "}) {
        SCOPED_TRACE(text);
        const Json bounded = json::parseBounded(text);
        EXPECT_EQ(bounded, Json::parse(text));
        // Equality alone isn't enough, since nlohmann compares 1 and 1.0 as equal; the dumped text
        // tells them apart.
        EXPECT_EQ(bounded.dump(), Json::parse(text).dump()); // key order and number kinds kept
    }
    EXPECT_EQ(json::parseBounded(nestedLists(json::kMaxDepth)).dump(), nestedLists(json::kMaxDepth));
    // One level fewer of lists plus one object reaches the limit exactly, so objects and lists
    // must count alike.
    const std::string objects =
        std::string(json::kMaxDepth - 1, '[') + "{\"k\":1}" + std::string(json::kMaxDepth - 1, ']');
    EXPECT_NO_THROW(json::parseBounded(objects));
}

TEST(BoundedParser, RefusesDeepNestingAndWhatIsNotJson)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The message is a fragment looked for in the error's text. The first case goes just one level
    // past the limit, pairing with the accepted depth in the test above; 1e400 is refused because
    // a double ends near 1.8e308.
    const std::vector<Case> cases{
        {"one level too deep", nestedLists(json::kMaxDepth + 1), "nested deeper than 512 levels"},
        {"a few hundred thousand levels", "{\"notes\":[{\"id\":\"n\",\"x\":" + nestedLists(300'000) + "}]}",
         "nested deeper"},
        {"objects inside objects", nestedObjects(2000), "nested deeper"},
        {"a number no double holds", "[1e400]", "number overflow"},
        {"cut short", "{\"a\": [1, 2", "parse error"},
        {"empty", "", "parse error"},
        {"two values", "{} {}", "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points must refuse the same text, one with an empty result and the other by
        // throwing.
        EXPECT_FALSE(json::tryParseBounded(c.text));
        try {
            json::parseBounded(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const json::JsonTextError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BoundedParser, FindsNumbersThatAreNotFinite)
{
    // The string "nan" is no number, and -1e308 is large but still finite, so neither may be
    // reported.
    EXPECT_FALSE(json::hasNonFiniteNumber(Json::parse(R"({"a":[1,2.5,{"b":-1e308}],"c":"nan"})")));
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Json value = Json::parse(R"({"a":[1,{"b":2.0}]})");
        // JSON text has no spelling for these values, so they are set in the parsed value, deep
        // enough that the search must go through both a list and an object.
        value["a"][1]["b"] = bad;
        EXPECT_TRUE(json::hasNonFiniteNumber(value));
    }
}

TEST(IndentedWriter, ReindentsStoredTextExactlyAsDumpWritesIt)
{
    // Compact text as the store keeps it: the same bytes as dump(2) of the parsed value.
    const std::string compact = R"({"id":"n","e":{},"l":[],"deep":[[1,[2,{}]],{"a":null}],"n":[120.0,-7]})";
    std::string out;
    ASSERT_TRUE(json::appendIndentedObject(out, compact, 0));
    EXPECT_EQ(out, json::dumpIndented(Json::parse(compact)));
    // Loosely spaced text: numbers are copied as written, the value is the same.
    const std::string spaced = R"({ "spaced" : [ 1 , 2.50 , -0.0 , 1E5 ] })";
    // The writer appends, so the earlier result has to be cleared first.
    out.clear();
    ASSERT_TRUE(json::appendIndentedObject(out, spaced, 1));
    EXPECT_EQ(Json::parse(out), Json::parse(spaced));
    // Six spaces are three levels of two: the starting level of 1, one for the object and one for
    // the list. Keeping "2.50" shows that the number was not parsed and printed again.
    EXPECT_NE(out.find("\n      2.50,\n"), std::string::npos) << out;
    // In turn: cut short, a list where an object is required, a misspelt literal, a raw control
    // character in a string, and a leading zero.
    for (const char* broken : {"{\"a\":", "[1]", "{\"a\":tru}", "{\"a\":\"\x01\"}", "{\"a\":01}"}) {
        std::string ignored;
        EXPECT_FALSE(json::appendIndentedObject(ignored, broken, 0)) << broken;
    }
    std::string deep;
    // The writer has to refuse deep nesting as well; 1000 lists are well past the parser's 512.
    EXPECT_FALSE(json::appendIndentedObject(deep, "{\"a\":" + nestedLists(1000) + "}", 0));
}
