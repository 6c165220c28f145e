// The calendar file as a calendar app reads it: an independent reader (Debian's python3-icalendar, through
// tests/e2e/read_ical.py) parses the file the writer keeps and reports its events, with each start and end
// turned into a UTC instant both by the library's zone database and by the file's own VTIMEZONE. The jobs
// sit on both sides of a daylight-saving change, and across one.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "providers/calendar_file_writer.h"
#include "providers/providers.h"
#include "support/manual_watch.h"
#include "support/scoped_time_zone.h"
#include "support/temp_store.h"

namespace brightwick {
namespace {

// What the reader made of the file.
struct Read {
    QStringList problems;
    QStringList zones;
    std::map<QString, QJsonObject> events; // by UID
};

Read readWithIcalendar(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral(BRIGHTWICK_PYTHON3), {QStringLiteral(BRIGHTWICK_ICAL_READER), path});
    EXPECT_TRUE(python.waitForFinished(60000)) << "python3 did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    Read read;
    for (const QJsonValue& problem : out["problems"].toArray())
        read.problems << problem.toString();
    for (const QJsonValue& zone : out["zones"].toArray())
        read.zones << zone.toString();
    for (const QJsonValue& event : out["events"].toArray())
        read.events[event["uid"].toString()] = event.toObject();
    return read;
}

struct Calendar {
    test::TempStore t;
    QTemporaryDir folder;
    ProviderContainer container{t.store()};
    test::ManualQuietTimer* timer = new test::ManualQuietTimer;
    CalendarFileWriter writer{t.store(),
                              {container.jobListProvider(), container.clientListProvider(),
                               container.propertyListProvider(), container.serviceCatalogProvider()},
                              std::unique_ptr<QuietTimer>(timer)};
    QString clientId;
    QString propertyId;

