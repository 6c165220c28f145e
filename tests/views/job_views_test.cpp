// What the jobs list and the job detail page show of a job, without widgets.
#include <gtest/gtest.h>

#include "views/job_views.h"
#include "views/record_names.h"

namespace brightwick {
namespace {

// Checks how job, cleaner, client and property records become the rows, buttons and texts of the
// jobs list and the detail page. Small builders make the records, and lists that come back are
// reduced to their ids, so one comparison covers both which records were chosen and their order.
// Cleaners are picked by matching a job's assigned ids against the full cleaner list. The work
// buttons depend on the job's status and its two recorded times, and the time spent is taken from
// those same times.
JobPtr job(const QString& id, JobStatus status, QStringList cleaners = {})
{
    return std::make_shared<const Job>(Job{.id = id, .status = status, .assignedCleanerIds = std::move(cleaners)});
}

CleanerPtr cleaner(const QString& id, const QString& first, const QString& last,
                   CleanerStatus status = CleanerStatus::active)
{
    return std::make_shared<const Cleaner>(Cleaner{.id = id, .firstName = first, .lastName = last, .status = status});
}

// Works for any list of record pointers and keeps its order, so the comparisons below fail on a
// wrong order as well as on a wrong record.
QStringList ids(const auto& records)
{
    QStringList out;
    for (const auto& record : records)
        out << record->id;
    return out;
}

TEST(JobViewsTest, FilterKeepsListOrderAndExactStatus)
{
    const std::vector<JobPtr> jobs = {job("a", JobStatus::completed), job("b", JobStatus::scheduled),
                                      job("c", JobStatus::completed)};
    // No status means no filter, and the whole list comes back.
    EXPECT_EQ(ids(filterJobs(jobs, std::nullopt)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ids(filterJobs(jobs, JobStatus::completed)), QStringList({"a", "c"}));
    EXPECT_TRUE(filterJobs(jobs, JobStatus::cancelled).empty());
}

TEST(JobViewsTest, AssignButtonRule)
{
    // The button needs all three: a scheduled job, no cleaner on it yet and at least one active
    // cleaner to offer. An assigned job without cleaners does not get it, since the status alone
    // rules it out.
    const struct {
        JobStatus status;
        QStringList cleaners;
        bool anyActive;
        bool expected;
    } cases[] = {
        {JobStatus::scheduled, {}, true, true},   {JobStatus::scheduled, {"x"}, true, false},
        {JobStatus::assigned, {}, true, false},   {JobStatus::inProgress, {}, true, false},
        {JobStatus::scheduled, {}, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canAssignFromList(*job("j", c.status, c.cleaners), c.anyActive), c.expected)
            << enumDebugText(c.status).toStdString() << " " << c.cleaners.size() << " " << c.anyActive;
}

TEST(JobViewsTest, AssignedAndAvailableCleanersFollowTheCleanerList)
{
    // Three active cleaners and one on leave, so being active and being assigned can be told apart
    // in the results.
    const std::vector<CleanerPtr> cleaners = {cleaner("c1", "Ann", "A"), cleaner("c2", "Bo", "B"),
                                              cleaner("c3", "Cy", "C", CleanerStatus::onLeave),
                                              cleaner("c4", "Di", "D")};
    // Ids in the job's order, one of a deleted cleaner: the list's order wins, the deleted id is skipped.
    const JobPtr j = job("j", JobStatus::assigned, {"c4", "deleted", "c1"});
    EXPECT_EQ(ids(assignedCleaners(*j, cleaners)), QStringList({"c1", "c4"}));
    // Available means active and not yet on this job: c1 and c4 are assigned and c3 is on leave,
    // which leaves c2.
    EXPECT_EQ(ids(availableCleaners(*j, cleaners)), QStringList({"c2"}));
    // This list takes no job, so the cleaners already assigned above are in it too.
    EXPECT_EQ(ids(activeCleaners(cleaners)), QStringList({"c1", "c2", "c4"}));
}

TEST(JobViewsTest, NamesInitialsAndTexts)
{
    EXPECT_EQ(cleanerMenuName(*cleaner("x", "", "")), "Unnamed");
    // A name made of blanks counts as no name. The detail page's fallback differs from the menu's,
    // so the two functions are not interchangeable.
    EXPECT_EQ(cleanerDetailName(*cleaner("x", " ", "")), "Unnamed Cleaner");
    EXPECT_EQ(cleanerDetailName(*cleaner("x", "Ann", "Lee")), "Ann Lee");
    EXPECT_EQ(cleanerInitial(*cleaner("x", "ann", "Lee")), "A");
    EXPECT_EQ(cleanerInitial(*cleaner("x", "", "")), "?");
    // This letter takes two UTF-16 units in a QString; cutting after the first unit would leave
    // half a character.
    EXPECT_EQ(cleanerInitial(*cleaner("x", QString::fromUtf16(u"\U0001D4D0bc"), "")),
              QString::fromUtf16(u"\U0001D4D0")); // a character outside the BMP stays whole

    EXPECT_EQ(statusBannerText(JobStatus::requiresFollowup), "Requires Follow-Up");
    EXPECT_EQ(statusBannerText(JobStatus::inProgress), "In Progress");
    EXPECT_EQ(hoursText(2.0), "2.0h");
    EXPECT_EQ(hoursText(0.5), "0.5h");

    // The time window is free text and is shown as it stands; the 23:30 in the stored date does
    // not appear in the schedule line.
    const Job j{.serviceType = ServiceType::turnoverClean,
                .scheduledDate = DateTime::fromLocal(2025, 1, 5, 23, 30),
                .scheduledTime = "late"};
    const Client client{.firstName = "Ada", .lastName = "Lovelace"};
    EXPECT_EQ(jobRowTitle(j, &client), "Ada Lovelace - Turnover Clean");
    // A null client stands for a record that could not be found, and the row still gets a title.
    EXPECT_EQ(jobRowTitle(j, nullptr), "Unknown - Turnover Clean");
    EXPECT_EQ(jobRowAddress(nullptr), "No address");
    EXPECT_EQ(jobScheduleText(j), "Jan 5, 2025 at late");
}

TEST(JobViewsTest, StartAndFinishFollowTheStatusAndTheRecordedTimes)
{
    const DateTime nine = DateTime::fromLocal(2025, 1, 6, 9);
    const std::optional<DateTime> none;
    const struct {
        JobStatus status;
        std::optional<DateTime> start;
        std::optional<DateTime> end;
        // Starting needs an open status (scheduled, assigned or in progress) and no recorded
        // start, so work cannot be started twice.
        bool canStart;
        // Finishing looks at the times: a start is recorded and an end is not. It is offered for a
        // scheduled or completed job too, so an end can still be added after the status was
        // changed by hand.
        bool canFinish;
    } cases[] = {
        {JobStatus::scheduled, none, none, true, false},
        {JobStatus::assigned, none, none, true, false},
        {JobStatus::inProgress, none, none, true, false}, // set in progress by hand: the start is still open
        {JobStatus::completed, none, none, false, false},
        {JobStatus::cancelled, none, none, false, false},
        {JobStatus::noShow, none, none, false, false},
        {JobStatus::requiresFollowup, none, none, false, false},
        {JobStatus::inProgress, nine, none, false, true},
        {JobStatus::scheduled, nine, none, false, true}, // moved back by hand after the start
        {JobStatus::completed, nine, none, false, true}, // completed by hand: the end can still be recorded
        {JobStatus::completed, nine, nine.addSecs(3600), false, false},
    };
    for (const auto& c : cases) {
        const Job j{.status = c.status, .actualStartTime = c.start, .actualEndTime = c.end};
        EXPECT_EQ(canStartWork(j), c.canStart) << enumDebugText(c.status).toStdString() << c.start.has_value();
        EXPECT_EQ(canFinishWork(j), c.canFinish) << enumDebugText(c.status).toStdString() << c.start.has_value();
    }
}

TEST(JobViewsTest, TimeSpentIsRoundedToTheMinute)
{
    const DateTime nine = DateTime::fromLocal(2025, 1, 6, 9);
    const struct {
        std::optional<DateTime> start;
        std::optional<DateTime> end;
        // Zero and no value mean different things: zero is a real stretch of under half a minute,
        // while no value means a time is missing or the end lies before the start.
        std::optional<int> minutes;
    } cases[] = {
        {nine, DateTime::fromLocal(2025, 1, 6, 11, 15), 135},
        {nine, nine.addSecs(29), 0},
        {nine, nine.addSecs(30), 1}, // half a minute rounds up
        {nine, nine.addSecs(89), 1},
        {nine, nine, 0},
        {nine, DateTime::fromLocal(2025, 1, 7, 1, 0), 16 * 60}, // past midnight
        // The night the clocks spring forward in New York: 01:30 to 03:30 on the wall is one hour.
        {DateTime::fromLocal(2025, 3, 9, 1, 30), DateTime::fromLocal(2025, 3, 9, 3, 30), 60},
        // Times written on another device as instants count the same.
        {DateTime::fromUtc(2025, 1, 6, 14), DateTime::fromLocal(2025, 1, 6, 10, 45), 105},
        {nine, nine.addSecs(-60), std::nullopt}, // an end before the start
        {nine, std::nullopt, std::nullopt},
        {std::nullopt, nine, std::nullopt},
    };
    // The difference is taken between moments, not wall clock readings. 14:00 UTC is 9:00 in New
    // York in January, so an end at 10:45 local time gives 105 minutes.
    for (const auto& c : cases) {
        const Job j{.actualStartTime = c.start, .actualEndTime = c.end};
        EXPECT_EQ(workedMinutes(j), c.minutes)
            << (c.start ? c.start->toIsoString() : "-") << " " << (c.end ? c.end->toIsoString() : "-");
    }

    // Minutes are padded to two digits so that 5 reads "05m". Hours are neither padded nor carried
    // over into days: 6,059 minutes is 100 × 60 + 59 and reads "100h 59m".
    EXPECT_EQ(durationText(135), "2h 15m");
    EXPECT_EQ(durationText(5), "0h 05m");
    EXPECT_EQ(durationText(0), "0h 00m");
    EXPECT_EQ(durationText(720), "12h 00m");
    EXPECT_EQ(durationText(100 * 60 + 59), "100h 59m");
}

TEST(JobViewsTest, ARecordThatIsGoneIsNamedTheSameEverywhere)
{
    const Client ada{.firstName = "Ada", .lastName = "Lovelace"};
    const Property home{.name = "Home"};
    EXPECT_EQ(clientNameOrUnknown(&ada), "Ada Lovelace");
    EXPECT_EQ(clientNameOrUnknown(nullptr), "Unknown");
    // Two fallbacks exist for a missing client, the short one for tight places such as the row
    // title above, and this longer one.
    EXPECT_EQ(clientNameOrUnknownClient(nullptr), "Unknown Client");
    EXPECT_EQ(propertyNameOrUnknown(&home), "Home");
    EXPECT_EQ(propertyNameOrUnknown(nullptr), "Unknown");
    EXPECT_EQ(deletedRecordText(), "Unknown (deleted)");
}

} // namespace
} // namespace brightwick
