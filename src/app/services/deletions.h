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

// Deletes the stored ones of the records and records their deletion at `now`. Ids not stored change
// nothing and are not recorded.
void deleteRecords(StorageService& store, const QString& collection, const std::vector<QString>& ids,
                   const DateTime& now);

// The oldest deletion time that is still kept at `now`.
DateTime oldestKept(const DateTime& now);

// Forgets the deletions recorded before oldestKept(now), and those whose time does not read.
void dropExpired(StorageService& store, const DateTime& now);

} // namespace brightwick::deletions
