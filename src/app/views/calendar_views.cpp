/*
 * Turns dates into day numbers counted from 1970-01-01 and time windows into minutes, so comparing
 * and shifting them is integer arithmetic. The linear pass and the index both decide a job's day
 * through dayNumberOf. Windows go from text to minutes through minutesOf and back through
 * windowText. JobDayIndex holds only a pointer, so its list must stay alive and sorted while it is
 * queried.
 */
#include "views/calendar_views.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brightwick {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01
constexpr int kMaxDurationMinutes = 10'000 * 60;

// Rounds down where C++ division rounds toward zero. One microsecond before the epoch divides to 0
// with a remainder and differing signs, so the result is -1, the day 1969-12-31; plain division
// would put it on 1970-01-01. `by` must not be zero.
std::int64_t floorDiv(std::int64_t value, std::int64_t by)
{
    const std::int64_t quotient = value / by;
    return (value % by != 0 && (value < 0) != (by < 0)) ? quotient - 1 : quotient;
}

// "HH:MM" with one or two hour digits and an hour that may pass 23; minutes in -1 when it does not read.
int minutesOf(QStringView text)
{
    // Up to three hour digits match, so "120:30" reads as 7230 minutes. The anchors reject
    // trailing text such as "9:00 AM".
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,3}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return -1;
    const int minute = match.capturedView(2).toInt();
    if (minute > 59)
        return -1;
    return match.capturedView(1).toInt() * 60 + minute;
}

QString twoDigits(int value)
{
    // The width is a minimum: 7 becomes "07", and 125 keeps its three digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString windowText(int startMinutes, int duration)
{
    const int end = startMinutes + duration;
    return twoDigits(startMinutes / 60) + QLatin1Char(':') + twoDigits(startMinutes % 60) + QLatin1Char('-') +
           twoDigits(end / 60) + QLatin1Char(':') + twoDigits(end % 60);
}

} // namespace

std::int64_t dayNumberOf(const DateTime& value)
{
    if (value.isUtc())
        return floorDiv(value.toMicrosecondsSinceEpoch(), kMicrosPerDay);
    return value.date().toJulianDay() - kEpochJulianDay; // one conversion of the wall-clock fields
}

std::int64_t dayNumberOf(QDate day)
{
    return day.toJulianDay() - kEpochJulianDay;
}

bool isOnDay(const Job& job, QDate day)
{
    // The validity test comes first, so no day number is worked out from an invalid date, which
    // matches no job.
    return day.isValid() && dayNumberOf(job.scheduledDate) == dayNumberOf(day);
}

std::vector<JobPtr> jobsForDay(const std::vector<JobPtr>& jobs, QDate day)
{
    std::vector<JobPtr> out;
    for (const JobPtr& job : jobs)
        if (isOnDay(*job, day))
            out.push_back(job);
    return out;
}

// Finds the first candidate by binary search, then walks forward until the time range ends or the
// limit is reached. An index without a list, an invalid day and a limit of 0 give no positions.
std::vector<int> JobDayIndex::positions(QDate day, int limit) const
{
    std::vector<int> out;
    if (!m_jobs || !day.isValid() || limit == 0)
        return out;
    const std::vector<JobPtr>& list = *m_jobs;
    const std::int64_t number = dayNumberOf(day);
    // A day either side holds every job whose day, read in its own zone, can be this one.
    const QDate before = day.addDays(-1);
    // The upper bound is exclusive: for the 10th the range runs from the 9th at 00:00 up to, but
    // not including, the 12th at 00:00.
    const QDate after = day.addDays(2);
    const DateTime from = DateTime::fromLocal(before.year(), before.month(), before.day());
    const DateTime to = DateTime::fromLocal(after.year(), after.month(), after.day());
    // partition_point relies on the list being sorted by scheduledDate; in an unsorted list it
    // could skip jobs of the day.
    auto it =
        std::partition_point(list.begin(), list.end(), [&](const JobPtr& job) { return job->scheduledDate < from; });
    for (; it != list.end() && (*it)->scheduledDate < to; ++it) {
        // The range also takes in jobs of neighbouring days, which are dropped here.
        if (dayNumberOf((*it)->scheduledDate) != number)
            continue;
        out.push_back(static_cast<int>(it - list.begin()));
        // A negative limit never stops the walk.
        if (limit > 0 && static_cast<int>(out.size()) >= limit)
            break;
    }
    return out;
}

