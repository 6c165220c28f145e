#pragma once
// A job: one scheduled cleaning of one property for one client, with its assigned cleaners and an
// optional checklist.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

// One task of a job's checklist.
struct ChecklistItem {
    QString id{};
    QString task{};
    bool completed = false;
    int order = 0; // position in the checklist
    std::optional<QString> notes{};

    // Throws RecordFormatError.
    static ChecklistItem fromJson(const RecordMap& map);
    static ChecklistItem read(const json::Reader& reader);
    RecordMap toJson() const;

    friend bool operator==(const ChecklistItem&, const ChecklistItem&) = default;
};

// Changes for Job::copyWith: a value not given keeps the current one (so a copy cannot clear
// "completedAt").
struct JobChanges {
    std::optional<JobStatus> status{};
    std::optional<DateTime> completedAt{};
    std::optional<QStringList> assignedCleanerIds{};
};

struct Job {
    QString id{};
    QString jobNumber{};
    QString clientId{};
    QString propertyId{};
    ServiceType serviceType = ServiceType::standardClean;
    JobStatus status = JobStatus::scheduled;
    DateTime scheduledDate{}; // the day of the job
    QString scheduledTime{};  // time of day, as the scheduling screen wrote it
    double estimatedHours = 2.0;
    std::optional<DateTime> actualStartTime{};
    std::optional<DateTime> actualEndTime{};
    QStringList assignedCleanerIds{};
    std::vector<ChecklistItem> checklist{};
    std::optional<QString> clientNotes{};
    std::optional<QString> internalNotes{};
    std::optional<QString> recurringJobId{};
    std::optional<DateTime> completedAt{};
    DateTime createdAt{};
    DateTime updatedAt{};

    // Throws RecordFormatError.
    static Job fromJson(const RecordMap& map);
    RecordMap toJson() const;

    // A copy with the changes applied and "updatedAt" set to now.
    Job copyWith(const JobChanges& changes) const;

    // Minutes after midnight at which the time window starts ("10:00-12:00" gives 600, "9:30" 570,
    // "1:30 PM" 810), or -1 when "scheduledTime" does not begin with a time of day.
    int windowStartMinutes() const;

    friend bool operator==(const Job&, const Job&) = default;
};

} // namespace brightwick
