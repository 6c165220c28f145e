#pragma once
// A cleaner (one member of the staff) and the weekly availability slots carried with it.

#include <QString>

#include <optional>
#include <vector>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

// One weekly availability slot. Stored and carried; no screen makes or edits one.
struct CleanerAvailability {
    QString id{};
    int dayOfWeek = 0;
    QString startTime{};
    QString endTime{};
    bool available = true;

    // Throws RecordFormatError.
    static CleanerAvailability fromJson(const RecordMap& map);
    static CleanerAvailability read(const json::Reader& reader);
    RecordMap toJson() const;

    friend bool operator==(const CleanerAvailability&, const CleanerAvailability&) = default;
};

// Changes for Cleaner::copyWith: a value not given keeps the current one; the clear flags make the
// e-mail, phone or hourly rate absent (a given value wins over its clear flag).
struct CleanerChanges {
    std::optional<QString> firstName{};
    std::optional<QString> lastName{};
    std::optional<QString> email{};
    bool clearEmail = false;
    std::optional<QString> phone{};
    bool clearPhone = false;
    std::optional<double> hourlyRate{};
    bool clearHourlyRate = false;
    std::optional<CleanerStatus> status{};
};

struct Cleaner {
    QString id{};
    QString userId{};
    QString firstName{};
    QString lastName{};
    std::optional<QString> email{};
    std::optional<QString> phone{};
    std::optional<double> hourlyRate{};
    CleanerStatus status = CleanerStatus::active;
    std::vector<CleanerAvailability> availability{};
    DateTime createdAt{};
    DateTime updatedAt{};

    // Throws RecordFormatError.
    static Cleaner fromJson(const RecordMap& map);
    RecordMap toJson() const;

    // A copy with the changes applied and "updatedAt" set to now (also when nothing changes).
    Cleaner copyWith(const CleanerChanges& changes) const;
    Cleaner copyWith() const { return copyWith(CleanerChanges{}); }

    // First name, one space, last name, trimmed.
    QString fullName() const;

    friend bool operator==(const Cleaner&, const Cleaner&) = default;
};

} // namespace brightwick
