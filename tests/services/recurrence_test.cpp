// The days a series visits, from its rule, its start and its end.
#include <gtest/gtest.h>

#include "services/recurrence.h"

namespace brightwick {
namespace {

QDate day(const char* iso)
{
    // Text that is not an ISO date does not throw here. It gives an invalid QDate, so a mistyped
    // date in a table shows up only when the days are compared.
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Weekdays are numbered from Monday as 1 to Sunday as 7, the numbering QDate::dayOfWeek uses. The
// end, the number of visits and the skipped days stay unset; a test that needs one sets it on the
// returned series.
RecurringSeries weekly(std::vector<int> weekdays, int interval, const char* start)
{
    RecurringSeries s;
    s.rule.frequency = RepeatFrequency::weekly;
    s.rule.weekdays = std::move(weekdays);
    s.rule.interval = interval;
    s.startDate = day(start);
    return s;
}

RecurringSeries monthlyOnDay(int monthDay, const char* start)
{
    RecurringSeries s;
    s.rule.frequency = RepeatFrequency::monthly;
    s.rule.monthDay = monthDay;
    s.startDate = day(start);
    return s;
}

// The week is the occurrence within the month, counted from 1, and -1 counts from the month's end.
// So (-1, 5) is the last Friday and (2, 1) the second Monday.
RecurringSeries monthlyOnWeekday(int week, int weekday, const char* start)
{
    RecurringSeries s;
    s.rule.frequency = RepeatFrequency::monthly;
    s.rule.monthWeek = week;
    s.rule.monthWeekday = weekday;
    s.startDate = day(start);
    return s;
}

// One question to visitDaysBetween and its answer. Both ends of the window belong to it: the first
// case ends on 2027-02-01, a Monday, and expects a visit on that day.
struct Case {
    const char* name;
    RecurringSeries series;
    const char* from;
    const char* until;
    std::vector<const char*> expected;
};

TEST(Recurrence, VisitDaysFollowTheRuleAndTheEnd)
{
    RecurringSeries afterThree = weekly({1}, 1, "2027-01-04");
    afterThree.maxVisits = 3;
    // 20 January 2027 is a Wednesday, so the last Monday inside the end date is the 18th.
    RecurringSeries untilDate = weekly({1}, 1, "2027-01-04");
    untilDate.endDate = day("2027-01-20");
    // Copied after maxVisits is set, so both limits apply. The three visits fall on 4, 11 and 18
    // January; the skipped 11th uses up one of them, and the 25th does not take its place.
    RecurringSeries skippedCounts = afterThree;
    skippedCounts.skippedDates = {day("2027-01-11")};
    // Visits are numbered from the start of the series, not from the window asked about. The ninth
    // Monday is 1 March and the tenth 8 March, so a window opening on 1 March gets just those two.
    RecurringSeries threeFromMarch = weekly({1}, 1, "2027-01-04");
    threeFromMarch.maxVisits = 10;

    // Weeks run from Monday to Sunday, and the week holding the start is the first one counted.
    // With a start on Wednesday 6 January and an interval of 2, Tuesday the 5th lies before the
    // start, Thursday the 7th is visited, and the next active week begins on the 18th. For the
    // same reason Sunday 10 January still belongs to the week of a start on Monday the 4th, and an
    // interval of 3 leads on to the 31st.
    const std::vector<Case> cases{
        {"weekly on Monday",
         weekly({1}, 1, "2027-01-04"),
         "2027-01-01",
         "2027-02-01",
         {"2027-01-04", "2027-01-11", "2027-01-18", "2027-01-25", "2027-02-01"}},
        {"every other week on Tuesday and Thursday, starting on a Wednesday",
         weekly({2, 4}, 2, "2027-01-06"),
         "2027-01-01",
         "2027-02-05",
         {"2027-01-07", "2027-01-19", "2027-01-21", "2027-02-02", "2027-02-04"}},
        {"every other week, asked from a later day: the weeks stay counted from the start",
         weekly({1}, 2, "2027-01-04"),
         "2027-03-01",
         "2027-03-31",
         {"2027-03-01", "2027-03-15", "2027-03-29"}},
        {"every third week on Sunday",
         weekly({7}, 3, "2027-01-04"),
         "2027-01-01",
         "2027-02-28",
         {"2027-01-10", "2027-01-31", "2027-02-21"}},
        {"monthly on the 31st: short months are skipped, not moved",
         monthlyOnDay(31, "2027-01-01"),
         "2027-01-01",
         "2027-08-31",
         {"2027-01-31", "2027-03-31", "2027-05-31", "2027-07-31", "2027-08-31"}},
        {"monthly on the 29th: February of a leap year has one",
         monthlyOnDay(29, "2028-01-15"),
         "2028-01-01",
         "2028-03-31",
         {"2028-01-29", "2028-02-29", "2028-03-29"}},
        {"the last Friday",
         monthlyOnWeekday(-1, 5, "2027-01-01"),
         "2027-01-01",
         "2027-04-30",
         {"2027-01-29", "2027-02-26", "2027-03-26", "2027-04-30"}},
        {"the fifth Tuesday: only months that have one",
         monthlyOnWeekday(5, 2, "2027-01-01"),
         "2027-01-01",
         "2027-12-31",
         {"2027-03-30", "2027-06-29", "2027-08-31", "2027-11-30"}},
        {"the second Monday",
         monthlyOnWeekday(2, 1, "2027-01-01"),
         "2027-01-01",
         "2027-03-31",
         {"2027-01-11", "2027-02-08", "2027-03-08"}},
        {"a start after the month's day waits for the next month",
         monthlyOnDay(10, "2027-01-20"),
         "2027-01-01",
         "2027-03-31",
         {"2027-02-10", "2027-03-10"}},
        {"an end after three visits",
         afterThree,
         "2027-01-01",
         "2027-12-31",
         {"2027-01-04", "2027-01-11", "2027-01-18"}},
        {"an end after three visits, asked from after the third", afterThree, "2027-01-19", "2027-12-31", {}},
        {"an end after ten visits, asked from the middle",
         threeFromMarch,
         "2027-03-01",
         "2027-12-31",
         {"2027-03-01", "2027-03-08"}},
        {"an end date", untilDate, "2027-01-01", "2027-12-31", {"2027-01-04", "2027-01-11", "2027-01-18"}},
        {"a skipped visit is left out and counts toward the number",
         skippedCounts,
         "2027-01-01",
         "2027-12-31",
         {"2027-01-04", "2027-01-18"}},
        {"nothing before the start", weekly({1}, 1, "2027-06-07"), "2027-01-01", "2027-06-01", {}},
    };
    for (const Case& c : cases) {
        // Without the case name a failure would show two lists of dates and not say which row they
        // came from.
        SCOPED_TRACE(c.name);
        std::vector<QDate> expected;
        for (const char* text : c.expected)
            expected.push_back(day(text));
        // The whole lists are compared, so a missing day, an extra day and a wrong order each
        // fail.
        EXPECT_EQ(visitDaysBetween(c.series, day(c.from), day(c.until)), expected);
    }
}

// An interval of 1 is left out of the text, while 2 is written as a number. Several weekdays are
// joined by commas with "and" before the last, and the week -1 reads as "last".
TEST(Recurrence, RuleTextsAndTheNoteOnSkippedMonths)
{
    EXPECT_EQ(ruleText(weekly({1}, 1, "2027-01-04").rule), "Every week on Monday");
    EXPECT_EQ(ruleText(weekly({2, 4, 6}, 2, "2027-01-04").rule), "Every 2 weeks on Tuesday, Thursday and Saturday");
    EXPECT_EQ(ruleText(monthlyOnDay(31, "2027-01-01").rule), "Monthly on the 31st");
    EXPECT_EQ(ruleText(monthlyOnDay(22, "2027-01-01").rule), "Monthly on the 22nd");
    EXPECT_EQ(ruleText(monthlyOnWeekday(-1, 5, "2027-01-01").rule), "Monthly on the last Friday");
    EXPECT_EQ(ruleText(monthlyOnWeekday(5, 2, "2027-01-01").rule), "Monthly on the fifth Tuesday");

    EXPECT_EQ(skippedMonthsNote(monthlyOnDay(31, "2027-01-01").rule), "Months without a 31st are skipped, not moved.");
    EXPECT_EQ(skippedMonthsNote(monthlyOnWeekday(5, 2, "2027-01-01").rule),
              "Months without a fifth Tuesday are skipped, not moved.");
    // The 28th and the last Friday occur in every month, so nothing can be skipped and the note is
    // empty.
    EXPECT_EQ(skippedMonthsNote(monthlyOnDay(28, "2027-01-01").rule), "");
    EXPECT_EQ(skippedMonthsNote(monthlyOnWeekday(-1, 5, "2027-01-01").rule), "");
}

// Two records are needed to cover the optional parts: the first is monthly by weekday with a
// number of visits and a skipped day, the second weekly with an end date.
TEST(Recurrence, TheRecordReadsBackAsWritten)
{
    RecurringSeries s = monthlyOnWeekday(-1, 5, "2027-01-01");
    s.id = "s1";
    s.clientId = "c1";
    s.propertyId = "p1";
    s.scheduledTime = "09:00-11:00";
    s.checklist = {"Kitchen", "Bathrooms"};
    s.maxVisits = 12;
    s.skippedDates = {day("2027-02-26")};
    s.createdAt = s.updatedAt = DateTime::fromLocal(2026, 12, 1, 9);
    EXPECT_EQ(RecurringSeries::fromJson(s.toJson()), s);
    RecurringSeries w = weekly({3, 5}, 2, "2027-01-04");
    w.id = "s2";
    w.endDate = day("2027-06-30");
    w.createdAt = w.updatedAt = s.createdAt;
    EXPECT_EQ(RecurringSeries::fromJson(w.toJson()), w);
    RecordMap bad = w.toJson();
    // One field of a record that was just read successfully is replaced, so the exception can come
    // only from the start date. Unreadable text must throw and not turn into an invalid date.
    bad["startDate"] = "next week";
    EXPECT_THROW(RecurringSeries::fromJson(bad), RecordFormatError);
}

} // namespace
} // namespace brightwick
