/*
 * Deletes stored records while leaving a dated trace of each, and later clears traces that have
 * aged out. oldestKept supplies the cutoff dropExpired compares with.
 */
#include "services/deletions.h"

namespace brightwick::deletions {

void deleteRecords(StorageService& store, const QString& collection, const std::vector<QString>& ids,
                   const DateTime& now)
{
    std::vector<QString> stored;
    // Stored ids must be picked out before the removal; afterwards none would be found and no
    // deletion recorded.
    for (const QString& id : ids)
        if (store.getText(collection, id))
            stored.push_back(id);
    if (stored.empty())
        return;
    store.removeMany(collection, stored);
    std::vector<DeletionRecord> records;
    records.reserve(stored.size());
    const std::string time = now.toIsoString();
    for (const QString& id : stored)
        records.push_back({collection, id, time});
    store.recordDeletions(records);
}

DateTime oldestKept(const DateTime& now)
{
    return now.addDays(-kKeepDays);
}

void dropExpired(StorageService& store, const DateTime& now)
{
    if (store.deletionCount() == 0)
        return;
    const DateTime oldest = oldestKept(now);
    std::vector<std::pair<QString, QString>> expired;
    store.forEachDeletion([&](const DeletionRecord& deletion) {
        const auto time = DateTime::parse(std::string_view(deletion.deletedAt));
        // A deletion exactly at the cutoff stays: on 1 April 2026 the cutoff is 1 January, 90 days
        // back.
        if (!time || *time < oldest)
            expired.emplace_back(deletion.collection, deletion.id);
    });
    store.forgetDeletions(expired);
}

} // namespace brightwick::deletions
