#pragma once
// The calendar file that calendar apps subscribe to: the jobs from 30 days back to 90 days ahead as an
// iCalendar document (RFC 5545), one VEVENT per job, times in the local zone with its VTIMEZONE. The
// text is worked out here without widgets or files; providers/calendar_file_writer.h keeps the file.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <string>
#include <vector>

#include "models/models.h"
#include "services/record_cache.h"

namespace brightwick {

// The calendar days the file holds, both included: local days counted on the calendar, not in hours.
struct CalendarFileWindow {
    static constexpr int kDaysBack = 30;
    static constexpr int kDaysAhead = 90;
    QDate first;
    QDate last;
    bool contains(QDate day) const { return day >= first && day <= last; }
};
CalendarFileWindow calendarFileWindow(QDate today);

// When a job's event happens, read from its day and its time window as the job page shows them: the
// start as Job::windowStartMinutes reads it, the end after "-" read the same way ("25:00" and an end
// before the start run into the next day), else the start plus the estimated hours. A window whose start
// does not read makes an all-day event.
struct JobEventTime {
    QDate day;
    bool allDay = true;
    int startMinutes = 0; // from the day's midnight
    int endMinutes = 0;   // may pass 24:00; equal to the start: no end known
};
JobEventTime jobEventTime(const Job& job);

// "Deep Clean · Zoë Smith": the service (the catalog entry that stands for it, else its label) and the
// client ("Unknown" once the client is gone).
QString jobEventSummary(const Job& job, const Client* client, const std::vector<RecordPtr<CatalogService>>& catalog);
// The job's notes under the captions of the job page; empty when it has none.
QString jobEventDescription(const Job& job);
// "<job id>@brightwick": the same for a job in every file that holds it.
QString jobEventUid(const Job& job);

struct CalendarFileInput {
    const std::vector<RecordPtr<Job>>& jobs;
    const std::vector<RecordPtr<Client>>& clients;
    const std::vector<RecordPtr<Property>>& properties;
    const std::vector<RecordPtr<CatalogService>>& catalog;
    QDate today;     // the window is counted from it
    QDateTime stamp; // DTSTAMP of every event: when the file is written
    QTimeZone zone;  // the local zone the times are in
};

// The whole document, CRLF line ends, lines folded at 75 octets. Events come in the order of their day,
// start and job number, so that a file rewritten without a change to its jobs differs only in DTSTAMP.
std::string calendarFileText(const CalendarFileInput& input);

} // namespace brightwick
