// DateTime reading and writing. The test main fixes TZ=America/New_York: daylight time from
// 2025-03-09 02:00 (clocks jump to 03:00) to 2025-11-02 02:00 (clocks fall back to 01:00).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <QDateTime>

#include "core/time/date_time.h"
#include "support/scoped_time_zone.h"

namespace brightwick {
namespace {

// Reads a text that the test expects to be valid. A refusal is recorded as a non-fatal failure and
// a default DateTime is returned, so a table loop still goes on to its remaining rows.
DateTime parsed(const char* text)
{
    const std::optional<DateTime> value = DateTime::parse(std::string_view(text));
    if (!value)
        ADD_FAILURE() << "not read: " << text;
    return value.value_or(DateTime());
}

using test::ScopedTimeZone;

TEST(DateTimeTest, ReadsEveryAcceptedFormAndWritesTheRecordForm)
{
    struct Case {
        const char* input;
        const char* written;
        bool utc;
    };
    // A text without an offset stays local; one with Z or an offset becomes UTC by subtracting the
    // offset: 09:05:07+05:30 gives 03:35:07Z, and 23:30 at -05:00 gives 04:30Z on the next day.
    // The fraction is written with three digits when it is whole milliseconds (.25 becomes .250)
    // and with six otherwise. 24:00:00 is midnight of the following day.
    const Case cases[] = {
        {"2025-03-14", "2025-03-14T00:00:00.000", false},
        {"2025-03-14T09:05", "2025-03-14T09:05:00.000", false},
        {"2025-03-14 09:05:07", "2025-03-14T09:05:07.000", false},
        {"2025-03-14T09:05:07.25", "2025-03-14T09:05:07.250", false},
        {"2025-03-14T09:05:07.250431", "2025-03-14T09:05:07.250431", false},
        {"2025-03-14T09:05:07.2504319", "2025-03-14T09:05:07.250431", false}, // beyond six digits: dropped
        {"2025-03-14T09:05:07.000001", "2025-03-14T09:05:07.000001", false},
        {"2025-03-14T09:05:07,5", "2025-03-14T09:05:07.500", false},
        {"20250314T090507", "2025-03-14T09:05:07.000", false},
        {"2024-02-29T23:59:59.999", "2024-02-29T23:59:59.999", false},
        {"2025-03-14T24:00:00", "2025-03-15T00:00:00.000", false},
        {"2025-03-14T14:05:07.250Z", "2025-03-14T14:05:07.250Z", true},
        {"2025-03-14T09:05:07+05:30", "2025-03-14T03:35:07.000Z", true},
        {"2025-03-14T09:05:07-0400", "2025-03-14T13:05:07.000Z", true},
        {"2025-03-14T09:05:07+05", "2025-03-14T04:05:07.000Z", true},
        {"2025-03-14T23:30:00.5-05:00", "2025-03-15T04:30:00.500Z", true},
        {"2025-03-14 09:05:07 Z", "2025-03-14T09:05:07.000Z", true},
        {"1969-07-20T20:17:40.000001Z", "1969-07-20T20:17:40.000001Z", true},
    };
    for (const Case& c : cases) {
        const DateTime value = parsed(c.input);
        EXPECT_EQ(value.toIsoString(), c.written) << c.input;
        EXPECT_EQ(value.isUtc(), c.utc) << c.input;
        // What is written reads back as the same value.
        EXPECT_EQ(DateTime::parse(value.toIsoString()), value) << c.input;
        // Equality goes by instant, so a local and a UTC value can be equal; comparing the text
        // again also proves that the written form and its zone survive a second pass.
        EXPECT_EQ(parsed(value.toIsoString().c_str()).toIsoString(), c.written) << c.input;
    }
}

TEST(DateTimeTest, RefusesTextsThatAreNotIso8601)
{
    // Fields must have their full width and lie in range: February 30 is refused, not rolled into
    // March, and hour 24 is refused once a second follows it. Blanks around the text are refused
    // too, although one before the Z is accepted above.
    for (const char* text : {"",
                             "hello",
                             "2025",
                             "2025-3-14",
                             "2025-03-4",
                             "2025-02-30",
                             "2025-13-01",
                             "2025-00-10",
                             "2025-03-14T",
                             "2025-03-14T9:05",
                             "2025-03-14T25:00",
                             "2025-03-14T09:60",
                             "2025-03-14T09:05:61",
                             "2025-03-14T09:05:07.",
                             "2025-03-14T09:05:07Zx",
                             "2025-03-14X09:05",
                             "2025-03-14T09:05:07+5",
                             "2025-03-14T09:05:07+25:00",
                             "2025-03-14T24:00:01",
                             " 2025-03-14",
                             "2025-03-14 "}) {
        // The quotes make an empty text or a blank at either end visible in the failure message.
        EXPECT_FALSE(DateTime::parse(std::string_view(text)).has_value()) << '"' << text << '"';
    }
}

TEST(DateTimeTest, ExpandedYearsReadWithinTheRangeTheArithmeticHolds)
{
    // The extremes read, write back as they were read, and keep their order.
    const DateTime first = parsed("-099999-01-01T00:00:00Z");
    const DateTime last = parsed("+099999-12-31T23:59:59.999999Z");
    EXPECT_EQ(first.toIsoString(), "-099999-01-01T00:00:00.000Z");
    EXPECT_EQ(last.toIsoString(), "+099999-12-31T23:59:59.999999Z");
    // Expanded years have a sign and six digits, so the leading zero is padding: +012025 is the
    // year 12025.
    EXPECT_EQ(parsed("+012025-03-14").year(), 12025);
    EXPECT_EQ(parsed("+099999-06-01").year(), DateTime::kMaxYear);
    EXPECT_LT(first, parsed("1970-01-01T00:00:00Z"));
    EXPECT_LT(parsed("2025-01-01T00:00:00Z"), last);
    // Beyond them the text is refused, never read as some other year.
    for (const char* text : {"+300000-01-01", "+100000-01-01T00:00:00Z", "-100000-12-31", "+999999-12-31T23:59:59",
                             "-999999-01-01T00:00:00+05:00"})
        EXPECT_FALSE(DateTime::parse(std::string_view(text)).has_value()) << text;
}

TEST(DateTimeTest, LocalTimesFollowTheTimeZoneRules)
{
    struct Case {
        const char* local;
        const char* utc;
    };
    // New York is five hours behind UTC in standard time and four in daylight time. The gap time
    // 02:30 is read with the standard offset, 02:30 + 5 h = 07:30Z, and so falls after 03:00,
    // which is 07:00Z. The second 01:30 in November would be 06:30Z; the first, 05:30Z, is chosen.
    const Case cases[] = {
        {"2025-01-14T09:00:00", "2025-01-14T14:00:00.000Z"},     // standard time
        {"2025-03-14T09:05:07.250", "2025-03-14T13:05:07.250Z"}, // daylight time
        {"2025-03-09T01:59:59", "2025-03-09T06:59:59.000Z"},     // just before the gap
        {"2025-03-09T02:30:00", "2025-03-09T07:30:00.000Z"},     // inside the gap: moved forward to 03:30 EDT
        {"2025-03-09T03:00:00", "2025-03-09T07:00:00.000Z"},     // just after the gap
        {"2025-11-02T01:30:00", "2025-11-02T05:30:00.000Z"},     // occurs twice: the earlier (daylight) one
        {"1969-12-31T19:00:00", "1970-01-01T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        const DateTime local = parsed(c.local);
        EXPECT_EQ(local.toUtcIsoString(), c.utc) << c.local;
        // Equality must hold between a local value and a UTC one that name the same instant.
        EXPECT_EQ(local, parsed(c.utc)) << c.local;
    }
    // An instant seen in local time.
    const DateTime instant = parsed("2025-03-15T02:00:00.123456Z");
    EXPECT_EQ(instant.toLocal().toIsoString(), "2025-03-14T22:00:00.123456");
    // The field getters of a UTC value answer in local time: 02:00Z on March 15 is 22:00 on March
    // 14, hence day 14 and hour 22.
    EXPECT_EQ(instant.year(), 2025);
    EXPECT_EQ(instant.month(), 3);
    EXPECT_EQ(instant.day(), 14);
    EXPECT_EQ(instant.hour(), 22);
    EXPECT_EQ(instant.microsecond(), 123456);
    EXPECT_EQ(instant.date(), QDate(2025, 3, 14));
    // The day is cut in local time as well, so the result is local midnight of March 14, not of
    // the 15th.
    EXPECT_EQ(instant.dateOnly().toIsoString(), "2025-03-14T00:00:00.000");
    EXPECT_FALSE(instant.dateOnly().isUtc());
    // The gap time seen back in local time is the moved-forward wall clock.
    EXPECT_EQ(parsed("2025-03-09T02:30:00").toUtc().toLocal().toIsoString(), "2025-03-09T03:30:00.000");
}

TEST(DateTimeTest, OtherTimeZonesAreHonoured)
{
    // Held in a named variable so that the zone lasts to the end of the test; a temporary would be
    // gone after this statement. India is 5:30 ahead of UTC, so 09:05 local is 03:35Z.
    const ScopedTimeZone zone("Asia/Kolkata");
    EXPECT_EQ(parsed("2025-03-14T09:05:00").toUtcIsoString(), "2025-03-14T03:35:00.000Z");
    EXPECT_EQ(parsed("2025-03-14T03:35:00Z").toLocal().toIsoString(), "2025-03-14T09:05:00.000");
}

TEST(DateTimeTest, EpochFiguresAndArithmetic)
{
    EXPECT_EQ(DateTime::fromMSecsSinceEpoch(0).toIsoString(), "1969-12-31T19:00:00.000");
    EXPECT_EQ(DateTime::fromMSecsSinceEpoch(0, true).toIsoString(), "1970-01-01T00:00:00.000Z");
    // Times before the epoch must round down to the earlier second: -1 ms is 23:59:59.999 of the
    // day before, with no negative fraction.
    EXPECT_EQ(DateTime::fromMSecsSinceEpoch(-1, true).toIsoString(), "1969-12-31T23:59:59.999Z");
    const DateTime local = parsed("2025-03-14T09:05:07.250431");
    EXPECT_EQ(local.toMicrosecondsSinceEpoch(), 1741957507250431);
    // Going to milliseconds drops the last 431 microseconds; only the microsecond figure brings
    // back an equal value.
    EXPECT_EQ(local.toMSecsSinceEpoch(), 1741957507250);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(local.toMicrosecondsSinceEpoch()), local);
    EXPECT_EQ(local.toQDateTime().toMSecsSinceEpoch(), 1741957507250);
    EXPECT_EQ(DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7, 250))).toIsoString(),
              "2025-03-14T09:05:07.250");

    // Calendar days keep the wall clock across the spring change; seconds are real elapsed time.
    EXPECT_EQ(parsed("2025-03-08T09:00").addDays(1).toIsoString(), "2025-03-09T09:00:00.000");
    // 01:30 standard time is 06:30Z; one hour later is 07:30Z, which the clocks already show as
    // 03:30.
    EXPECT_EQ(parsed("2025-03-09T01:30").addSecs(3600).toIsoString(), "2025-03-09T03:30:00.000");
    EXPECT_EQ(parsed("2025-03-14T23:00Z").addDays(1).toIsoString(), "2025-03-15T23:00:00.000Z");

    // Ordering by instant, also between a local time and an instant.
    EXPECT_LT(parsed("2025-03-14T09:00"), parsed("2025-03-14T13:30Z"));
    // 09:00 in New York on this day is 13:00Z, between the two instants compared; comparing wall
    // clocks would put it before both.
    EXPECT_GT(parsed("2025-03-14T09:00"), parsed("2025-03-14T12:30Z"));
    EXPECT_LT(parsed("2025-03-14T09:00"), parsed("2025-03-14T09:00:00.000001"));

    const DateTime now = DateTime::now();
    EXPECT_FALSE(now.isUtc());
    // The two clocks are read at different moments, so the check allows a minute either way
    // instead of asking for equality.
    EXPECT_LT(std::llabs(now.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 60000);
}

} // namespace
} // namespace brightwick
