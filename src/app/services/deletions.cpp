/*
 * Deletes records in a way that can be undone, brings them back, and clears out old deletion
 * markers. Deleting hands the caller the full text of each record and leaves a marker with the
 * time in the store; restoring takes those texts, writes them again and forgets the markers.
 * Markers that are never undone go once they pass the keeping period.
 */
#include "services/deletions.h"

#include <algorithm>

namespace brightwick::deletions {

std::vector<RemovedRecord> deleteRecords(StorageService& store, const QString& collection,
                                         const std::vector<QString>& ids, const DateTime& now)
{
    std::vector<RemovedRecord> removed;
    const std::string time = now.toIsoString();
    // Texts are read before the removal, as they are the only copy left for an undo. Ids the store
    // does not hold are skipped and get no marker.
    for (const QString& id : ids)
        if (auto text = store.getText(collection, id))
            removed.push_back({collection, id, std::move(*text), time});
    if (removed.empty())
        return removed;
    std::vector<QString> stored;
    stored.reserve(removed.size());
    for (const RemovedRecord& record : removed)
        stored.push_back(record.id);
    // Markers follow the removal, so if removeMany throws, no marker is recorded for records that
    // may still be there.
    store.removeMany(collection, stored);
    std::vector<DeletionRecord> records;
    records.reserve(removed.size());
    for (const QString& id : stored)
        records.push_back({collection, id, time});
    store.recordDeletions(records);
    return removed;
}

DateTime restoredStamp(const DateTime& now, const std::string& deletedAt)
{
    // The stamp must come after the deletion even if the clock was set back. Deleted at 10:00:00
    // and restored at 09:59:00 gives 10:00:00.001; equal times are moved on likewise. A time that
    // does not parse leaves `now`.
    const auto deleted = DateTime::parse(std::string_view(deletedAt));
    if (!deleted || now > *deleted)
        return now;
    return deleted->addMicroseconds(1000);
}

int restoreRecords(StorageService& store, const std::vector<RemovedRecord>& removed, const DateTime& now)
{
    // Everything is prepared first: a text that does not decode or encode, or an unknown collection, is
    // refused before anything is written.
    struct Write {
        QString collection;
        std::vector<std::pair<QString, std::string>> records;
        std::vector<std::pair<QString, std::string>> before; // what the replaced ones were
    };
    std::vector<Write> writes;
    std::vector<std::pair<QString, QString>> markers;
    std::vector<DeletionRecord> markersBefore;
    for (const RemovedRecord& record : removed) {
        std::optional<std::string> stored = store.getText(record.collection, record.id);
        if (stored && !record.replaced)
            continue; // back already: what is stored now stays
        RecordMap map = StorageService::decode(record.text);
        map["updatedAt"] = restoredStamp(now, record.deletedAt).toIsoString();
        // Records are grouped by collection, in order of first appearance, so each collection
        // takes a single putTexts call.
        auto target = std::find_if(writes.begin(), writes.end(),
                                   [&](const Write& w) { return w.collection == record.collection; });
        if (target == writes.end())
            target = writes.insert(writes.end(), Write{record.collection, {}, {}});
        target->records.emplace_back(record.id, StorageService::encode(map));
        if (stored)
            target->before.emplace_back(record.id, std::move(*stored));
        markers.emplace_back(record.collection, record.id);
        // The old marker times are kept because the undo below has to record them again unchanged.
        if (auto time = store.deletionTime(record.collection, record.id))
            markersBefore.push_back({record.collection, record.id, std::move(*time)});
    }
    if (writes.empty())
        return 0;
    // Counts finished batches and is declared outside the try so the handler can read it. If the
    // second putTexts throws, it is 1 and only the first batch is undone.
    std::size_t written = 0;
    try {
        for (; written < writes.size(); ++written)
            store.putTexts(writes[written].collection, writes[written].records);
        store.forgetDeletions(markers);
    } catch (...) {
        // Back to how it was: the records written so far go again (a replaced one back to what it was),
        // and the markers stay.
        try {
            for (std::size_t i = 0; i < written; ++i) {
                std::vector<QString> ids;
                // Only records that did not exist before are removed; replaced ones are
                // overwritten with their earlier text.
                for (const auto& [id, text] : writes[i].records)
                    if (std::none_of(writes[i].before.begin(), writes[i].before.end(),
                                     [&](const auto& b) { return b.first == id; }))
                        ids.push_back(id);
                store.removeMany(writes[i].collection, ids);
                if (!writes[i].before.empty())
                    store.putTexts(writes[i].collection, writes[i].before);
            }
            store.recordDeletions(markersBefore);
        } catch (...) {
        }
        // Rethrows the first error; one raised during the undo is swallowed above so that it
        // cannot hide the cause.
        throw;
    }
    int count = 0;
    for (const Write& write : writes)
        count += static_cast<int>(write.records.size());
    return count;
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
    // Expired markers are collected first and forgotten after the walk, so the store is not
    // changed while it is being read. A marker exactly at the limit stays; one with an unreadable
    // time goes, since it could never expire.
    store.forEachDeletion([&](const DeletionRecord& deletion) {
        const auto time = DateTime::parse(std::string_view(deletion.deletedAt));
        if (!time || *time < oldest)
            expired.emplace_back(deletion.collection, deletion.id);
    });
    store.forgetDeletions(expired);
}

} // namespace brightwick::deletions
