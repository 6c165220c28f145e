#pragma once
// A cleaner (one member of the staff) and the weekly availability slots carried with it.

#include <QString>

#include <optional>
#include <vector>

#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "models/enums.h"

namespace brightwick {

// One weekly availability slot (day of week 1 = Monday to 7 = Sunday, times as "HH:mm"), made and
// changed in the cleaner's editing mode.
struct CleanerAvailability {
    QString id{};
    int dayOfWeek = 0;
    QString startTime{};
    QString endTime{};
    bool available = true;
    // The keys of the stored map that are not the five above, in their stored order (other builds'
    // keys survive an edit).
    RecordMap extra = RecordMap::object();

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
    // The keys of the stored map that are not the eleven above, in their stored order, written back
    // after them (other builds' keys survive an edit).
    RecordMap extra = RecordMap::object();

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
