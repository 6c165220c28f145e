// The calendar file's text: which jobs it holds, their times, and what each event says. Tests run in
// America/New_York; the file's zone is given, so the daylight-saving change of March 9, 2025 is real.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/calendar_file_views.h"

namespace brightwick {
namespace {

using JobList = std::vector<RecordPtr<Job>>;

// The date is local midnight of `day`, so the hour of the event can come from the `time` text
// alone. The client and property ids match those in `Records`; a test that wants a missing record
// must overwrite them.
RecordPtr<Job> job(const QString& id, QDate day, const QString& time, JobStatus status = JobStatus::scheduled)
{
    Job j;
    j.id = id;
    j.jobNumber = QStringLiteral("JOB-2025-") + id;
    j.clientId = QStringLiteral("c1");
    j.propertyId = QStringLiteral("p1");
    j.serviceType = ServiceType::deepClean;
    j.status = status;
    j.scheduledDate = DateTime::fromLocal(day.year(), day.month(), day.day());
    j.scheduledTime = time;
    // The fallback length: a window without a usable end runs 2.5 hours from its start, so "9:30"
    // ends at 12:00.
    j.estimatedHours = 2.5;
    j.updatedAt = DateTime::fromLocal(2025, 3, 1, 8, 0);
    return std::make_shared<const Job>(j);
}

// The lists that go with the jobs. The catalog starts empty, and a test adds to it when the
// service name matters.
struct Records {
    std::vector<RecordPtr<Client>> clients{std::make_shared<const Client>(
        Client{.id = QStringLiteral("c1"), .firstName = QStringLiteral("Zoë"), .lastName = QStringLiteral("Smith")})};
    std::vector<RecordPtr<Property>> properties{
        std::make_shared<const Property>(Property{.id = QStringLiteral("p1"),
                                                  .clientId = QStringLiteral("c1"),
                                                  .name = QStringLiteral("Home"),
                                                  .address = QStringLiteral("12 Elm St; Apt 3"),
                                                  .city = QStringLiteral("Portland"),
                                                  .zipCode = QStringLiteral("04101")})};
    std::vector<RecordPtr<CatalogService>> catalog;

    // The stamp is a fixed UTC moment, so the text does not depend on the clock and DTSTAMP can be
    // compared literally.
    std::string text(const JobList& jobs, QDate today, const char* zone = "America/New_York") const
    {
        return calendarFileText({.jobs = jobs,
                                 .clients = clients,
                                 .properties = properties,
                                 .catalog = catalog,
                                 .today = today,
                                 .stamp = QDateTime(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc()),
                                 .zone = QTimeZone(zone)});
    }
};

// The unfolded lines of each VEVENT, in file order.
std::vector<std::vector<std::string>> eventsOf(const std::string& text)
{
    // First undoes the folding, then groups the lines by event; a long value would otherwise be
    // compared in pieces. The text must end its lines in CRLF, the last one included, since the
    // scan steps over that pair.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        // A leading space marks a continuation. Just that one space is dropped, so "SUMMARY:De"
        // followed by "  ep" joins to "SUMMARY:De ep".
        if (!line.empty() && line[0] == ' ')
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
        at = end + 2;
    }
    std::vector<std::vector<std::string>> events;
    // Lines outside an event, such as the calendar's header and its VTIMEZONE block, are dropped,
    // and the BEGIN and END lines are not kept either.
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "BEGIN:VEVENT") {
            events.emplace_back();
            inside = true;
        } else if (line == "END:VEVENT") {
            inside = false;
        } else if (inside) {
            events.back().push_back(line);
        }
    }
    return events;
}

// Matches the name together with the ":" or ";" after it, so that a longer property name with the
// same beginning is not taken. Parameters are cut off:
// "DTSTART;TZID=America/New_York:20250310T100000" gives "20250310T100000". Escapes stay as written
// in the file.
std::string valueOf(const std::vector<std::string>& event, const std::string& name)
{
    for (const std::string& line : event)
        if (line.starts_with(name + ":") || line.starts_with(name + ";"))
            return line.substr(line.find(':') + 1);
    // Tells a missing line apart from one with an empty value.
    return "(none)";
}

