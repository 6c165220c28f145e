/*
 * Turns the stored jobs into the text of one iCalendar document, without touching files.
 * calendarFileText drives the rest: it keeps the jobs whose day lies in the window, sorts them,
 * writes the calendar header and time zone, then has writeEvent add one event per job.
 * jobEventTime settles day, start and end before anything is written, so filtering, sorting and
 * output all use the same reading of a job. Times stay as minutes from the day's midnight until
 * wallClock turns them into dates and times. No state is kept between calls.
 */
#include "views/calendar_file_views.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

#include "core/ical/ical_writer.h"
#include "views/calendar_views.h"
#include "views/invoice_views.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01

// The end of a window ("10:00-12:00" gives 720), read as its start is; an hour past 23 ("22:00-25:00")
// counts on from the same midnight. -1 when there is no end or it does not read.
int windowEndMinutes(const QString& window)
{
    const qsizetype dash = window.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return -1;
    // The text after the dash is put into a scratch Job so that windowStartMinutes parses it by
    // the same rules as a start.
    Job end;
    end.scheduledTime = window.mid(dash + 1);
    if (const int minutes = end.windowStartMinutes(); minutes >= 0)
        return minutes;
    // Reached only when the normal reading fails, as for "25:00", which gives 25 * 60 = 1500.
    static const QRegularExpression lateHour(QStringLiteral("^ *(\\d{1,3}):(\\d{2}) *$"));
    const QRegularExpressionMatch match = lateHour.match(end.scheduledTime);
    if (!match.hasMatch() || match.capturedView(2).toInt() > 59)
        return -1;
    return match.capturedView(1).toInt() * 60 + match.capturedView(2).toInt();
}

// The wall-clock time `minutes` after the day's midnight.
std::string wallClock(QDate day, int minutes)
{
    // Minutes past 1440 roll into later days: 1500 gives 01:00 on the next day. `minutes` must not
    // be negative, since division and remainder would then not yield a valid time.
    return ical::formatLocalDateTime(day.addDays(minutes / kMinutesPerDay),
                                     QTime(minutes % kMinutesPerDay / 60, minutes % 60));
}

// Indexes records by id; the first one wins when an id repeats. The pointers are borrowed, so the
// index must not outlive the records.
template <typename T> QHash<QString, const T*> byId(const std::vector<RecordPtr<T>>& records)
{
    QHash<QString, const T*> index;
    index.reserve(static_cast<qsizetype>(records.size()));
    for (const RecordPtr<T>& record : records)
        if (!index.contains(record->id))
            index.insert(record->id, record.get());
    return index;
}

QDateTime instantOf(const DateTime& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toMSecsSinceEpoch(), QTimeZone::utc());
}

void writeEvent(ical::Writer& out, const Job& job, const JobEventTime& time, const CalendarFileInput& input,
                const Client* client, const Property* property, const std::string& tzid)
{
    out.line("BEGIN", "VEVENT");
    out.text("UID", jobEventUid(job));
    out.line("DTSTAMP", ical::formatUtc(input.stamp));
    if (time.allDay) {
        out.line("DTSTART;VALUE=DATE", ical::formatDate(time.day));
        // DTEND is exclusive in iCalendar, so a one-day event ends on the following date.
        out.line("DTEND;VALUE=DATE", ical::formatDate(time.day.addDays(1)));
    } else {
        out.line("DTSTART;TZID=" + tzid, wallClock(time.day, time.startMinutes));
        // An end equal to the start means no known end, and DTEND is left out.
        if (time.endMinutes > time.startMinutes)
            out.line("DTEND;TZID=" + tzid, wallClock(time.day, time.endMinutes));
    }
    out.text("SUMMARY", jobEventSummary(job, client, input.catalog));
    if (property)
        out.text("LOCATION", property->fullAddress());
    if (const QString notes = jobEventDescription(job); !notes.isEmpty())
        out.text("DESCRIPTION", notes);
    // Cancelled jobs are not filtered out anywhere here; they stay in the file with this status.
    out.line("STATUS", job.status == JobStatus::cancelled ? "CANCELLED" : "CONFIRMED");
    const QDateTime modified = instantOf(job.updatedAt);
    // iCalendar dates have four-digit years, so a time that is invalid or outside them gets no
    // LAST-MODIFIED line.
    if (modified.isValid() && modified.date().year() >= 1 && modified.date().year() <= 9999)
        out.line("LAST-MODIFIED", ical::formatUtc(modified));
    out.line("END", "VEVENT");
}

} // namespace

