/*
 * Checks the iCalendar writer from its smallest pieces up to whole time zones. Escaping, folding
 * and the date and offset formats are compared with literal results. Folded lines are also
 * unfolded again and measured, and VTIMEZONE blocks are boiled down to one short string for each
 * change of offset. Both of these split their text with linesOf, which also checks that lines end
 * with CRLF.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ical/ical_writer.h"

namespace brightwick::ical {
namespace {

// Splits at CRLF and leaves the breaks out. A lone line feed would stay inside its line, and a
// rest without CRLF fails the test and is not returned.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // the break below ends the loop instead.
        EXPECT_NE(end, std::string::npos) << "every line ends with CRLF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(ICalText, EscapesTextValues)
{
    // CRLF, a lone CR and a lone LF each become one written "\n". Control characters other than
    // the tab are dropped, as the bell is here, and the backslash is escaped like the comma and
    // the semicolon.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("plain Zoë"), QStringLiteral("plain Zoë")},
        {QStringLiteral("a,b;c\\d"), QStringLiteral("a\\,b\\;c\\\\d")},
        {QStringLiteral("one\ntwo\r\nthree\rfour"), QStringLiteral("one\\ntwo\\nthree\\nfour")},
        {QStringLiteral("tab\tstays, bell\agoes"), QStringLiteral("tab\tstays\\, bellgoes")},
        {QStringLiteral("colon: stays"), QStringLiteral("colon: stays")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeText(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(paramValue(QStringLiteral("Europe/Berlin")), QStringLiteral("Europe/Berlin"));
    // The colon would end the parameter, so the value must be quoted. A quoted value cannot hold a
    // quote itself, which is why the one in the next case is dropped.
    EXPECT_EQ(paramValue(QStringLiteral("UTC+05:30")), QStringLiteral("\"UTC+05:30\""));
    EXPECT_EQ(paramValue(QStringLiteral("a\"b")), QStringLiteral("ab"));
}

TEST(ICalText, FoldsAt75OctetsWithoutSplittingUtf8)
{
    const std::string ascii75(75, 'a');
    EXPECT_EQ(foldLine(ascii75), ascii75 + "\r\n");
    // 76 octets: the first line takes 75, and the "b" goes on after the space that marks a
    // continuation. The line break itself is not counted.
    EXPECT_EQ(foldLine(ascii75 + "b"), ascii75 + "\r\n b\r\n");
    EXPECT_EQ(foldLine(""), "\r\n");

    // Long lines of two-, three- and four-octet characters, at every offset against the fold.
    for (const std::string unit : {"\xC3\xAB", "\xE2\x80\x94", "\xF0\x9F\xA7\xB9"}) {
        // "DESCRIPTION:" takes 12 octets, so 63 less the lead are left before the first fold.
        // Leads of 0 to 3 leave a remainder of 3, 2, 1 and 0 octets for a four-octet character.
        for (int lead = 0; lead < 4; ++lead) {
            std::string line = "DESCRIPTION:" + std::string(static_cast<std::size_t>(lead), 'x');
            for (int i = 0; i < 60; ++i)
                line += unit;
            const std::string folded = foldLine(line);
            std::string unfolded;
            bool first = true;
            for (const std::string& piece : linesOf(folded)) {
                // The leading space of a continuation counts towards the limit, the CRLF does not.
                EXPECT_LE(piece.size(), kMaxLineOctets);
                ASSERT_FALSE(piece.empty());
                if (!first) {
                    ASSERT_EQ(piece[0], ' ');
                    // The piece after the space starts a character, never inside one.
                    ASSERT_GT(piece.size(), 1u);
                    // UTF-8 continuation bytes have 10 as their top two bits, so a masked value of
                    // 0x80 would mean that the fold cut a character in two.
                    EXPECT_NE(static_cast<unsigned char>(piece[1]) & 0xC0, 0x80) << unit.size() << "/" << lead;
                }
                unfolded += first ? piece : piece.substr(1);
                first = false;
            }
            EXPECT_EQ(unfolded, line);
            // As full as the characters allow: no piece but the last is shorter than 75 less a character.
            const auto pieces = linesOf(folded);
            // With four-octet characters and no lead, the first piece is 12 + 15 * 4 = 72 octets;
            // 72 + 4 is over 75, so no further character would have fitted.
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
                EXPECT_GT(pieces[i].size() + unit.size(), kMaxLineOctets);
        }
    }
}

TEST(ICalText, FormatsTimesAndOffsets)
{
    EXPECT_EQ(formatLocalDateTime(QDate(2025, 3, 9), QTime(2, 5, 7)), "20250309T020507");
    EXPECT_EQ(formatDate(QDate(2025, 12, 31)), "20251231");
    // New York is already on daylight time on 14 March 2025, four hours behind UTC, so 09:05
    // becomes 13:05.
    EXPECT_EQ(formatUtc(QDateTime(QDate(2025, 3, 14), QTime(9, 5), QTimeZone("America/New_York"))), "20250314T130500Z");
    EXPECT_EQ(formatUtcOffset(-5 * 3600), "-0500");
    EXPECT_EQ(formatUtcOffset(0), "+0000");
    EXPECT_EQ(formatUtcOffset(5 * 3600 + 1800), "+0530");
    // Seconds are written only when there are some: 1 h 30 min 12 s behind UTC gives six digits,
    // with one sign for the whole.
    EXPECT_EQ(formatUtcOffset(-(3600 + 30 * 60 + 12)), "-013012");
}

// The sub-components of a VTIMEZONE, each as "KIND DTSTART FROM TO".
std::vector<std::string> zoneParts(const QTimeZone& zone, int year)
{
    Writer out;
    // The year runs from one local midnight of 1 January to the next, converted to UTC for the
    // writer.
    writeTimeZone(out, zone, QDateTime(QDate(year, 1, 1), QTime(0, 0), zone).toUTC(),
                  QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), zone).toUTC());
    const std::vector<std::string> lines = linesOf(out.take());
    EXPECT_EQ(lines.front(), "BEGIN:VTIMEZONE");
    EXPECT_EQ(lines[1], "TZID:" + zone.id().toStdString());
    EXPECT_EQ(lines.back(), "END:VTIMEZONE");
    std::vector<std::string> parts;
    std::string part;
    // BEGIN starts a new part and END:S or END:D stores it; END:VTIMEZONE matches neither. Values
    // are added in the order of the lines, so the expected strings also fix the order of DTSTART,
    // TZOFFSETFROM and TZOFFSETTO.
    for (const std::string& line : lines) {
        const auto value = line.substr(line.find(':') + 1);
        if (line == "BEGIN:STANDARD" || line == "BEGIN:DAYLIGHT")
            part = value;
        else if (line.starts_with("DTSTART:") || line.starts_with("TZOFFSETFROM:") || line.starts_with("TZOFFSETTO:"))
            part += " " + value;
        else if (line.starts_with("END:S") || line.starts_with("END:D"))
            parts.push_back(part);
    }
    return parts;
}

TEST(ICalTimeZone, HoldsEveryChangeOfTheYearAndTheOneBefore)
{
    // The change before the year is there because it gives the offset in effect on 1 January.
    // DTSTART is the wall clock by the offset before the change: Berlin leaves summer time at
    // 03:00 +0200, so that time is written, not 02:00.
    const struct {
        const char* zone;
        int year;
        std::vector<std::string> parts;
    } cases[] = {
        {"America/New_York",
         2025,
         {"STANDARD 20241103T020000 -0400 -0500", "DAYLIGHT 20250309T020000 -0500 -0400",
          "STANDARD 20251102T020000 -0400 -0500"}},
        {"Europe/Berlin",
         2026,
         {"STANDARD 20251026T030000 +0200 +0100", "DAYLIGHT 20260329T020000 +0100 +0200",
          "STANDARD 20261025T030000 +0200 +0100"}},
        // A change of half an hour, in the southern summer.
        {"Australia/Lord_Howe",
         2025,
         {"DAYLIGHT 20241006T020000 +1030 +1100", "STANDARD 20250406T020000 +1100 +1030",
          "DAYLIGHT 20251005T020000 +1030 +1100"}},
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        // An id that the system's zone data does not know gives an invalid zone, which would make
        // the comparison pointless.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(zoneParts(zone, c.year), c.parts) << c.zone;
    }
}

TEST(ICalTimeZone, AZoneWithoutChangesHasOneStandardOffset)
{
    // With no change to report there is still one STANDARD part, starting in 1970, with the same
    // offset on both sides.
    EXPECT_EQ(zoneParts(QTimeZone::utc(), 2025), std::vector<std::string>{"STANDARD 19700101T000000 +0000 +0000"});
    const QTimeZone fixed(5 * 3600 + 1800);
    EXPECT_EQ(zoneParts(fixed, 2025), std::vector<std::string>{"STANDARD 19700101T000000 +0530 +0530"});
    // A zone whose last change is long past keeps that change: its offset is in effect all year.
    EXPECT_EQ(zoneParts(QTimeZone("Asia/Tokyo"), 2025).size(), 1u);
    // Only the end is compared: TZOFFSETTO comes last in the part, and the date of the old change
    // does not matter here.
    EXPECT_TRUE(zoneParts(QTimeZone("Asia/Tokyo"), 2025).front().ends_with("+0900"));
}

} // namespace
} // namespace brightwick::ical
