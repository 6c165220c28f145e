/*
 * Converts a recurring series to and from its stored JSON map, and tells whether a day is skipped.
 * fromJson tidies what it reads: numbers out of range are clamped or reset, unknown weekday names
 * are dropped and the day lists are sorted, while an unreadable date throws. toJson writes only
 * the rule fields that belong to the repeat form in use, so the others do not survive a round
 * trip. isSkipped depends on the order that fromJson gives skippedDates.
 */
#include "models/recurring_series.h"

#include <algorithm>
#include <array>

namespace brightwick {

namespace {

constexpr std::array<const char*, 7> kWeekdayNames{"monday", "tuesday",  "wednesday", "thursday",
                                                   "friday", "saturday", "sunday"};

QDate readDay(const char* key, const QString& text)
{
    // QDate reports bad text as an invalid date, not as an error, so it is turned into an
    // exception here.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        throw RecordFormatError(std::string("recurring_jobs: \"") + key + "\" is not a day: " + text.toStdString());
    return day;
}

QString dayText(QDate day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

QString weekdayName(int weekday)
{
    // The range is checked before the array is indexed: 3 reads index 2, "wednesday", while 0 (no
    // weekday) gives an empty string, which weekdayFromName turns back into 0.
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(kWeekdayNames[static_cast<std::size_t>(weekday - 1)])
                                        : QString();
}

int weekdayFromName(const QString& name)
{
    // The match is exact and case-sensitive: "Monday" gives 0.
    for (std::size_t i = 0; i < kWeekdayNames.size(); ++i)
        if (name == QLatin1String(kWeekdayNames[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

RecurringSeries RecurringSeries::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "recurring_jobs");
    RecurringSeries s;
    s.id = r.text("id");
    s.clientId = r.text("clientId");
    s.propertyId = r.text("propertyId");
    s.serviceType = enumFromJson<ServiceType>(r.find("serviceType"));
    s.scheduledTime = r.text("scheduledTime");
    s.estimatedHours = r.realOr("estimatedHours", 2.0);
    s.assignedCleanerIds = r.textList("assignedCleanerIds");
    s.checklist = r.textList("checklist");
    s.clientNotes = r.optText("clientNotes");
    s.internalNotes = r.optText("internalNotes");
    // Any text other than "monthly" reads as weekly.
    s.rule.frequency =
        r.text("frequency") == QLatin1String("monthly") ? RepeatFrequency::monthly : RepeatFrequency::weekly;
    // A stored 0 becomes 1 and a stored 20 becomes 12.
    s.rule.interval = std::clamp(r.integerOr("interval", 1), 1, 12);
    for (const QString& name : r.textList("weekdays"))
        if (const int day = weekdayFromName(name); day != 0)
            s.rule.weekdays.push_back(day);
    std::sort(s.rule.weekdays.begin(), s.rule.weekdays.end());
    // std::unique drops only neighbouring duplicates, so the sort must come first: 5, 1, 5 becomes
    // 1, 5, 5 and then 1, 5.
    s.rule.weekdays.erase(std::unique(s.rule.weekdays.begin(), s.rule.weekdays.end()), s.rule.weekdays.end());
    s.rule.monthDay = std::clamp(r.integerOr("monthDay", 0), 0, 31);
    s.rule.monthWeek = r.integerOr("monthWeek", 0);
    // Reset rather than clamped, since a 7 clamped to 5 would pass for a real fifth week.
    if (s.rule.monthWeek < -1 || s.rule.monthWeek > 5)
        s.rule.monthWeek = 0;
    s.rule.monthWeekday = weekdayFromName(r.textOr("monthWeekday", QString()));
    s.startDate = readDay("startDate", r.text("startDate"));
    if (const auto end = r.optText("endDate"))
        s.endDate = readDay("endDate", *end);
    // A limit of zero or less is dropped, which leaves the series without a visit limit.
    if (const auto visits = r.optInteger("maxVisits"); visits && *visits > 0)
        s.maxVisits = visits;
    for (const QString& text : r.textList("skippedDates"))
        s.skippedDates.push_back(readDay("skippedDates", text));
    std::sort(s.skippedDates.begin(), s.skippedDates.end());
    s.createdAt = r.dateTime("createdAt");
    s.updatedAt = r.dateTime("updatedAt");
    return s;
}

RecordMap RecurringSeries::toJson() const
{
    QStringList weekdayNames;
    for (int day : rule.weekdays)
        weekdayNames << weekdayName(day);
    QStringList skipped;
    for (QDate day : skippedDates)
        skipped << dayText(day);
    json::Writer w(23);
    w.text("id", id)
        .text("clientId", clientId)
        .text("propertyId", propertyId)
        .add("serviceType", enumToJson(serviceType))
        .text("scheduledTime", scheduledTime)
        .real("estimatedHours", estimatedHours)
        .textList("assignedCleanerIds", assignedCleanerIds)
        .textList("checklist", checklist)
        .optText("clientNotes", clientNotes)
        .optText("internalNotes", internalNotes)
        .text("frequency",
              rule.frequency == RepeatFrequency::monthly ? QStringLiteral("monthly") : QStringLiteral("weekly"))
        .integer("interval", rule.interval);
    // For a monthly rule, a monthDay above 0 selects the day-of-month form; otherwise the week and
    // weekday are written.
    if (rule.frequency == RepeatFrequency::weekly) {
        w.textList("weekdays", weekdayNames);
    } else if (rule.monthDay > 0) {
        w.integer("monthDay", rule.monthDay);
    } else {
        w.integer("monthWeek", rule.monthWeek).text("monthWeekday", weekdayName(rule.monthWeekday));
    }
    w.text("startDate", dayText(startDate))
        .optText("endDate", endDate ? std::optional<QString>(dayText(*endDate)) : std::nullopt)
        .optInteger("maxVisits", maxVisits)
        .textList("skippedDates", skipped)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    return w.take();
}

bool RecurringSeries::isSkipped(QDate day) const
{
    // Binary search needs skippedDates in ascending order, so code that adds a day must keep the
    // list sorted.
    return std::binary_search(skippedDates.begin(), skippedDates.end(), day);
}

} // namespace brightwick
