// Days that are 23, 23.5, 24.5 or 25 hours long: "today" on the dashboard (its figure and the list of
// today's jobs that it opens) runs from one local midnight to the next, and the booking form starts on the
// next calendar day at the same time of day, in zones with daylight saving on both change days and in a
// zone without it. A day is never taken as 86,400 seconds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "services/collection_services.h"
#include "support/scoped_time_zone.h"
#include "support/temp_store.h"
#include "views/calendar_views.h"
#include "views/dashboard_views.h"

namespace brightwick {
namespace {

JobPtr jobAt(const QString& id, const DateTime& date)
{
    return std::make_shared<const Job>(Job{.id = id, .scheduledDate = date});
}

QStringList ids(const std::vector<JobPtr>& jobs)
{
    QStringList out;
    for (const JobPtr& job : jobs)
        out << job->id;
    return out;
}

struct ChangeDay {
    const char* zone;
    QDate day; // the day the clocks change (or any day, in a zone without changes)
    const char* what;
};

const ChangeDay kDays[] = {
    {"America/New_York", {2025, 3, 9}, "spring forward, 23 hours"},
    {"America/New_York", {2025, 11, 2}, "fall back, 25 hours"},
    {"Europe/London", {2025, 3, 30}, "spring forward, 23 hours"},
    {"Europe/London", {2025, 10, 26}, "fall back, 25 hours"},
    {"Australia/Lord_Howe", {2025, 10, 5}, "half an hour forward, 23.5 hours"},
    {"Australia/Lord_Howe", {2025, 4, 6}, "half an hour back, 24.5 hours"},
    {"Asia/Tokyo", {2025, 3, 9}, "no daylight saving"},
};

DateTime at(QDate day, int hour, int minute = 0)
{
    return DateTime::fromLocal(day.year(), day.month(), day.day(), hour, minute);
}

TEST(DayChangeTest, TodayRunsFromOneLocalMidnightToTheNext)
{
    for (const ChangeDay& c : kDays) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.what);
        const test::ScopedTimeZone zone(c.zone);
        const QDate next = c.day.addDays(1);
        // In list order: the day before, the change day's first and last jobs, the next day's midnight.
        const std::vector<JobPtr> jobs{jobAt("before", at(c.day.addDays(-1), 23, 45)), jobAt("early", at(c.day, 0)),
                                       jobAt("late", at(c.day, 23, 45)), jobAt("next midnight", at(next, 0)),
                                       jobAt("next morning", at(next, 9))};
        for (const DateTime& now : {at(c.day, 0, 10), at(c.day, 12), at(c.day, 23, 50)}) {
            SCOPED_TRACE(now.toIsoString());
            const DashboardTimes times = dashboardTimes(now);
            EXPECT_EQ(times.today, at(c.day, 0));
            EXPECT_EQ(times.tomorrow, at(next, 0));
            EXPECT_EQ(ids(todaysJobs(jobs, times)), QStringList({"early", "late"}));
            EXPECT_EQ(todaysJobCount(jobs, times), 2);
        }
        // The day after the change is an ordinary one again.
        const DashboardTimes after = dashboardTimes(at(next, 8));
        EXPECT_EQ(ids(todaysJobs(jobs, after)), QStringList({"next midnight", "next morning"}));
    }
}

TEST(DayChangeTest, TheBookingFormStartsOnTheNextCalendarDayAtTheSameTime)
{
    for (const ChangeDay& c : kDays) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.what);
        const test::ScopedTimeZone zone(c.zone);
        // The evening before the change, and the change day itself.
        for (const QDate day : {c.day.addDays(-1), c.day}) {
            for (const DateTime& now : {at(day, 23, 30), at(day, 8, 15)}) {
                SCOPED_TRACE(now.toIsoString());
                const DateTime first = bookingInitialDate(now);
                EXPECT_EQ(first.date(), day.addDays(1));
                EXPECT_EQ(first.hour(), now.hour());
                EXPECT_EQ(first.minute(), now.minute());
            }
        }
    }
}

// Within a day jobs run by the start of their time window: a booked job stores the moment it was booked
// (or midnight of its day), so the stored time says nothing of when the work starts.
TEST(DayOrderTest, UpcomingJobsAndADaysJobsRunByTheStartOfTheirWindow)
{
    test::TempStore temp;
    JobService service(temp.store());
    const QDate day(2025, 6, 4);
    const auto add = [&](const char* name, const DateTime& stored, const char* window) {
        Job job = service.create("c", "p", ServiceType::standardClean, stored, window, 2.0);
        job.internalNotes = QString(name);
        service.update(job);
    };
    add("ten", at(day, 15), "10:00-12:00");   // booked at three in the afternoon
    add("one pm", at(day, 8), "13:00-15:00"); // booked early that morning
    add("nine am", at(day, 0), "9:00 AM");    // scheduled for the day
    add("eleven", at(day, 11), "");           // no window: the stored time
    add("next day", at(day.addDays(1), 0), "08:00-10:00");
    std::vector<JobPtr> jobs;
    for (const Job& job : service.getAll())
        jobs.push_back(std::make_shared<const Job>(job));
    const auto names = [](const std::vector<JobPtr>& list) {
        QStringList out;
        for (const JobPtr& job : list)
            out << job->internalNotes.value_or(QString());
        return out;
    };
    EXPECT_EQ(names(jobs), QStringList({"nine am", "ten", "eleven", "one pm", "next day"}));
    EXPECT_EQ(names(JobDayIndex(jobs).jobs(jobs, day)), QStringList({"nine am", "ten", "eleven", "one pm"}));
    // Upcoming: later than now by the stored time, in the list's order.
    EXPECT_EQ(names(upcomingJobs(jobs, at(day, 7))), QStringList({"ten", "eleven", "one pm", "next day"}));
}

TEST(DayOrderTest, TheStartOfAWindowIsReadFromWhatTheFormsWrite)
{
    const std::pair<const char*, int> cases[] = {
        {"10:00-12:00", 600},
        {"9:30", 570},
        {" 09:05 - 11:00", 545},
        {"1:30 PM", 810},
        {"12:00 am", 0},
        {"12:15 PM-2:00 PM", 735},
        {"", -1},
        {"morning", -1},
        {"25:00", -1},
        {"13:00 PM", -1},
        {"9:5", -1},
        {"10:00x", -1},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(Job{.scheduledTime = text}.windowStartMinutes(), minutes) << text;
}

} // namespace
} // namespace brightwick
