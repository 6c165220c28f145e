// Days of the calendar and the booking's time window, without widgets. Tests run in America/New_York, so
// the daylight-saving days of 2025 (March 9, November 2) are real.
#include <gtest/gtest.h>

#include <random>

#include "views/calendar_views.h"

namespace brightwick {
namespace {

JobPtr jobAt(const QString& id, const DateTime& date, JobStatus status = JobStatus::scheduled)
{
    return std::make_shared<const Job>(Job{.id = id, .status = status, .scheduledDate = date});
}

DateTime parsed(const char* text)
{
    const auto value = DateTime::parse(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(DateTime{});
}

TEST(CalendarViewsTest, DayMatchingReadsTheFieldsInTheZoneTheValueCarries)
{
    struct Case {
        const char* date;
        QDate day;
        bool on;
    };
    const Case cases[] = {
        {"2025-01-05T23:30:00.000", {2025, 1, 5}, true},  // late evening stays on its day
        {"2025-01-06T00:00:00.000", {2025, 1, 5}, false}, // midnight belongs to the next day
        {"2025-01-06T00:00:00.000", {2025, 1, 6}, true},
        {"2025-03-09T00:00:00.000", {2025, 3, 9}, true},  // the spring-forward day, from its first minute
        {"2025-03-09T02:30:00.000", {2025, 3, 9}, true},  // a wall-clock time inside the gap
        {"2025-03-09T23:59:00.000", {2025, 3, 9}, true},  // the day is 23 hours long
        {"2025-11-02T01:30:00.000", {2025, 11, 2}, true}, // occurs twice on the fall-back day
        {"2025-11-02T23:30:00.000", {2025, 11, 3}, false},
        // Instants are read by their UTC fields: 02:30Z is 22:30 of the evening before in New York.
        {"2025-03-10T02:30:00Z", {2025, 3, 10}, true},
        {"2025-03-10T02:30:00Z", {2025, 3, 9}, false},
        // An offset makes an instant; its UTC fields decide (23:30-05:00 is 04:30Z the next day).
        {"2025-03-09T23:30:00-05:00", {2025, 3, 10}, true},
        {"1969-12-31T23:00:00Z", {1969, 12, 31}, true}, // before the epoch, rounded down to its day
    };
    for (const Case& c : cases) {
        const JobPtr job = jobAt("j", parsed(c.date));
        EXPECT_EQ(isOnDay(*job, c.day), c.on) << c.date << " on " << c.day.toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(isOnDay(*jobAt("j", parsed("2025-01-05T10:00:00")), QDate()));
}

TEST(CalendarViewsTest, IndexAnswersWhatTheLinearPassAnswersInListOrder)
{
    // Mixed local times and instants, some on the same day, some out of date order.
    std::mt19937 random(7);
    std::vector<JobPtr> jobs;
    for (int i = 0; i < 400; ++i) {
        const int day = static_cast<int>(random() % 40);
        const int minute = static_cast<int>(random() % (24 * 60));
        DateTime date = DateTime::fromLocal(2025, 3, 1, minute / 60, minute % 60).addDays(day);
        if (i % 5 == 0)
            date = DateTime::fromUtc(2025, 3, 1, minute / 60, minute % 60).addDays(day);
        jobs.push_back(jobAt(QString::number(i), date));
    }
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const JobPtr& a, const JobPtr& b) { return a->scheduledDate < b->scheduledDate; });
    const JobDayIndex index(jobs);
    for (QDate day(2025, 2, 27); day <= QDate(2025, 4, 12); day = day.addDays(1)) {
        const std::vector<JobPtr> expected = jobsForDay(jobs, day);
        EXPECT_EQ(index.jobs(jobs, day), expected) << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(index.count(day), static_cast<int>(expected.size()));
        const std::vector<int> firstThree = index.positions(day, 3);
        ASSERT_EQ(firstThree.size(), std::min<std::size_t>(3, expected.size()));
        for (std::size_t i = 0; i < firstThree.size(); ++i)
            EXPECT_EQ(jobs[static_cast<std::size_t>(firstThree[i])], expected[i]);
    }
    EXPECT_EQ(JobDayIndex().count(QDate(2025, 3, 1)), 0);
}

TEST(CalendarViewsTest, RangeAndTexts)
{
    const DateTime now = DateTime::fromLocal(2025, 6, 15, 12);
    EXPECT_EQ(calendarFirstDay(now), QDate(2024, 6, 15));
    EXPECT_EQ(calendarLastDay(now), QDate(2026, 6, 15));
    EXPECT_EQ(dayJobCountText(0), "0 jobs");
    EXPECT_EQ(dayJobCountText(1), "1 job");
    EXPECT_EQ(dayJobCountText(5), "5 jobs");
    Job job{.serviceType = ServiceType::moveInOut, .scheduledTime = "09:00-11:00"};
    EXPECT_EQ(dayJobSubtitle(job), "Move In/Out | 09:00-11:00");
}

TEST(CalendarViewsTest, BookingTimeSlotFromStartAndDuration)
{
    struct Case {
        QTime start;
        double hours;
        const char* window;
    };
    const Case cases[] = {
        {{9, 0}, 2.5, "09:00-11:30"},
        {{8, 45}, 1.5, "08:45-10:15"},
        {{9, 0}, 3.5, "09:00-12:30"},
        {{11, 30}, 1.0, "11:30-12:30"}, // across noon: 24-hour figures, no AM/PM
        {{22, 0}, 3.0, "22:00-25:00"},  // past midnight the hours keep counting
        {{23, 45}, 0.5, "23:45-24:15"},
        {{9, 0}, 1.99, "09:00-10:59"}, // the fraction of a minute is cut off
        {{0, 5}, 0.0, "00:05-00:05"},
        {{9, 0}, -2.0, "09:00-09:00"}, // a negative or missing duration adds
                                       // nothing
        {{9, 0}, std::nan(""), "09:00-09:00"},
        {{0, 0}, 1e300, "00:00-10000:00"}, // bounded, never an overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookingTimeSlot(c.start, c.hours), c.window) << c.hours;
    EXPECT_EQ(formatTimeOfDay(QTime(7, 5)), "07:05");
}

TEST(CalendarViewsTest, ServiceTypeFromTheCatalogName)
{
    const std::pair<const char*, ServiceType> cases[] = {
        {"Deep Move-Out Clean", ServiceType::deepClean}, // the first word that matches wins
        {"Move In/Out", ServiceType::moveInOut},
        {"Window Washing", ServiceType::windowCleaning},
        {"POST-build tidy", ServiceType::postConstruction},
        {"After construction", ServiceType::postConstruction},
        {"Carpet Shampoo", ServiceType::carpetCleaning},
        {"Airbnb Turnover", ServiceType::turnoverClean},
        {"Standard Clean", ServiceType::standardClean},
        {"Custom job", ServiceType::standardClean}, // never custom
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(serviceTypeForName(name), type) << name;
}

TEST(CalendarViewsTest, BookingStartsOnTheNextDayAndReschedulingKeepsTheLength)
{
    EXPECT_EQ(bookingInitialDate(DateTime::fromLocal(2025, 1, 5, 14, 37, 12, 250)),
              DateTime::fromLocal(2025, 1, 6, 14, 37, 12, 250));
    // The next calendar day at the same time, also across the spring-forward night (day_change_test.cpp).
    EXPECT_EQ(bookingInitialDate(DateTime::fromLocal(2025, 3, 8, 10)), DateTime::fromLocal(2025, 3, 9, 10));

    EXPECT_EQ(rescheduledTimeSlot("09:00-11:30", QTime(14, 0), 1.0), "14:00-16:30");
    EXPECT_EQ(rescheduledTimeSlot("22:00-25:00", QTime(8, 0), 1.0), "08:00-11:00");
    EXPECT_EQ(rescheduledTimeSlot("mornings", QTime(8, 0), 2.5), "08:00-10:30"); // unreadable: the hours
    EXPECT_EQ(rescheduledTimeSlot("11:00-09:00", QTime(8, 0), 2.0), "08:00-10:00");
    EXPECT_EQ(timeSlotStart("09:00-11:00"), QTime(9, 0));
    EXPECT_EQ(timeSlotStart("9:30"), QTime(9, 30));
    EXPECT_FALSE(timeSlotStart("mornings").isValid());
    EXPECT_FALSE(timeSlotStart("25:00-26:00").isValid());

    Job job{.id = "j",
            .jobNumber = "JOB-1",
            .status = JobStatus::assigned,
            .scheduledDate = DateTime::fromLocal(2025, 1, 5),
            .scheduledTime = "09:00-11:30",
            .estimatedHours = 2.5,
            .assignedCleanerIds = {"c1"},
            .clientNotes = "Side door",
            .createdAt = DateTime::fromLocal(2024, 12, 1)};
    const DateTime now = DateTime::fromLocal(2025, 1, 3, 8);
    const Job moved = rescheduledJob(job, QDate(2025, 3, 9), QTime(2, 30), now);
    EXPECT_EQ(moved.scheduledDate, DateTime::fromLocal(2025, 3, 9, 2, 30)); // kept as wall-clock time, in the gap
    EXPECT_EQ(moved.scheduledTime, "02:30-05:00");
    EXPECT_EQ(moved.updatedAt, now);
    Job expected = moved;
    expected.scheduledDate = job.scheduledDate;
    expected.scheduledTime = job.scheduledTime;
    expected.updatedAt = job.updatedAt;
    EXPECT_EQ(expected, job); // nothing else moved
}

} // namespace
} // namespace brightwick