TEST(CalendarFileViewsTest, HoldsTheDaysFromThirtyBackToNinetyAheadOnTheCalendar)
{
    // Today is the spring-forward day: days are counted on the calendar, not in hours.
    const QDate today(2025, 3, 9);
    const CalendarFileWindow window = calendarFileWindow(today);
    EXPECT_EQ(window.first, QDate(2025, 2, 7));
    EXPECT_EQ(window.last, QDate(2025, 6, 7));
    // Both ends of the window are included whatever the time of day. Ninety times 24 hours from
    // midnight on March 9 would reach 01:00 on June 7, because that day has 23 hours, so the job
    // at 00:00 on June 7 would catch a limit counted in hours.
    const JobList jobs{job("before", QDate(2025, 2, 6), "09:00"), job("first", QDate(2025, 2, 7), "23:30"),
                       job("last", QDate(2025, 6, 7), "00:00"), job("after", QDate(2025, 6, 8), "00:00")};
    std::vector<std::string> uids;
    for (const auto& event : eventsOf(Records().text(jobs, today)))
        uids.push_back(valueOf(event, "UID"));
    EXPECT_EQ(uids, (std::vector<std::string>{"first@brightwick", "last@brightwick"}));
}

TEST(CalendarFileViewsTest, ReadsTheTimeWindowAsTheJobPageShowsIt)
{
    // Hours above 24 carry into the next day (25:00 is 01:00 on the 11th), and so does an end that
    // reads earlier than its start. An end equal to the start, or one that does not read, gives
    // way to the 2.5 estimated hours: 10:00 becomes 12:30. An all-day event ends on the following
    // date because DTEND is exclusive.
    const struct {
        const char* window;
        const char* start;
        const char* end;
    } cases[] = {
        {"10:00-12:00", "TZID=America/New_York:20250310T100000", "TZID=America/New_York:20250310T120000"},
        {"9:30", "TZID=America/New_York:20250310T093000", "TZID=America/New_York:20250310T120000"}, // 2.5 h
        {"1:30 PM - 3:00 PM", "TZID=America/New_York:20250310T133000", "TZID=America/New_York:20250310T150000"},
        {"22:00-25:00", "TZID=America/New_York:20250310T220000", "TZID=America/New_York:20250311T010000"},
        {"10:00 PM-1:00 AM", "TZID=America/New_York:20250310T220000", "TZID=America/New_York:20250311T010000"},
        {"10:00-10:00", "TZID=America/New_York:20250310T100000", "TZID=America/New_York:20250310T123000"},
        {"10:00-later", "TZID=America/New_York:20250310T100000", "TZID=America/New_York:20250310T123000"},
        {"Morning", "VALUE=DATE:20250310", "VALUE=DATE:20250311"}, // no time: all day
    };
    for (const auto& c : cases) {
        const auto events =
            eventsOf(Records().text({job("j", QDate(2025, 3, 10), QString::fromUtf8(c.window))}, QDate(2025, 3, 2)));
        ASSERT_EQ(events.size(), 1u) << c.window;
        // Unlike `valueOf`, this keeps the parameter, so that a timed start (TZID) and an all-day
        // one (VALUE=DATE) are told apart. A line without a parameter gives "(none)" and fails the
        // comparison.
        const auto param = [&](const std::string& name) {
            for (const std::string& line : events[0])
                if (line.starts_with(name + ";"))
                    return line.substr(name.size() + 1);
            return std::string("(none)");
        };
        EXPECT_EQ(param("DTSTART"), c.start) << c.window;
        EXPECT_EQ(param("DTEND"), c.end) << c.window;
    }
}

