#pragma once
// What the calendar and the booking form show, worked out without widgets: which jobs fall on a day, the
// reachable range of days, the day header's count, and the booking's time window, service type and
// starting date.
//
// Days compare by their year, month and day numbers, each read in the zone the value carries: a record
// time without a zone (a local wall-clock time) by its own fields, an instant by its UTC fields. A day
// is never worked out by adding 24 hours, so daylight-saving changes move no job to another day.

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <vector>

#include "views/job_views.h"

namespace brightwick {

// Days since 1970-01-01 of the value's date fields, read in the zone the value carries.
std::int64_t dayNumberOf(const DateTime& value);
std::int64_t dayNumberOf(QDate day);
// Whether the job's scheduled date has the day's year, month and day.
bool isOnDay(const Job& job, QDate day);
// The jobs of one day, in list order (a linear pass; JobDayIndex answers the same from an index).
std::vector<JobPtr> jobsForDay(const std::vector<JobPtr>& jobs, QDate day);

// The jobs of a list by day, looked up in the list itself: the job list is sorted by "scheduledDate", so
// a day's jobs lie between the jobs of the day before and those of the day after (an instant's UTC day
// differs from its local day by less than one), found by binary search and checked by their date fields.
// Building the index touches no job, so a screen over 50,000 jobs reads only the days it shows. The list
// is kept by reference: build a new index whenever the list changes. Answers are positions in the list,
// in list order.
class JobDayIndex final {
public:
    JobDayIndex() = default;
    // `jobs` sorted by "scheduledDate", earliest first (the job list's order).
    explicit JobDayIndex(const std::vector<JobPtr>& jobs) : m_jobs(&jobs) {}

    // How many jobs fall on the day.
    int count(QDate day) const;
    // The list positions of the day's jobs, at most `limit` of them (-1: all).
    std::vector<int> positions(QDate day, int limit = -1) const;
    // The day's jobs from the list the index was built over (`list` must be that list).
    std::vector<JobPtr> jobs(const std::vector<JobPtr>& list, QDate day) const;

private:
    const std::vector<JobPtr>* m_jobs = nullptr;
};

// The reachable days: from the day 365 days (31,536,000 seconds) before `now` to the day as far after.
inline constexpr std::int64_t kCalendarRangeSeconds = 31'536'000;
QDate calendarFirstDay(const DateTime& now);
QDate calendarLastDay(const DateTime& now);

// The day list's header count: "0 jobs", "1 job", "2 jobs".
QString dayJobCountText(int count);
// A listed job's second line: "Deep Clean | 09:00-11:00".
QString dayJobSubtitle(const Job& job);

// ---- booking

// "09:00": two-digit hour and minute.
QString formatTimeOfDay(QTime time);
// The whole minutes of a duration in hours, fraction cut off; a duration that is negative or not a
// number counts as 0, and one beyond 10,000 hours as 10,000 hours.
int durationMinutes(double hours);
// The time window of a job starting at `start` and lasting `hours`: "09:00-12:30". An end past midnight
// keeps counting hours ("22:00-25:00"), so the window always reads as start, then its own end.
QString bookingTimeSlot(QTime start, double hours);
// Why a booking may not be made, or nothing: a client whose status blocks new work ("Ada King is blocked:
// no new bookings"), or a start that has passed ("That time has passed — choose a later date or time").
std::optional<QString> bookingRefusal(const Client* client, const DateTime& start, const DateTime& now);
// The booking form's (and the scheduling dialog's) first date: the next calendar day at now's time of day
// (not 24 hours later, which on the evening before the clocks spring forward is two days ahead).
DateTime bookingInitialDate(const DateTime& now);

// A new window for a job moved to start at `start`: as long as its current window ("HH:MM-HH:MM") when
// that reads, otherwise `hours` long.
QString rescheduledTimeSlot(const QString& currentWindow, QTime start, double hours);
// The job moved to `day` at `start`: "scheduledDate" is that local time, the window starts at `start`
// and keeps its length (rescheduledTimeSlot), "updatedAt" is `now`; everything else stays.
Job rescheduledJob(const Job& job, QDate day, QTime start, const DateTime& now);
// The start of a stored window ("09:00-11:00" gives 09:00), or an invalid time when it does not read.
QTime timeSlotStart(const QString& window);

} // namespace brightwick
