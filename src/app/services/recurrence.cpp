/*
 * Works out the visit days of a recurring series by stepping through its weeks or months, and
 * words its rule and end for display. Listing and counting share one walker, which hands each day
 * to a callback in order and stops at the end date or the visit limit. Skipped days are left to
 * the callback: listing drops them, counting keeps them.
 */
#include "services/recurrence.h"

#include <QStringList>

#include <algorithm>
#include <limits>

#include "core/time/date_format.h"

namespace brightwick {

namespace {

constexpr const char* kWeekdayLabels[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Weekdays run from 1 for Monday to 7 for Sunday, as in QDate.
QString weekdayLabel(int weekday)
{
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(kWeekdayLabels[weekday - 1]) : QStringLiteral("?");
}

QString ordinal(int n)
{
    const int lastTwo = n % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" whatever their last digit, so 12 gives "12th" but 22 gives "22nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return QString::number(n) + QLatin1String(suffix);
}

QString weekOrdinal(int week)
{
    static const char* names[] = {"first", "second", "third", "fourth", "fifth"};
    return week == -1               ? QStringLiteral("last")
           : week >= 1 && week <= 5 ? QString::fromLatin1(names[week - 1])
                                    : QString();
}

QString joinAnd(const QStringList& parts)
{
    // Also keeps last() from being called on an empty list. Three parts give "A, B and C".
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// Walks the visit days from the start in order, calling `visit(day)` until it returns false or the
// series ends. `from` lets a rule without a number of visits start near the days wanted.
template <typename Visit> void walkVisits(const RecurringSeries& s, QDate from, QDate until, Visit&& visit)
{
    if (!s.startDate.isValid() || !until.isValid())
        return;
    // The earlier of the two ends, itself still a possible visit day.
    QDate last = until;
    if (s.endDate && *s.endDate < last)
        last = *s.endDate;
    if (last < s.startDate)
        return;
    int count = 0;
    const int maxVisits = s.maxVisits.value_or(std::numeric_limits<int>::max());
    // A visit limit counts from the first visit, so jumping ahead would leave earlier visits
    // uncounted. An invalid `from` also means walking from the start.
    const bool canJump = !s.maxVisits && from.isValid() && from > s.startDate;
    // A step of zero would keep the loops below on the same week or month for ever.
    const int interval = std::max(1, s.rule.interval);
    // A visit day in order: false once the walk is over (past the end, the number reached, or told to stop).
    const auto offer = [&](QDate day) {
        if (day > last || count >= maxVisits)
            return false;
        ++count;
        return visit(day);
    };
    if (s.rule.frequency == RepeatFrequency::weekly) {
        if (s.rule.weekdays.empty())
            return;
        // A start on Wednesday (3) goes back two days to Monday. Days of that week before the
        // start are dropped in the loop.
        const QDate firstMonday = s.startDate.addDays(1 - s.startDate.dayOfWeek());
        qint64 week = 0;
        if (canJump)
            week = (firstMonday.daysTo(from) / 7) / interval * interval;
        for (;; week += interval) {
            const QDate monday = firstMonday.addDays(week * 7);
            if (monday > last)
                return;
            // Relies on the weekdays being in ascending order, since the first day past the end
            // stops the whole walk.
            for (int weekday : s.rule.weekdays) {
                const QDate day = monday.addDays(weekday - 1);
                if (day >= s.startDate && !offer(day))
                    return;
            }
        }
    }
    int months = 0;
    // The same rounding in months: from January to June with an interval of 3, 5 / 3 * 3 gives 3,
    // which is April.
    if (canJump)
        months = ((from.year() - s.startDate.year()) * 12 + from.month() - s.startDate.month()) / interval * interval;
    for (;; months += interval) {
        // Steps from the first of the month, because adding months to a 31st would be cut to the
        // length of shorter months.
        const QDate first = QDate(s.startDate.year(), s.startDate.month(), 1).addMonths(months);
        if (first > last)
            return;
        const QDate day = monthlyVisitDay(s.rule, first.year(), first.month());
        // A month without the day is passed over without using up a visit.
        if (day.isValid() && day >= s.startDate && !offer(day))
            return;
    }
}

} // namespace

QDate monthlyVisitDay(const RecurrenceRule& rule, int year, int month)
{
    const QDate first(year, month, 1);
    // A positive day of the month takes precedence over the weekday fields.
    if (rule.monthDay > 0)
        return rule.monthDay <= first.daysInMonth() ? QDate(year, month, rule.monthDay) : QDate();
    if (rule.monthWeekday < 1 || rule.monthWeekday > 7 || rule.monthWeek == 0)
        return {};
    if (rule.monthWeek == -1) {
        const QDate lastDay(year, month, first.daysInMonth());
        // If the month ends on a Wednesday (3) and the rule wants Friday (5), (3 - 5 + 7) % 7 goes
        // back 5 days.
        return lastDay.addDays(-((lastDay.dayOfWeek() - rule.monthWeekday + 7) % 7));
    }
    // If the 1st is a Thursday (4) and the rule wants Tuesday (2), (2 - 4 + 7) % 7 gives the 6th.
    // A fifth Tuesday would be 28 days later, in the next month, so there is none.
    const QDate firstOfWeekday = first.addDays((rule.monthWeekday - first.dayOfWeek() + 7) % 7);
    const QDate day = firstOfWeekday.addDays(7 * (rule.monthWeek - 1));
    return day.month() == month ? day : QDate();
}

std::vector<QDate> visitDaysBetween(const RecurringSeries& series, QDate from, QDate until)
{
    std::vector<QDate> out;
    walkVisits(series, from, until, [&](QDate day) {
        if (day >= from && !series.isSkipped(day))
            out.push_back(day);
        return true;
    });
    return out;
}

int visitsBefore(const RecurringSeries& series, QDate day)
{
    int count = 0;
    // Ends the day before, as `until` is included, and passes no `from` so that nothing is jumped
    // over.
    walkVisits(series, {}, day.addDays(-1), [&](QDate) {
        ++count;
        return true;
    });
    return count;
}

QString ruleText(const RecurrenceRule& rule)
{
    if (rule.frequency == RepeatFrequency::weekly) {
        QStringList days;
        for (int day : rule.weekdays)
            days << weekdayLabel(day);
        const QString every =
            rule.interval <= 1 ? QStringLiteral("Every week") : QStringLiteral("Every %1 weeks").arg(rule.interval);
        return days.isEmpty() ? every : every + QStringLiteral(" on ") + joinAnd(days);
    }
    const QString every =
        rule.interval <= 1 ? QStringLiteral("Monthly") : QStringLiteral("Every %1 months").arg(rule.interval);
    if (rule.monthDay > 0)
        return every + QStringLiteral(" on the ") + ordinal(rule.monthDay);
    return every + QStringLiteral(" on the ") + weekOrdinal(rule.monthWeek) + QLatin1Char(' ') +
           weekdayLabel(rule.monthWeekday);
}

QString skippedMonthsNote(const RecurrenceRule& rule)
{
    if (rule.frequency != RepeatFrequency::monthly)
        return {};
    // Every month has at least 28 days, so only later days can be missing.
    if (rule.monthDay > 28)
        return QStringLiteral("Months without a %1 are skipped, not moved.").arg(ordinal(rule.monthDay));
    if (rule.monthWeek == 5)
        return QStringLiteral("Months without a fifth %1 are skipped, not moved.").arg(weekdayLabel(rule.monthWeekday));
    return {};
}

QString seriesEndText(const RecurringSeries& series)
{
    // With both an end date and a visit limit only the date is shown, though the walk obeys both.
    if (series.endDate)
        return QStringLiteral("Until ") +
               DateFormat::format(skeleton::yMMMd, DateTime::fromLocal(series.endDate->year(), series.endDate->month(),
                                                                       series.endDate->day()));
    if (series.maxVisits)
        return *series.maxVisits == 1 ? QStringLiteral("1 visit") : QStringLiteral("%1 visits").arg(*series.maxVisits);
    return QStringLiteral("Never ends");
}

} // namespace brightwick
