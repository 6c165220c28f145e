#pragma once
// Deletions that stay deleted across devices. Deleting a record through a collection service records
// (collection, id, time) in the store's deletions box; a device's snapshot carries its deletions under
// "deletions" after the collections, and a merge deletes a record whose stored version is not newer
// than the deletion, keeps the deletion, and never takes in an older version of a deleted record again.
// An edit made after the deletion wins over it. Deletions older than kKeepDays are dropped: by then every
// device that syncs at all has seen them. Clearing all data and restoring a backup are local and record
// none.
//
//   deletions::deleteRecords(store, "clients", {id}, DateTime::now());

#include <QString>

#include <optional>
#include <vector>

#include "core/storage/storage_service.h"
#include "core/time/date_time.h"

namespace brightwick::deletions {

inline constexpr int kKeepDays = 90;
// The snapshot key that carries the deletions; peers that do not know it pass it over.
inline constexpr char kSnapshotKey[] = "deletions";

// A record as it was stored when it was deleted, and the time its deletion was recorded with: what
// restoreRecords needs to put it back.
struct RemovedRecord {
    QString collection;
    QString id;
    std::string text;      // the stored JSON text
    std::string deletedAt; // the deletion marker's time as ISO 8601 text
    // Not deleted but changed by the deletion (a series ended with its visits): put back over what is
    // stored now, rather than only when nothing is stored.
    bool replaced = false;
};

// Deletes the stored ones of the records and records their deletion at `now`; answers what it removed.
// Ids not stored change nothing and are not recorded.
std::vector<RemovedRecord> deleteRecords(StorageService& store, const QString& collection,
                                         const std::vector<QString>& ids, const DateTime& now);

// Puts deleted records back as one change: each record as it was, its "updatedAt" moved to now (and always
// after its deletion, so that a device holding the deletion takes the record back), and its deletion
// marker withdrawn. A record stored again meanwhile (sync brought it back) is left as it is, unless it
// is one the deletion changed (`replaced`). Everything
// that can be refused is checked before the first write; a write failing part way is undone, so either
// all records are back and their markers gone, or nothing changed. Answers how many records came back.
int restoreRecords(StorageService& store, const std::vector<RemovedRecord>& removed, const DateTime& now);

// The time a restored record is stamped with: `now`, or a millisecond after the deletion when the clock
// has not moved past it.
DateTime restoredStamp(const DateTime& now, const std::string& deletedAt);

// The oldest deletion time that is still kept at `now`.
DateTime oldestKept(const DateTime& now);

// Forgets the deletions recorded before oldestKept(now), and those whose time does not read.
void dropExpired(StorageService& store, const DateTime& now);

} // namespace brightwick::deletions
