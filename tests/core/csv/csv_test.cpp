/*
 * Checks the CSV writer and reader with texts that are easy to get wrong. Written bytes go through
 * an independent RFC 4180 reader as well as csv::read, so a mistake the writer and the program's
 * own reader share would still show. The writing tests also pin the exact bytes of single cells,
 * with the guard that keeps text from being taken for a formula. The reading tests start from
 * literal bytes and compare whole rows, or expect a FormatError and look for a part of its
 * message.
 */
#include "core/csv/csv.h"

#include <gtest/gtest.h>

#include "support/rfc4180_reader.h"

namespace brightwick {
namespace {

using test::readRfc4180;

// Gives the fields as UTF-8 byte strings, the form the independent reader returns, so that a whole
// record can be compared at once.
std::vector<std::string> utf8(const QStringList& fields)
{
    std::vector<std::string> out;
    for (const QString& field : fields)
        out.push_back(field.toStdString());
    return out;
}

TEST(CsvWriteTest, TextThatAreQuotedOrNotComeBackThroughAnIndependentReader)
{
    const QStringList tricky{
        QStringLiteral("plain"),
        QStringLiteral("comma, inside"),
        QStringLiteral("a \"quoted\" word"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("bare\nline feed"),
        QStringLiteral("Zoë Ångström 李小龍"),
        QStringLiteral(""),
        QStringLiteral("\""),
        QStringLiteral(" leading and trailing "),
    };
    // Both rows have the same width: the tricky texts above, an "x" under each. A line break that
    // got out of its quotes would make more than the two records expected below.
    std::vector<csv::Row> rows{{}, {}};
    for (const QString& text : tricky) {
        rows[0].emplace_back(text);
        rows[1].emplace_back(QStringLiteral("x"));
    }
    const std::string bytes = csv::write(rows);
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.ends_with("\r\n"));

    const test::Rfc4180File file = readRfc4180(bytes);
    EXPECT_TRUE(file.hasBom);
    // The count is asserted, since records[0] would be out of range on an empty result.
    ASSERT_EQ(file.records.size(), 2U);
    EXPECT_EQ(file.records[0], utf8(tricky));
    // The program's own reader reads it back the same way.
    const auto own = csv::read(bytes);
    ASSERT_EQ(own.size(), 2U);
    EXPECT_EQ(own[0], tricky);
}

TEST(CsvWriteTest, TextCellsThatWouldStartAFormulaAreGuardedNumbersAreNot)
{
    struct Case {
        QString text;
        std::string written; // as a text cell
    };
    // In the HYPERLINK case the guard goes in front, the quotes inside are doubled and the whole
    // is quoted. Only the first character decides: "a=b" and " =1" stay bare, and "'quoted" gets
    // no second guard.
    const std::vector<Case> cases{
        {QStringLiteral("=1+2"), "\"'=1+2\""},
        {QStringLiteral("+1 207 555 0100"), "\"'+1 207 555 0100\""},
        {QStringLiteral("-5"), "\"'-5\""},
        {QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)\""},
        {QStringLiteral("\tcmd"), "\"'\tcmd\""},
        {QStringLiteral("\rcmd"), "\"'\rcmd\""},
        {QStringLiteral("=HYPERLINK(\"http://x\")"), "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {QStringLiteral("a=b"), "a=b"},
        {QStringLiteral(" =1"), " =1"},
        {QStringLiteral("'quoted"), "'quoted"},
        {QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(csv::encodeField(csv::Cell(c.text)), c.written);
        // What a spreadsheet reads is the text after the guard's quote.
        const auto file = readRfc4180(csv::write({{csv::Cell(c.text)}}));
        const std::string field = file.records.at(0).at(0);
        // The expectation comes from startsFormula, so this also holds that function to what the
        // encoder does: "-5" must read back as "'-5", "a=b" as itself.
        EXPECT_EQ(field, csv::startsFormula(c.text) ? "'" + c.text.toStdString() : c.text.toStdString());
    }
    // The same leading minus as in "-5" above, but a number cell gets neither guard nor quotes, so
    // a spreadsheet still reads a number.
    EXPECT_EQ(csv::encodeField(csv::Cell::number(QStringLiteral("-5.00"))), "-5.00");
}

TEST(CsvReadTest, ReadsLineEndsQuotesTheByteOrderMarkAndOtherSeparators)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<QStringList> records;
    };
    // The separator holds for the whole text: with semicolons, "A, B" stays one field. A blank
    // line gives no row, while ",," gives a row of three empty fields.
    const std::vector<Case> cases{
        {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"LF and no final break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"old Mac CR", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        {"BOM", "\xEF\xBB\xBFname\r\nZo\xC3\xAB\r\n", {{"name"}, {QStringLiteral("Zoë")}}},
        {"quoted line breaks and quotes", "a\r\n\"x\r\ny \"\"z\"\"\"\r\n", {{"a"}, {"x\r\ny \"z\""}}},
        {"blank lines left out", "a\r\n\r\n1\r\n\r\n", {{"a"}, {"1"}}},
        {"empty fields", "a,,c\r\n,,\r\n", {{"a", "", "c"}, {"", "", ""}}},
        {"semicolons", "name;email\r\nA, B;a@b.co\r\n", {{"name", "email"}, {"A, B", "a@b.co"}}},
        {"tabs", "name\temail\nA\ta@b.co\n", {{"name", "email"}, {"A", "a@b.co"}}},
        {"a stray quote inside a field", "a\r\n5\" tall\r\n", {{"a"}, {"5\" tall"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csv::read(c.bytes), c.records);
    }
}

TEST(CsvReadTest, AFileThatPassesABoundOrCannotBeReadSaysWhy)
{
    // Each limit is small enough for a case below to pass it by one: 65 bytes against 64, four
    // records against 3, four fields against 3, eleven characters against 10.
    csv::Limits small;
    small.maxBytes = 64;
    small.maxRecords = 3;
    small.maxFields = 3;
    small.maxFieldChars = 10;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The record limit counts the header and the message does not, hence "more than 2 rows" for a
    // limit of 3. The NUL case gives its length, as a string built from a plain literal would stop
    // at the NUL.
    const std::vector<Case> cases{
        {"too large", std::string(65, 'a'), "larger than"},
        {"too many rows", "a\r\n1\r\n2\r\n3\r\n", "more than 2 rows"},
        {"too many columns", "a,b,c,d\r\n", "more than 3 columns"},
        {"a long field", "a\r\n12345678901\r\n", "line 2: a field is longer than 10"},
        {"a long quoted field", "a\r\n\"12345678901\"\r\n", "line 2: a field is longer than 10"},
        {"unclosed quote", "a\r\n\"open\r\n", "line 2: a quoted field is not closed"},
        {"text after a closing quote", "\"a\"b\r\n", "line 1: text after the closing quote"},
        {"not UTF-8", "Zo\xEB\r\n", "not UTF-8"},
        {"NUL", std::string("a\0b", 3), "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            csv::read(c.bytes, small);
            // Reached only when the read did not throw; it marks the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "read";
        } catch (const csv::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace brightwick