    explicit Calendar(const DateTime& now)
    {
        writer.setClock([now] { return now; });
        clientId = container.clientListProvider()
                       .add("Zoë", "O'Brien, Jr.", "zoe@example.com", "555-0100", ClientType::residential)
                       .id;
        propertyId = container.propertyListProvider()
                         .add(clientId, "Home", "12 Elm St; Apt 3", "Portland", "ME", "04101", PropertyType::house)
                         .id;
    }
    QString job(QDate day, const QString& time, JobStatus status = JobStatus::scheduled)
    {
        JobListNotifier& jobs = container.jobListProvider();
        const Job job = jobs.add(clientId, propertyId, DateTime::fromLocal(day.year(), day.month(), day.day()), time,
                                 ServiceType::deepClean, 2.0);
        if (status != JobStatus::scheduled)
            jobs.updateStatus(job.id, status);
        return job.id + "@brightwick";
    }
    void start()
    {
        writer.follow();
        writer.setFolder(folder.path());
        writer.setEnabled(true);
    }
};

// The start or end of an event, as both readings give it; they must agree.
QString instant(const QJsonObject& event, const char* which)
{
    const QJsonObject when = event[which].toObject();
    EXPECT_EQ(when["library"].toString(), when["vtimezone"].toString())
        << which << " of " << event["uid"].toString().toStdString();
    return when["vtimezone"].toString();
}

TEST(CalendarFileReader, NewYorkEventsOnBothSidesOfTheChangeAndCancellations)
{
    test::ScopedTimeZone zone("America/New_York");
    Calendar c(DateTime::fromLocal(2025, 3, 5, 12, 0));
    const QString before = c.job({2025, 3, 7}, "09:00-11:00");      // EST, UTC-5
    const QString after = c.job({2025, 3, 10}, "9:00 AM-11:00 AM"); // EDT, UTC-4
    const QString across = c.job({2025, 3, 9}, "01:00-04:00");      // 01:00 EST to 04:00 EDT: two hours
    const QString inGap = c.job({2025, 3, 9}, "02:30-05:00");       // 02:30 does not exist that night
    const QString cancelled = c.job({2025, 3, 8}, "10:00", JobStatus::cancelled);
    const QString allDay = c.job({2025, 3, 12}, "Morning");
    const QString outside = c.job({2025, 7, 1}, "09:00");
    c.start();

    Read read = readWithIcalendar(c.writer.filePath());
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    EXPECT_EQ(read.zones, QStringList{"America/New_York"});
    ASSERT_EQ(read.events.size(), 6u);
    EXPECT_FALSE(read.events.contains(outside));
    const struct {
        QString uid;
        const char* start;
        const char* end;
    } times[] = {
        {before, "2025-03-07T14:00:00Z", "2025-03-07T16:00:00Z"},
        {after, "2025-03-10T13:00:00Z", "2025-03-10T15:00:00Z"},
        {across, "2025-03-09T06:00:00Z", "2025-03-09T08:00:00Z"},
        // Read with the offset before the gap (RFC 5545), as the program reads such a record time.
        {inGap, "2025-03-09T07:30:00Z", "2025-03-09T09:00:00Z"},
        {cancelled, "2025-03-08T15:00:00Z", "2025-03-08T17:00:00Z"}, // "10:00" lasts the estimated 2 h
    };
    for (const auto& t : times) {
        ASSERT_TRUE(read.events.contains(t.uid));
        EXPECT_EQ(instant(read.events[t.uid], "start"), t.start) << t.uid.toStdString();
        EXPECT_EQ(instant(read.events[t.uid], "end"), t.end) << t.uid.toStdString();
    }
    EXPECT_EQ(read.events[allDay]["start"].toObject()["date"].toString(), "2025-03-12");
    const QJsonObject& one = read.events[before];
    EXPECT_EQ(one["summary"].toString(), QString::fromUtf8("Deep Clean · Zoë O'Brien, Jr."));
    EXPECT_EQ(one["location"].toString(), "12 Elm St; Apt 3, Portland, ME 04101");
    EXPECT_EQ(one["status"].toString(), "CONFIRMED");
    EXPECT_EQ(read.events[cancelled]["status"].toString(), "CANCELLED");

    // A job added and another cancelled through the list holder: the file follows after the quiet period.
    const QString added = c.job({2025, 3, 11}, "13:00-15:30");
    c.container.jobListProvider().updateStatus(after.section('@', 0, 0), JobStatus::cancelled);
    ASSERT_TRUE(c.timer->fire());
    read = readWithIcalendar(c.writer.filePath());
    ASSERT_TRUE(read.events.contains(added));
    EXPECT_EQ(instant(read.events[added], "start"), "2025-03-11T17:00:00Z");
    EXPECT_EQ(instant(read.events[added], "end"), "2025-03-11T19:30:00Z");
    EXPECT_EQ(read.events[after]["status"].toString(), "CANCELLED");
    EXPECT_EQ(read.events.size(), 7u);
}

TEST(CalendarFileReader, BerlinInTheSystemZoneAcrossItsSpringChange)
{
    // No zone given to the writer: it takes the process's, as the program does.
    test::ScopedTimeZone zone("Europe/Berlin");
    Calendar c(DateTime::fromLocal(2025, 3, 20, 8, 0));
    const QString before = c.job({2025, 3, 28}, "09:00-10:30"); // CET, UTC+1
    const QString after = c.job({2025, 3, 31}, "09:00-10:30");  // CEST, UTC+2
    c.start();
    const Read read = readWithIcalendar(c.writer.filePath());
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    EXPECT_EQ(read.zones, QStringList{"Europe/Berlin"});
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(instant(read.events.at(before), "start"), "2025-03-28T08:00:00Z");
    EXPECT_EQ(instant(read.events.at(after), "start"), "2025-03-31T07:00:00Z");
    EXPECT_EQ(instant(read.events.at(after), "end"), "2025-03-31T08:30:00Z");
}

TEST(CalendarFileReader, AutumnChangeAndAWindowIntoTheNextYear)
{
    // Late October: the window runs into January, so the zone must cover both years.
    test::ScopedTimeZone zone("America/New_York");
    Calendar c(DateTime::fromLocal(2025, 10, 25, 9, 0));
    const QString before = c.job({2025, 11, 1}, "09:00-10:00");  // EDT, UTC-4
    const QString after = c.job({2025, 11, 3}, "09:00-10:00");   // EST, UTC-5
    const QString january = c.job({2026, 1, 20}, "16:00-17:00"); // EST of the next year
    c.start();
    const Read read = readWithIcalendar(c.writer.filePath());
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    ASSERT_EQ(read.events.size(), 3u);
    EXPECT_EQ(instant(read.events.at(before), "start"), "2025-11-01T13:00:00Z");
    EXPECT_EQ(instant(read.events.at(after), "start"), "2025-11-03T14:00:00Z");
    EXPECT_EQ(instant(read.events.at(january), "end"), "2026-01-20T22:00:00Z");
}

} // namespace
} // namespace brightwick
