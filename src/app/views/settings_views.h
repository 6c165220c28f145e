#pragma once
// What the settings screen, the manage devices page and the sync log show, worked out without widgets:
// relative times, the scale label, the messages after a sync and before data is removed, the members
// and requests of the manifest, and the lines of a change log entry.

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_time.h"
#include "models/color_role.h"

namespace brightwick {

struct ImportReport;

// ---- Settings screen

// "Just now" under a minute (and for a time ahead of now), "5m ago", "3h ago" under 24 whole hours, else
// the local "2025-01-05 09:07". A text that does not read as a date-time comes back unchanged.
QString formatSyncTime(const QString& stored, const DateTime& now);
// The "Last synced" subtitle: "Never" when nothing is stored.
QString lastSyncedText(const std::optional<QString>& stored, const DateTime& now);
// "100%": the scale times 100, rounded.
QString uiScaleLabel(double scale);
// The scale a slider position stands for (0.5 at 0, 0.05 a step) and back.
inline constexpr int kUiScaleSteps = 30;
double uiScaleAt(int step);
int uiScaleStep(double scale);

// "Synced — everything is up to date" or "Synced — 3 record(s) updated from other devices"; when
// versions dated too far ahead were passed over, a sentence saying how many follows.
QString syncResultMessage(int count, int futureRecords = 0);
QString syncResultMessage(int count, const ImportReport& report);
// "Sync Now" on a device that awaits an administrator's approval: it says that nothing of this device was
// shared, then what came in from the others.
QString syncAwaitingApprovalMessage(int count);
QString syncFailedMessage(const QString& reason);

// The kinds of record that clearing all data, loading demo data and importing a backup remove or bring,
// in the order the texts name them. `services` are the entries of the service catalog.
enum class RecordKind { clients, properties, jobs, invoices, cleaners, notes, services, series };
inline constexpr std::size_t kRecordKindCount = 8;

// How many records of each kind.
struct RecordCounts {
    std::array<int, kRecordKindCount> counts{};

    int& operator[](RecordKind kind) { return counts[static_cast<std::size_t>(kind)]; }
    int operator[](RecordKind kind) const { return counts[static_cast<std::size_t>(kind)]; }
    // No record of any kind.
    bool empty() const;
    bool operator==(const RecordCounts&) const = default;
};

// "3 clients, 1 property and 2 notes": the kinds that have records, in kind order, singular for one;
// "none" when there is no record at all.
QString recordCountsText(const RecordCounts& counts);

// What a backup document holds: the length of each record list it names, and the kinds whose stored
// records importing it replaces (the collections it names; the service catalog is never part of a backup).
struct BackupCounts {
    RecordCounts records;
    std::array<bool, kRecordKindCount> replaces{};

    // Of the records stored now, those that the import replaces.
    RecordCounts replacedOf(const RecordCounts& stored) const;
};
BackupCounts backupCounts(const RecordMap& document);

// The confirmations before data goes. When anything is stored, they say what will be removed and that a
// backup is written first; with nothing stored they say neither.
QString clearDataQuestion(const RecordCounts& removed);
QString demoDataQuestion(const RecordCounts& removed);
// What the import replaces and what the backup brings, and, when anything is replaced, the backup first.
QString importBackupQuestion(const RecordCounts& replaced, const RecordCounts& incoming);

// ---- Manage devices page

struct DeviceRow {
    QString key;
    QString name; // "Unknown" when the entry has none
    bool isSelf = false;
    bool isAdmin = false; // by membership of "adminDevices"
    QString subtitle;     // "Admin | Last seen: 5m ago"

    bool operator==(const DeviceRow&) const = default;
};
struct PendingRow {
    QString key;
    QString name;
    QString subtitle; // "Requested: " and the stored time as it is

    bool operator==(const PendingRow&) const = default;
};
std::vector<DeviceRow> deviceRows(const RecordMap& manifest, const QString& selfId, const DateTime& now);
std::vector<PendingRow> pendingRows(const RecordMap& manifest);
// "Just now", "59m ago", "1h ago" up to 23 whole hours, then "1/5/2025"; an unreadable text unchanged.
QString lastSeenText(const QString& stored, const DateTime& now);
// "Remove \"Kitchen Laptop\" from this sync group? They will need to be re-approved to rejoin."
QString removeDeviceQuestion(const QString& name);

// ---- Sync log page

struct LogEntryView {
    QString iconName;
    ColorRole iconRole = ColorRole::textMuted;
    QString title;                   // "UPDATE job"
    QString device;                  // "by Front desk"
    QString id;                      // "ID: 1234abcd..."
    QStringList changes;             // "status: scheduled -> completed", at most 3 and the remainder line
    std::vector<bool> changeIsArrow; // per line: a change "from -> to" (shown in italics)
    QString time;                    // "2025-01-05 09:07", or the stored text

    bool operator==(const LogEntryView&) const = default;
};
LogEntryView logEntryView(const RecordMap& entry);

} // namespace brightwick
