// The record map reader and writer over ordered_json.
#include <gtest/gtest.h>

#include "core/json/record_reader.h"

namespace brightwick {
namespace {

TEST(RecordReaderTest, FindsKeysInAnyOrderAndReadsEachKind)
{
    const RecordMap map = RecordMap::parse(
        R"({"z":"last","n":7,"big":-2147483648,"r":2,"f":2.5,"b":false,"nul":null,"t":"Grüße","when":"2025-03-14T09:05Z","list":[]})");
    const json::Reader r(map, "test");
    EXPECT_EQ(r.text("t"), QStringLiteral("Grüße"));
    EXPECT_EQ(r.text("z"), "last"); // behind the expected position
    EXPECT_EQ(r.integer("n"), 7);
    // A plain -2147483648 is not an int in C++, as 2147483648 alone is too large for one, so the
    // smallest int is written as a difference.
    EXPECT_EQ(r.integer("big"), -2147483647 - 1);
    EXPECT_EQ(r.real("r"), 2.0);
    EXPECT_EQ(r.real("f"), 2.5);
    EXPECT_FALSE(r.boolOr("b", true));
    EXPECT_TRUE(r.boolOr("nul", true));
    EXPECT_TRUE(r.boolOr("absent", true));
    EXPECT_EQ(r.optText("nul"), std::nullopt);
    EXPECT_EQ(r.optInteger("absent"), std::nullopt);
    EXPECT_EQ(r.integerOr("nul", 4), 4);
    EXPECT_EQ(r.realOr("absent", 2.0), 2.0);
    EXPECT_EQ(r.textOr("absent", "ME"), "ME");
    EXPECT_EQ(r.optDateTime("when"), DateTime::fromUtc(2025, 3, 14, 9, 5));
    EXPECT_TRUE(r.textList("list").isEmpty());
    EXPECT_TRUE(r.textList("nul").isEmpty());
    EXPECT_EQ(r.find("absent"), nullptr);
    // A value of the wrong kind throws even where a fallback is given, as for "n" below; an absent
    // key or a null leads to the fallback.
    EXPECT_THROW(r.integer("t"), RecordFormatError);
    EXPECT_THROW(r.boolOr("n", false), RecordFormatError);
    EXPECT_THROW(r.optReal("b"), RecordFormatError);
}

// Ids that name other records and short lists of texts are read once and shared by the records that repeat
// them; lists whose elements split the same bytes differently stay apart, and an element that is not text
// is skipped without making the list another's.
TEST(RecordReaderTest, RepeatedTextsAndListsAreShared)
{
    const RecordMap first = RecordMap::parse(R"({"clientId":"c-Grüße-0001","ids":["ab","c"],"tags":["ab","c"]})");
    const RecordMap second = RecordMap::parse(R"({"clientId":"c-Grüße-0001","ids":["ab","c"],"tags":["a","bc"]})");
    const RecordMap third = RecordMap::parse(R"({"ids":["ab",3,"c"],"tags":["abc"]})");
    const json::Reader a(first, "test"), b(second, "test"), c(third, "test");
    const QString clientA = a.text("clientId"), clientB = b.text("clientId");
    EXPECT_EQ(clientA, QStringLiteral("c-Grüße-0001"));
    EXPECT_EQ(clientA.constData(), clientB.constData());
    const QStringList idsA = a.textList("ids"), idsB = b.textList("ids"), idsC = c.textList("ids");
    EXPECT_EQ(idsA, QStringList({"ab", "c"}));
    EXPECT_EQ(idsA.constData(), idsB.constData());
    EXPECT_EQ(idsC, QStringList({"ab", "c"}));
    EXPECT_NE(idsC.constData(), idsA.constData());
    EXPECT_EQ(b.textList("tags"), QStringList({"a", "bc"}));
    EXPECT_EQ(c.textList("tags"), QStringList({"abc"}));
    EXPECT_EQ(a.textList("tags").constData(), idsA.constData()); // the same texts under another key
}

// Within a scope a record's own id is shared with the records read later that name it; outside one each
// read of a record's own id is a text of its own.
TEST(RecordReaderTest, AScopeSharesOwnIdsWithTheRecordsThatNameThem)
{
    const RecordMap job = RecordMap::parse(R"({"id":"job-0000-0000-0001"})");
    const RecordMap invoice = RecordMap::parse(R"({"id":"invoice-0000-0001","jobId":"job-0000-0000-0001"})");
    {
        const json::SharedTexts scope;
        const QString id = json::Reader(job, "jobs").text("id");
        const QString named = json::Reader(invoice, "invoices").text("jobId");
        EXPECT_EQ(named, "job-0000-0000-0001");
        EXPECT_EQ(id.constData(), named.constData());
    }
    const QString once = json::Reader(job, "jobs").text("id"), again = json::Reader(job, "jobs").text("id");
    EXPECT_EQ(once, again);
    EXPECT_NE(once.constData(), again.constData());
}

TEST(RecordReaderTest, WriterKeepsTheOrderAndWritesRealsWithAFraction)
{
    json::Writer w(8);
    // The calls chain, and the keys come out in call order. An empty optional is written as null,
    // while an empty QString stays an empty text.
    w.text("id", QStringLiteral("Grüße"))
        .real("whole", 120)
        .real("tiny", 1e-7)
        .integer("count", 3)
        .optReal("none", std::nullopt)
        .optText("text", QString())
        .textList("tags", {"a", "b"})
        .dateTime("at", DateTime::fromLocal(2025, 3, 14, 9, 5, 7, 250000));
    // The 120 needs its ".0" to be read again as a real and not an integer. The 250000
    // microseconds become .250.
    EXPECT_EQ(
        w.take().dump(),
        R"({"id":"Grüße","whole":120.0,"tiny":1e-07,"count":3,"none":null,"text":"","tags":["a","b"],"at":"2025-03-14T09:05:07.250"})");
}

} // namespace
} // namespace brightwick