CalendarFileWindow calendarFileWindow(QDate today)
{
    return {today.addDays(-CalendarFileWindow::kDaysBack), today.addDays(CalendarFileWindow::kDaysAhead)};
}

JobEventTime jobEventTime(const Job& job)
{
    JobEventTime time;
    // The day the calendar screen puts the job on.
    time.day = QDate::fromJulianDay(dayNumberOf(job.scheduledDate) + kEpochJulianDay);
    const int start = job.windowStartMinutes();
    // `time` still has its default allDay here, so only the day is filled in.
    if (start < 0)
        return time;
    time.allDay = false;
    time.startMinutes = start;
    int end = windowEndMinutes(job.scheduledTime);
    // "22:00-01:00" reads as 1320 and 60; adding a day makes the end 1500.
    if (end >= 0 && end < start)
        end += kMinutesPerDay; // "10:00 PM-1:00 AM"
    // Covers a missing end (-1) and one equal to the start: "10:00" with 2.5 estimated hours ends
    // at 600 + 150 = 750. With zero hours the end stays equal to the start.
    if (end <= start)
        end = start + durationMinutes(job.estimatedHours);
    time.endMinutes = end;
    return time;
}

QString jobEventSummary(const Job& job, const Client* client, const std::vector<RecordPtr<CatalogService>>& catalog)
{
    const RecordPtr<CatalogService> entry = catalogEntryFor(job.serviceType, catalog);
    const QString service = entry && !entry->name.isEmpty() ? entry->name : enumLabel(job.serviceType);
    return service + QStringLiteral(" \u00B7 ") + clientNameOrUnknown(client);
}

QString jobEventDescription(const Job& job)
{
    QStringList parts;
    if (job.clientNotes && !job.clientNotes->isEmpty())
        parts << QStringLiteral("Client Notes:\n") + *job.clientNotes;
    if (job.internalNotes && !job.internalNotes->isEmpty())
        parts << QStringLiteral("Internal Notes:\n") + *job.internalNotes;
    return parts.join(QStringLiteral("\n\n"));
}

QString jobEventUid(const Job& job)
{
    return job.id + QStringLiteral("@brightwick");
}

std::string calendarFileText(const CalendarFileInput& input)
{
    const CalendarFileWindow window = calendarFileWindow(input.today);
    struct Event {
        const Job* job;
        JobEventTime time;
    };
    std::vector<Event> events;
    for (const RecordPtr<Job>& job : input.jobs) {
        const JobEventTime time = jobEventTime(*job);
        if (window.contains(time.day))
            events.push_back({job.get(), time});
    }
    const auto key = [](const Event& e) {
        // All-day events take -1 and so precede one starting at midnight (0). The id settles equal
        // job numbers, which matters because std::sort does not keep the order of equal elements.
        return std::tuple(e.time.day, e.time.allDay ? -1 : e.time.startMinutes, e.job->jobNumber, e.job->id);
    };
    std::sort(events.begin(), events.end(), [&](const Event& a, const Event& b) { return key(a) < key(b); });

    const auto clients = byId(input.clients);
    const auto properties = byId(input.properties);
    const std::string tzid = ical::paramValue(ical::zoneId(input.zone)).toStdString();

    ical::Writer out;
    out.line("BEGIN", "VCALENDAR");
    out.line("VERSION", "2.0");
    out.line("PRODID", "-//Brightwick//Brightwick " BRIGHTWICK_VERSION "//EN");
    out.line("CALSCALE", "GREGORIAN");
    out.line("METHOD", "PUBLISH");
    out.text("X-WR-CALNAME", QStringLiteral("Brightwick jobs"));
    out.text("X-WR-TIMEZONE", ical::zoneId(input.zone));
    // Every offset change of the window's years, and the offset in effect when they begin.
    const QDateTime from(QDate(window.first.year(), 1, 1), QTime(0, 0), input.zone);
    // The first day of the year after the window ends: for January 15, 2027 the window runs from
    // December 16, 2026 to April 15, 2027, and the zone data from the start of 2026 to the start
    // of 2028.
    const QDateTime to(QDate(window.last.year() + 1, 1, 1), QTime(0, 0), input.zone);
    ical::writeTimeZone(out, input.zone, from.toUTC(), to.toUTC());
    // value() gives a null pointer for an id that is not in the index, which writeEvent accepts
    // for both client and property.
    for (const Event& event : events)
        writeEvent(out, *event.job, event.time, input, clients.value(event.job->clientId),
                   properties.value(event.job->propertyId), tzid);
    out.line("END", "VCALENDAR");
    return out.take();
}

} // namespace brightwick
