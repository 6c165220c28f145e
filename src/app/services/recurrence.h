#pragma once
// The days a recurring series visits. Weeks start on Monday and are counted from the week of the start
// day; months from the month of the start day. A month without the day (the 31st, a fifth Tuesday) has
// no visit: it is skipped, not moved. Days are the business's local calendar days, so a visit keeps its
// local time across daylight-saving changes.

#include <QDate>
#include <QString>

#include <vector>

#include "models/recurring_series.h"

namespace brightwick {

// The visit days from `from` through `until` (both included) in order, leaving out skipped days and
// ending as the series ends (a skipped day counts toward a number of visits).
std::vector<QDate> visitDaysBetween(const RecurringSeries& series, QDate from, QDate until);

// The day of the rule's month visit in that month, or an invalid day when the month has none.
QDate monthlyVisitDay(const RecurrenceRule& rule, int year, int month);

// How many visit days (skipped ones included) fall before `day`.
int visitsBefore(const RecurringSeries& series, QDate day);

// "Every week on Monday and Thursday", "Every 2 weeks on Tuesday", "Monthly on the 31st",
// "Monthly on the last Friday".
QString ruleText(const RecurrenceRule& rule);
// What the form says of months the rule leaves out ("Months without a 31st are skipped."), or empty.
QString skippedMonthsNote(const RecurrenceRule& rule);
// "Never ends", "Until Mar 5, 2027", "10 visits".
QString seriesEndText(const RecurringSeries& series);

} // namespace brightwick
