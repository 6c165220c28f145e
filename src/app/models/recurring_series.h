#pragma once
// A recurring series: work that repeats at one property on a rule (every N weeks on some weekdays, or
// monthly on a day of the month or on the nth or last weekday), from a start day to an end (never, a
// day, or a number of visits). Its visits are ordinary jobs, written ahead of time with
// "recurringJobId" set to the series' id (services/series_service.h).

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

enum class RepeatFrequency { weekly, monthly };

struct RecurrenceRule {
    RepeatFrequency frequency = RepeatFrequency::weekly;
    int interval = 1;          // weeks between visit weeks (1-4), or months between visit months
    std::vector<int> weekdays; // weekly: 1 (Monday) to 7 (Sunday), in order
    int monthDay = 0;          // monthly on a day of the month: 1-31; 0 when on a weekday
    int monthWeek = 0;         // monthly on a weekday: 1-5 (the fifth may not exist), or -1 for the last
    int monthWeekday = 0;      // monthly on a weekday: 1 (Monday) to 7 (Sunday)

    friend bool operator==(const RecurrenceRule&, const RecurrenceRule&) = default;
};

struct RecurringSeries {
    QString id{};
    QString clientId{};
    QString propertyId{};
    ServiceType serviceType = ServiceType::standardClean;
    QString scheduledTime{}; // the visits' time window, as on a job
    double estimatedHours = 2.0;
    QStringList assignedCleanerIds{};
    QStringList checklist{}; // the tasks each visit starts with
    std::optional<QString> clientNotes{};
    std::optional<QString> internalNotes{};
    RecurrenceRule rule{};
    QDate startDate{};
    std::optional<QDate> endDate{};  // the last day a visit may fall on
    std::optional<int> maxVisits{};  // the series ends after this many visits (skipped ones count)
    std::vector<QDate> skippedDates; // visits not to be written, in order
    DateTime createdAt{};
    DateTime updatedAt{};

    // Throws RecordFormatError.
    static RecurringSeries fromJson(const RecordMap& map);
    RecordMap toJson() const;

    bool isSkipped(QDate day) const;

    friend bool operator==(const RecurringSeries&, const RecurringSeries&) = default;
};

// "monday" ... "sunday" for 1 to 7; empty otherwise.
QString weekdayName(int weekday);
// 1 to 7 for "monday" ... "sunday"; 0 otherwise.
int weekdayFromName(const QString& name);

} // namespace brightwick
