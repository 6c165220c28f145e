// What the cleaners list, the cleaner detail page and the assign menus show of a cleaner, without widgets:
// names, open-job counts, rates, the cleaner's jobs, availability slots and their checks, and whether a
// cleaner is free for a job at its day and time.
#include <gtest/gtest.h>

#include "views/cleaner_views.h"

namespace brightwick {
namespace {

// Days run from 1 for Monday to 7 for Sunday. The times stay text, so the tests can also pass ones
// that do not read.
CleanerAvailability slot(int day, const QString& start, const QString& end, bool available = true,
                         const QString& id = {})
{
    return CleanerAvailability{.id = id, .dayOfWeek = day, .startTime = start, .endTime = end, .available = available};
}

// The default id is the one `job` assigns by default, so such a cleaner counts as assigned to
// those jobs.
Cleaner cleanerWith(std::vector<CleanerAvailability> slots, const QString& id = "c1")
{
    return Cleaner{.id = id, .firstName = "Ann", .lastName = "Lee", .availability = std::move(slots)};
}

// 2025-01-06 is a Monday.
JobPtr job(const QString& id, int day, const QString& window, JobStatus status = JobStatus::assigned,
           QStringList cleaners = {"c1"}, double hours = 2.0)
{
    // The date carries 09:00 whatever the window says. A check that took its time from the date
    // instead of from the window would therefore fail in most of the cases below.
    return std::make_shared<const Job>(Job{.id = id,
                                           .status = status,
                                           .scheduledDate = DateTime::fromLocal(2025, 1, day, 9),
                                           .scheduledTime = window,
                                           .estimatedHours = hours,
                                           .assignedCleanerIds = std::move(cleaners)});
}

TEST(CleanerViewsTest, NamesInitialsAndDeleteQuestion)
{
    // Names of blanks count as missing, and a name with one part has no stray space in its title.
    // Initials keep their case and are whole code points: the emoji takes two UTF-16 units, so
    // cutting after one would break it.
    const struct {
        const char* first;
        const char* last;
        const char* initials;
        const char* title;
        const char* question;
    } cases[] = {
        {"Ann", "Lee", "AL", "Ann Lee", "Remove Ann Lee?"},
        {"", "Lee", "L", "Lee", "Remove Lee?"},
        {"ann", "", "a", "ann", "Remove ann?"},
        {" ", "  ", "?", "Unnamed Cleaner", "Remove this cleaner?"},
        {"", "", "?", "Unnamed Cleaner", "Remove this cleaner?"},
        {"\U0001F600x", "Z", "\U0001F600Z", "\U0001F600x Z", "Remove \U0001F600x Z?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Cleaner cleaner{.firstName = QString::fromUtf8(c.first), .lastName = QString::fromUtf8(c.last)};
        EXPECT_EQ(cleanerInitials(cleaner), QString::fromUtf8(c.initials));
        EXPECT_EQ(cleanerTitle(cleaner), QString::fromUtf8(c.title));
        EXPECT_EQ(cleanerDeleteMessage(cleaner), QString::fromUtf8(c.question));
    }
}

// A no-show and a job that needs a follow-up still count as open work.
TEST(CleanerViewsTest, OpenJobCountsCountEveryStatusButCompletedAndCancelled)
{
    // For "a", jobs 1 and 7 count and the completed 2 does not. For "b", 4 and 5 count, while 2
    // and 3 are closed. For "c", 6 and 7 count.
    const std::vector<JobPtr> jobs = {
        job("1", 6, "", JobStatus::scheduled, {"a"}),        job("2", 6, "", JobStatus::completed, {"a", "b"}),
        job("3", 6, "", JobStatus::cancelled, {"b"}),        job("4", 6, "", JobStatus::noShow, {"b"}),
        job("5", 6, "", JobStatus::requiresFollowup, {"b"}), job("6", 6, "", JobStatus::inProgress, {"c", "c"}),
        job("7", 6, "", JobStatus::assigned, {"a", "c"}),
    };
    const QHash<QString, int> counts = openJobCounts(jobs);
    EXPECT_EQ(counts.value("a"), 2);
    EXPECT_EQ(counts.value("b"), 2);
    EXPECT_EQ(counts.value("c"), 2); // listed twice on one job: once
    EXPECT_EQ(counts.value("nobody"), 0);
    // Zero gives an empty text, not "0 active jobs".
    EXPECT_EQ(activeJobsText(0), "");
    EXPECT_EQ(activeJobsText(1), "1 active job");
    EXPECT_EQ(activeJobsText(3), "3 active jobs");
}

TEST(CleanerViewsTest, RateTextsAndFormReading)
{
    EXPECT_EQ(hourlyRateText(30), "$30.00");
    EXPECT_EQ(rateFieldText(30.0), "30.00");
    EXPECT_EQ(rateFieldText(25.5), "25.50");
    EXPECT_EQ(rateFieldText(std::nullopt), "");
    // Surrounding blanks are ignored. Text that is not a plain finite number gives no value,
    // including 1e999, which is too large for a double. A negative number is still read as a
    // number, so a caller that must refuse it has to check the sign itself.
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"25.5", 25.5},          {" 30 ", 30.0},        {"", std::nullopt},    {"   ", std::nullopt},
        {"abc", std::nullopt},   {"$25", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e999", std::nullopt}, {"-5", -5.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRate(c.text), c.expected) << c.text;
    // Trims the text, and turns a blank field into no value instead of an empty string.
    EXPECT_EQ(optionalText("  a@b.c "), QString("a@b.c"));
    EXPECT_EQ(optionalText("   "), std::nullopt);
}

TEST(CleanerViewsTest, CleanerJobsAreSortedAndSplitAndTheRestIsCounted)
{
    // The list is out of date order on purpose. The cancelled job lands in neither half, the
    // follow-up counts as active, and the job of cleaner "x" is left out.
    const std::vector<JobPtr> jobs = {
        job("late", 20, "", JobStatus::scheduled),        job("done2", 9, "", JobStatus::completed),
        job("gone", 7, "", JobStatus::cancelled),         job("early", 8, "", JobStatus::requiresFollowup),
        job("other", 6, "", JobStatus::scheduled, {"x"}), job("done1", 7, "", JobStatus::completed),
    };
    const CleanerJobs split = cleanerJobs(jobs, "c1");
    QStringList active, completed;
    for (const JobPtr& j : split.active)
        active << j->id;
    for (const JobPtr& j : split.completed)
        completed << j->id;
    EXPECT_EQ(active, QStringList({"early", "late"}));
    EXPECT_EQ(completed, QStringList({"done1", "done2"}));
    // Five jobs are shown before the rest is summed up, so seven leave two.
    EXPECT_EQ(moreJobsText(5), "");
    EXPECT_EQ(moreJobsText(7), "+ 2 more");
}

// A job worked from `start` for `minutes` (no end when negative) by the cleaners listed.
JobPtr worked(const QString& id, const DateTime& start, int minutes, QStringList cleaners = {"c1"})
{
    // The scheduled date is not set, so the week can come from the actual start alone. A negative
    // `minutes` leaves the job without an end, as when it is still running.
    return std::make_shared<const Job>(
        Job{.id = id,
            .status = JobStatus::completed,
            .actualStartTime = start,
            .actualEndTime = minutes < 0 ? std::nullopt : std::optional<DateTime>(start.addSecs(minutes * 60)),
            .assignedCleanerIds = std::move(cleaners)});
}

TEST(CleanerViewsTest, HoursWorkedCountInTheWeekTheJobStarted)
{
    // Wednesday, January 15, 2025: this week runs from Monday the 13th, last week from Monday the 6th.
    const DateTime now = DateTime::fromLocal(2025, 1, 15, 10);
    // The start decides the week for the whole job. "across" puts its 120 minutes into last week
    // although half of them fall on Monday, and "before" counts nowhere although nearly all of its
    // time lies in last week.
    const std::vector<JobPtr> jobs = {
        worked("mon", DateTime::fromLocal(2025, 1, 13, 8), 150),
        worked("across", DateTime::fromLocal(2025, 1, 12, 23), 120), // Sunday night into Monday: last week
        worked("first", DateTime::fromLocal(2025, 1, 6, 0), 60),     // the first minute of last week
        worked("before", DateTime::fromLocal(2025, 1, 5, 23, 59), 300),
        worked("running", DateTime::fromLocal(2025, 1, 14, 9), -1), // no end yet
        worked("others", DateTime::fromLocal(2025, 1, 14, 9), 90, {"c2"}),
        worked("shared", DateTime::fromLocal(2025, 1, 14, 13), 45, {"c2", "c1"}), // whole time for each
        worked("twice", DateTime::fromLocal(2025, 1, 14, 15), 30, {"c1", "c1"}),  // counted once
        worked("next", DateTime::fromLocal(2025, 1, 20, 0), 60),                  // next week
        worked("utc", DateTime::fromUtc(2025, 1, 13, 4, 30), 15), // 23:30 on Sunday the 12th in New York
    };
    // This week adds "mon", "shared" and "twice", 225 minutes; last week adds "across", "first"
    // and "utc", 195.
    EXPECT_EQ(cleanerWeekMinutes(jobs, "c1", now), (WeekMinutes{.thisWeek = 150 + 45 + 30, .lastWeek = 120 + 60 + 15}));
    EXPECT_EQ(cleanerWeekMinutes(jobs, "c2", now), (WeekMinutes{.thisWeek = 90 + 45, .lastWeek = 0}));
    EXPECT_EQ(cleanerWeekMinutes(jobs, "nobody", now), WeekMinutes{});

    // One job started on Monday the 13th at 08:00, seen at several moments.
    const std::vector<JobPtr> one = {worked("mon", DateTime::fromLocal(2025, 1, 13, 8), 90)};
    // The same 90 minutes move from this week to last week and then drop out as `now` passes
    // midnight before a Monday. Seen from the Sunday before, the job lies in a coming week and
    // counts in neither.
    const struct {
        DateTime now;
        WeekMinutes expected;
    } moments[] = {
        {DateTime::fromLocal(2025, 1, 13, 8, 30), {90, 0}},  // the Monday itself
        {DateTime::fromLocal(2025, 1, 19, 23, 59), {90, 0}}, // the Sunday that ends the week
        {DateTime::fromLocal(2025, 1, 20, 0, 0), {0, 90}},   // the next Monday at midnight
        {DateTime::fromLocal(2025, 1, 26, 12), {0, 90}},
        {DateTime::fromLocal(2025, 1, 27, 0, 0), {0, 0}},   // two weeks on
        {DateTime::fromLocal(2025, 1, 12, 23, 59), {0, 0}}, // the week before it
    };
    for (const auto& m : moments)
        EXPECT_EQ(cleanerWeekMinutes(one, "c1", m.now), m.expected) << m.now.toIsoString();

    // 390 minutes are 6 hours and 30 minutes. Minutes are padded to two digits, hours are not.
    EXPECT_EQ(weekMinutesText({390, 720}), QString::fromUtf8("This week: 6h 30m \u00b7 Last week: 12h 00m"));
    EXPECT_EQ(weekMinutesText({}), QString::fromUtf8("This week: 0h 00m \u00b7 Last week: 0h 00m"));
}

TEST(CleanerViewsTest, DayNamesAndTimes)
{
    // Numbers outside 1 to 7 give "?", so a record with a bad day can still be shown.
    EXPECT_EQ(dayName(1), "Mon");
    EXPECT_EQ(dayName(7), "Sun");
    EXPECT_EQ(dayName(0), "?");
    EXPECT_EQ(dayName(8), "?");
    EXPECT_EQ(slotText(slot(3, "09:00", "17:30")), "Wed 09:00 - 17:30");
    // The result is hours times 60 plus minutes: 9:05 is 545. Seconds are dropped, not rounded.
    // 24:00 is accepted as the end of a day, but nothing after it. Minutes need two digits, and
    // digits of other scripts are refused.
    const struct {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"09:05", 545},          {"9:05", 545},           {"00:00", 0},
        {"24:00", 1440},         {"23:59:59", 1439},      {" 08:30 ", 510},
        {"24:01", std::nullopt}, {"12:60", std::nullopt}, {"9", std::nullopt},
        {"9am", std::nullopt},   {"", std::nullopt},      {"-1:00", std::nullopt},
        {"1:5", std::nullopt},   {"٠٩:٠٠", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minutesOfDay(QString::fromUtf8(c.text)), c.minutes) << c.text;
    // The way back from minutes pads the hour, so "9:05" comes out as "09:05".
    EXPECT_EQ(timeText(545), "09:05");
}

TEST(CleanerViewsTest, EditedSlotsAreCheckedAgainstTheOthersOfTheirDay)
{
    // The not-available slot on Monday is there to show that it blocks an overlap just as an
    // available one does.
    const std::vector<CleanerAvailability> others = {slot(1, "09:00", "12:00"), slot(1, "13:00", "17:00", false),
                                                     slot(2, "00:00", "24:00")};
    // Slots that merely touch do not overlap, so 12:00-13:00 fits between the two Monday slots.
    // When an edit overlaps both, as 08:00-18:00 does, the message names the first in the list.
    // 24:00 may end a slot but not start one, so 24:00-24:00 gets the message about times of day,
    // not the one about their order.
    const struct {
        CleanerAvailability edited;
        std::optional<QString> problem;
    } cases[] = {
        {slot(1, "12:00", "13:00"), std::nullopt}, // touching both neighbours
        {slot(3, "08:00", "18:00"), std::nullopt},
        {slot(1, "11:00", "12:30"), QString("This slot overlaps Mon 09:00 - 12:00.")},
        {slot(1, "16:59", "18:00"), QString("This slot overlaps Mon 13:00 - 17:00.")}, // not-available slots too
        {slot(1, "08:00", "18:00"), QString("This slot overlaps Mon 09:00 - 12:00.")},
        {slot(2, "10:00", "11:00"), QString("This slot overlaps Tue 00:00 - 24:00.")},
        {slot(3, "10:00", "10:00"), QString("The end time must be after the start time.")},
        {slot(3, "11:00", "10:00"), QString("The end time must be after the start time.")},
        {slot(3, "24:00", "24:00"), QString("Enter the start and end as times of day, such as 09:00.")},
        {slot(3, "nine", "10:00"), QString("Enter the start and end as times of day, such as 09:00.")},
        {slot(0, "09:00", "10:00"), QString("Choose a day of the week.")},
        {slot(8, "09:00", "10:00"), QString("Choose a day of the week.")},
    };
    // No value means that the slot can be saved; otherwise the text is the message to show.
    for (const auto& c : cases)
        EXPECT_EQ(slotProblem(c.edited, others), c.problem) << slotText(c.edited).toStdString();
}

TEST(CleanerViewsTest, AvailabilityAtAJobsDayAndTime)
{
    using Slots = std::vector<CleanerAvailability>;
    // A cleaner without slots is free at all times, and one with just not-available slots is free
    // outside them. With an available slot on some day, the job must be covered on each day it
    // touches, if need be by adjoining slots together. A not-available slot wins over an available
    // one around it. A job of 22:00-25:00 on Monday needs Monday until 24:00 and Tuesday until
    // 01:00.
    const struct {
        const char* name;
        Slots slots;
        int day; // January 2025: 6 is a Monday
        const char* window;
        bool available;
    } cases[] = {
        {"no slots at all", {}, 6, "03:00-04:00", true},
        {"inside a slot", {slot(1, "09:00", "17:00")}, 6, "10:00-12:00", true},
        {"exactly the slot", {slot(1, "09:00", "17:00")}, 6, "09:00-17:00", true},
        {"starts before the slot", {slot(1, "09:00", "17:00")}, 6, "08:00-10:00", false},
        {"ends after the slot", {slot(1, "09:00", "17:00")}, 6, "16:00-18:00", false},
        {"a day off: working hours on other days only", {slot(1, "09:00", "17:00")}, 7, "10:00-11:00", false},
        {"adjacent slots together", {slot(1, "12:00", "16:00"), slot(1, "08:00", "12:00")}, 6, "11:00-13:00", true},
        {"a gap between slots", {slot(1, "08:00", "11:00"), slot(1, "12:00", "16:00")}, 6, "10:00-13:00", false},
        {"a not-available slot", {slot(1, "09:00", "17:00", false)}, 6, "10:00-11:00", false},
        {"not available inside available",
         {slot(1, "00:00", "24:00"), slot(1, "12:00", "13:00", false)},
         6,
         "12:30-14:00",
         false},
        {"beside a not-available slot", {slot(1, "09:00", "17:00", false)}, 6, "17:00-18:00", true},
        {"only a not-available slot elsewhere", {slot(1, "09:00", "10:00", false)}, 6, "17:00-18:00", true},
        {"only a not-available slot, overlapped", {slot(1, "09:00", "10:00", false)}, 6, "09:30-11:00", false},
        {"slots of the day whose times do not read", {slot(1, "9am", "5pm")}, 6, "10:00-11:00", true},
        {"start only: the estimated hours", {slot(1, "09:00", "11:00")}, 6, "10:00", false},
        {"past midnight, both days covered",
         {slot(1, "20:00", "24:00"), slot(2, "00:00", "02:00")},
         6,
         "22:00-25:00",
         true},
        {"past midnight, next day not covered",
         {slot(1, "20:00", "24:00"), slot(2, "09:00", "17:00")},
         6,
         "22:00-25:00",
         false},
        {"past midnight, next day off", {slot(1, "20:00", "24:00")}, 6, "22:00-25:00", false},
        {"Sunday is day 7", {slot(7, "09:00", "12:00")}, 12, "09:30-10:00", true},
        {"Sunday outside its slot", {slot(7, "09:00", "12:00")}, 12, "13:00-14:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two hours matter to the case with a start alone: 10:00 becomes 10:00-12:00, which
        // runs past the slot's end at 11:00.
        const JobPtr j = job("j", c.day, c.window, JobStatus::scheduled, {}, 2.0);
        const std::optional<JobTime> time = jobTime(*j);
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(isAvailableAt(cleanerWith(c.slots), *time), c.available);
        // The advisor must agree with the direct check, since the assign menu's mark comes from
        // its result. It gets no other jobs here, so busy times cannot interfere.
        EXPECT_EQ(AssignAdvisor(*j, {}).fitOf(cleanerWith(c.slots)).unavailable, !c.available);
    }
    // A job whose time slot does not read marks nobody.
    const JobPtr unreadable = job("j", 6, "morning");
    // Without a time there is nothing to compare, so even a cleaner whose hours are one short
    // evening slot gets no mark.
    EXPECT_FALSE(jobTime(*unreadable).has_value());
    EXPECT_FALSE(AssignAdvisor(*unreadable, {}).fitOf(cleanerWith({slot(1, "20:00", "21:00")})).marked());
}

TEST(CleanerViewsTest, BusyWithAnotherOpenJobThatOverlaps)
{
    // The job being assigned runs from 11:00 to 13:00 on the 6th. The job of the day before,
    // 23:00-36:00, ends at 12:00 on the 6th and so overlaps by an hour. A start alone takes the
    // estimated hours: 12:30 and 1.0 give 12:30-13:30. An overlap is reported with the other job's
    // own window, not with the shared part.
    const struct {
        const char* name;
        JobPtr other;
        const char* busy;
    } cases[] = {
        {"overlapping", job("o", 6, "10:00-12:00"), "10:00-12:00"},
        {"touching", job("o", 6, "09:00-11:00"), ""},
        {"completed", job("o", 6, "10:00-12:00", JobStatus::completed), ""},
        {"cancelled", job("o", 6, "10:00-12:00", JobStatus::cancelled), ""},
        {"no-show still open", job("o", 6, "10:00-12:00", JobStatus::noShow), "10:00-12:00"},
        {"another day", job("o", 7, "11:00-13:00"), ""},
        {"another cleaner", job("o", 6, "10:00-12:00", JobStatus::assigned, {"c2"}), ""},
        {"start only, its estimated hours", job("o", 6, "12:30", JobStatus::assigned, {"c1"}, 1.0), "12:30-13:30"},
        {"the day before, past midnight", job("o", 5, "23:00-36:00"), "23:00-36:00"},
        {"the job itself", job("j", 6, "11:00-13:00"), ""},
        {"unreadable time", job("o", 6, "soon"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Its id "j" is also that of the case "the job itself", which has the same window and the
        // same cleaner: the equal id is what keeps a job from clashing with itself.
        const JobPtr target = job("j", 6, "11:00-13:00", JobStatus::scheduled, {});
        const CleanerFit fit = AssignAdvisor(*target, {c.other}).fitOf(cleanerWith({}));
        EXPECT_EQ(fit.busyWindow, c.busy);
        // A clash with another job must not be reported as a matter of working hours; the cleaner
        // has no slots here, so the two marks stay apart.
        EXPECT_FALSE(fit.unavailable);
    }
    // The earliest of several, whatever the list order.
    const JobPtr target = job("j", 6, "08:00-18:00", JobStatus::scheduled, {});
    // The later job comes first in the list, so returning the first match would give 15:00-16:00.
    EXPECT_EQ(AssignAdvisor(*target, {job("b", 6, "15:00-16:00"), job("a", 6, "09:00-10:00")})
                  .fitOf(cleanerWith({}))
                  .busyWindow,
              "09:00-10:00");
}

TEST(CleanerViewsTest, AssignEntryTexts)
{
    // Both marks can stand together, the working hours before the clash; without either the name
    // stays bare.
    EXPECT_EQ(assignEntryText("Ann Lee", {}), "Ann Lee");
    EXPECT_EQ(assignEntryText("Ann Lee", {.unavailable = true}), "Ann Lee \u2014 unavailable");
    EXPECT_EQ(assignEntryText("Ann Lee", {.busyWindow = "09:00-11:00"}), "Ann Lee \u2014 busy 09:00-11:00");
    EXPECT_EQ(assignEntryText("Ann Lee", {.unavailable = true, .busyWindow = "09:00-11:00"}),
              "Ann Lee \u2014 unavailable, busy 09:00-11:00");
}

TEST(CleanerAvailabilityRecordTest, KeysOfOtherBuildsSurviveAReadAndWrite)
{
    // "badge" in the record and "note" and "tags" in the slot are the keys that must be carried
    // along unread.
    const RecordMap stored = RecordMap::parse(R"({
        "id": "c1", "userId": "u1", "firstName": "Ann", "lastName": "Lee", "email": null, "phone": null,
        "hourlyRate": 25.5, "status": "active",
        "availability": [{"id": "s1", "dayOfWeek": 1, "startTime": "09:00", "endTime": "17:00",
                          "available": true, "note": "school run", "tags": [1, 2]}],
        "createdAt": "2025-01-05T09:00:00.000", "updatedAt": "2025-01-05T09:00:00.000",
        "badge": {"level": 3}})");
    Cleaner cleaner = Cleaner::fromJson(stored);
    ASSERT_EQ(cleaner.availability.size(), 1u);
    // Changes a slot that was read and adds a new one, so the test covers kept keys next to an
    // edit as well as a slot that has none to keep.
    cleaner.availability[0].endTime = "16:00";
    cleaner.availability.push_back(slot(2, "10:00", "11:00", false, "s2"));
    const RecordMap written = cleaner.toJson();
    EXPECT_EQ(written["badge"], RecordMap::parse(R"({"level": 3})"));
    EXPECT_EQ(written["availability"][0]["note"], "school run");
    EXPECT_EQ(written["availability"][0]["endTime"], "16:00");
    // The new slot is written with its five keys and takes nothing over from its neighbour.
    EXPECT_EQ(written["availability"][1],
              RecordMap::parse(R"({"id": "s2", "dayOfWeek": 2, "startTime": "10:00", "endTime": "11:00",
                                   "available": false})"));
    // The record's own keys first, in their order, then the kept ones.
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys.front(), "id");
    // The record has eleven keys of its own, so "updatedAt" at index 10 is the last of them, and
    // "badge" follows.
    EXPECT_EQ(keys[10], "updatedAt");
    EXPECT_EQ(keys.back(), "badge");
    // Reading the written form again must give an equal record, so a save and a reload lose
    // nothing that the comparison sees.
    EXPECT_EQ(Cleaner::fromJson(written), cleaner);
}

} // namespace
} // namespace brightwick