int JobDayIndex::count(QDate day) const
{
    return static_cast<int>(positions(day).size());
}

std::vector<JobPtr> JobDayIndex::jobs(const std::vector<JobPtr>& list, QDate day) const
{
    std::vector<JobPtr> out;
    // The bounds check keeps a shorter list from being read past its end, but it does not detect a
    // different list, whose jobs would be returned for the wrong day.
    for (const int position : positions(day))
        if (position < static_cast<int>(list.size()))
            out.push_back(list[static_cast<std::size_t>(position)]);
    return out;
}

QDate calendarFirstDay(const DateTime& now)
{
    // A fixed span of 365 days is not always a calendar year: from 2025-01-10 it reaches back to
    // 2024-01-11, because 2024 had a leap day.
    return now.addSecs(-kCalendarRangeSeconds).date();
}

QDate calendarLastDay(const DateTime& now)
{
    return now.addSecs(kCalendarRangeSeconds).date();
}

QString dayJobCountText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" job") : QStringLiteral(" jobs"));
}

QString dayJobSubtitle(const Job& job)
{
    return enumLabel(job.serviceType) + QStringLiteral(" | ") + job.scheduledTime;
}

QString formatTimeOfDay(QTime time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

int durationMinutes(double hours)
{
    // Infinity also gives 0 here, not the upper limit.
    if (!std::isfinite(hours) || hours <= 0)
        return 0;
    const double minutes = std::trunc(hours * 60.0);
    // The limit is applied while the value is still a double, since casting one too large for an
    // int is undefined. 1.999 hours is 119.94 minutes and gives 119.
    return minutes >= kMaxDurationMinutes ? kMaxDurationMinutes : static_cast<int>(minutes);
}

QString bookingTimeSlot(QTime start, double hours)
{
    return windowText(start.hour() * 60 + start.minute(), durationMinutes(hours));
}

std::optional<QString> bookingRefusal(const Client* client, const DateTime& start, const DateTime& now)
{
    // The blocked client is reported first, even when the time has passed as well. With no client,
    // just the time is checked.
    if (client && client->status == ClientStatus::blocked)
        return client->fullName() + QStringLiteral(" is blocked: no new bookings");
    // A start equal to `now` counts as passed.
    if (start <= now)
        return QStringLiteral("That time has passed \u2014 choose a later date or time");
    return std::nullopt;
}

DateTime bookingInitialDate(const DateTime& now)
{
    // The same time of day on the next calendar day, whatever the length of today.
    return now.toLocal().addDays(1);
}

QTime timeSlotStart(const QString& window)
{
    const qsizetype dash = window.indexOf(QLatin1Char('-'));
    // Text without a dash is read whole, so a lone "09:00" still gives a start.
    const int start = minutesOf(dash < 0 ? QStringView(window) : QStringView(window).left(dash));
    // minutesOf accepts hours past 23, which a QTime cannot hold, so "24:00" gives an invalid
    // time.
    if (start < 0 || start >= 24 * 60)
        return {};
    return QTime(start / 60, start % 60);
}

QString rescheduledTimeSlot(const QString& currentWindow, QTime start, double hours)
{
    int duration = durationMinutes(hours);
    const qsizetype dash = currentWindow.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        const int from = minutesOf(QStringView(currentWindow).left(dash));
        const int to = minutesOf(QStringView(currentWindow).mid(dash + 1));
        // "22:00-25:00" is 1320 to 1500, a length of 180 minutes, so a move to 09:00 gives
        // "09:00-12:00". An end before its start, as in "22:00-01:00", keeps the length taken from
        // `hours`.
        if (from >= 0 && to >= from)
            duration = to - from;
    }
    return windowText(start.hour() * 60 + start.minute(), duration);
}

Job rescheduledJob(const Job& job, QDate day, QTime start, const DateTime& now)
{
    Job moved = job;
    moved.scheduledDate = DateTime::fromLocal(day.year(), day.month(), day.day(), start.hour(), start.minute());
    // The old window is read from the untouched original, since its length decides the new end.
    moved.scheduledTime = rescheduledTimeSlot(job.scheduledTime, start, job.estimatedHours);
    moved.updatedAt = now;
    return moved;
}

} // namespace brightwick