TEST(CalendarFileViewsTest, EventSaysServiceClientAddressNotesAndStatusEscaped)
{
    Records records;
    records.catalog.push_back(std::make_shared<const CatalogService>(
        CatalogService{.id = QStringLiteral("s1"), .name = QStringLiteral("Deep Clean, Spring")}));
    // `job` hands out a shared const record, so the test changes a copy and wraps it again below.
    Job withNotes = *job("a", QDate(2025, 3, 3), "09:00", JobStatus::cancelled);
    withNotes.clientNotes = QStringLiteral("Key under mat\nDog: friendly");
    withNotes.internalNotes = QStringLiteral("Bill \\ later");
    // Neither id is in `Records`: the summary then says Unknown, and the LOCATION line is left out
    // instead of being written empty.
    Job orphan = *job("b", QDate(2025, 3, 4), "09:00");
    orphan.clientId = QStringLiteral("gone");
    orphan.propertyId = QStringLiteral("gone");
    orphan.serviceType = ServiceType::windowCleaning;
    // The job of March 4 is passed before that of March 3, so the order of the events shows that
    // they are sorted by day.
    const auto events = eventsOf(
        records.text({std::make_shared<const Job>(orphan), std::make_shared<const Job>(withNotes)}, QDate(2025, 3, 2)));
    ASSERT_EQ(events.size(), 2u);
    const auto& a = events[0]; // in the order of their days
    EXPECT_EQ(valueOf(a, "UID"), "a@brightwick");
    // The hex bytes are the UTF-8 forms of the middle dot and of ë. The doubled backslash is one
    // in the file, put before the comma of the catalog name.
    EXPECT_EQ(valueOf(a, "SUMMARY"), "Deep Clean\\, Spring \xC2\xB7 Zo\xC3\xAB Smith");
    EXPECT_EQ(valueOf(a, "LOCATION"), "12 Elm St\\; Apt 3\\, Portland\\, ME 04101");
    // A line break in the notes becomes a backslash and the letter n, and a backslash is doubled.
    // An empty line separates the two kinds of notes.
    EXPECT_EQ(valueOf(a, "DESCRIPTION"),
              "Client Notes:\\nKey under mat\\nDog: friendly\\n\\nInternal Notes:\\nBill \\\\ later");
    EXPECT_EQ(valueOf(a, "STATUS"), "CANCELLED");
    EXPECT_EQ(valueOf(a, "DTSTAMP"), "20250302T120000Z");
    // 08:00 in New York on March 1 is still standard time, five hours behind UTC, hence 13:00Z.
    EXPECT_EQ(valueOf(a, "LAST-MODIFIED"), "20250301T130000Z");
    const auto& b = events[1];
    EXPECT_EQ(valueOf(b, "SUMMARY"), "Window Cleaning \xC2\xB7 Unknown");
    EXPECT_EQ(valueOf(b, "LOCATION"), "(none)");
    EXPECT_EQ(valueOf(b, "DESCRIPTION"), "(none)");
    EXPECT_EQ(valueOf(b, "STATUS"), "CONFIRMED");
}

TEST(CalendarFileViewsTest, DocumentHasItsZoneOnceAndFoldedCrlfLines)
{
    Job wordy = *job("w", QDate(2025, 3, 20), "09:00");
    // These 400 octets need at least six lines. Folding after 75 characters instead of 75 octets
    // would give lines of up to 150 octets and fail the limit below.
    wordy.clientNotes = QString(200, QChar(0x00EB)); // two octets each
    const std::string text = Records().text({std::make_shared<const Job>(wordy)}, QDate(2025, 3, 2), "Europe/Berlin");
    EXPECT_TRUE(text.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
    EXPECT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
    std::size_t at = 0, longest = 0, zones = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        // The text is split at CRLF, so a line feed found inside a line is one written without its
        // carriage return.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        longest = std::max(longest, line.size());
        zones += line == "BEGIN:VTIMEZONE" ? 1 : 0;
        at = end + 2;
    }
    EXPECT_LE(longest, 75u);
    EXPECT_EQ(zones, 1u);
    EXPECT_NE(text.find("TZID:Europe/Berlin\r\n"), std::string::npos);
    // The job's 09:00 is kept as wall-clock time in the given zone. Converted from New York it
    // would read 14:00, as the two are five hours apart on that date.
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20250320T090000\r\n"), std::string::npos);
    EXPECT_EQ(eventsOf(Records().text({}, QDate(2025, 3, 2))).size(), 0u); // no jobs: a calendar without events
}

} // namespace
} // namespace brightwick
