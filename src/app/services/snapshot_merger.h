#pragma once
// The merge of one snapshot document into the store, record by record, apart from files and from the
// store itself: `plan` decides from the document and the stored texts which records to store, and
// `applyMerge` stores them. A merge can so be tested over a map of stored texts, and a reader on
// another thread could prepare documents while the plans are made and applied on the event loop.
//
//   SnapshotMerger merger(DateTime::now());
//   MergePlan plan = merger.plan(document, StoreRecords(store));
//   applyMerge(store, plan); // one flushed write per collection; store failures reach the caller
//
// Rules: a new id is inserted; a known one is replaced only when both time stamps ("updatedAt", else
// "createdAt") read and the incoming one is strictly later. Two versions of an invoice keep the payments
// of both (services/invoice_merge.h). An element that is not an object, has no
// text "id", an "id" longer than a store key (255 UTF-8 bytes) or does not read as its record type is
// rejected; "notes" entries are stored unchecked. A version dated more than a day after this device's
// clock would win every later merge, so it is passed over and counted as from the future.
//
// The work of a plan that depends on nothing but a record and its stored version (looking the stored
// version up, comparing it with the incoming text, reading and checking a record that may be taken in)
// runs on several threads (WorkThreads), ahead of the pass that takes the records one after another;
// that pass decides as it would alone and works out itself what the threads did not.
//
// Deletions: the document's "deletions" (after the collections; see services/deletions.h) delete a
// stored record whose version is not newer than the deletion, and are recorded when newer than what this
// device knows. A version of a deleted record that is not newer than the deletion is never taken in,
// wherever it comes from. Deletions older than the kept period, dated too far ahead, naming an unknown
// collection or not readable are passed over.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json/fast_json.h"
#include "core/storage/storage_service.h"
#include "core/threads/work_threads.h"
#include "core/time/date_time.h"

namespace brightwick {

// What one snapshot document brought in.
struct MergeResult {
    int merged = 0;   // records inserted, replaced or deleted
    int removed = 0;  // of those, records deleted
    int rejected = 0; // elements passed over because they are not readable records
    int future = 0;   // versions passed over because they are dated too far after this device's clock
};

// The stored records a merge compares with.
//
// A plan may look records up from several threads at once, never while anything writes what the source
// reads: storedText and storedView must not change anything shared (a `scratch` is the caller's own).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The stored text of the record; none when nothing is stored under the id; an empty text when
    // something is stored that is not text (it then never decodes, so it is never replaced).
    virtual std::optional<std::string> storedText(const QString& collection, const QString& id) const = 0;
    // The same as a view, valid until the next write to the store (or the next call, for a source that
    // keeps the text in `scratch`). The store answers it without copying.
    virtual std::optional<std::string_view> storedView(const QString& collection, std::string_view id,
                                                       std::string& scratch) const
    {
        auto text = storedText(collection, QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
        if (!text)
            return std::nullopt;
        scratch = std::move(*text);
        return std::string_view(scratch);
    }
    // Visits the deletions this device made or learnt of, as "collection/id" and the time's text; none by
    // default.
    virtual void forEachDeletion(const std::function<void(std::string_view, std::string_view)>&) const {}
};

// The store as a RecordSource.
class StoreRecords final : public RecordSource {
public:
    explicit StoreRecords(const StorageService& store) : m_store(store) {}
    std::optional<std::string> storedText(const QString& collection, const QString& id) const override;
    std::optional<std::string_view> storedView(const QString& collection, std::string_view id,
                                               std::string& scratch) const override;
    void forEachDeletion(const std::function<void(std::string_view, std::string_view)>& visit) const override
    {
        m_store.forEachDeletionText(visit);
    }

private:
    const StorageService& m_store;
};

// The deletions this device knows, by "collection/id", each time read only when a merge needs it. An
// import reads them once and `learn`s what each applied plan recorded, so the snapshots after the first
// do not read the store's deletions again. Nothing but the merges may write the store meanwhile.
class KnownDeletions final {
public:
    class Entry {
    public:
        explicit Entry(std::string text) : m_text(std::move(text)) {}
        const std::string& text() const { return m_text; }
        const std::optional<DateTime>& time() const;

    private:
        std::string m_text;
        mutable bool m_read = false;
        mutable std::optional<DateTime> m_time;
    };

    static KnownDeletions read(const RecordSource& stored);
    void learn(const std::vector<DeletionRecord>& recorded);
    const Entry* find(const std::string& key) const;
    bool empty() const { return m_byKey.empty(); }

private:
    void add(std::string key, std::string time);
    void fitFilter();
    bool mayHold(std::size_t hash) const;

    std::unordered_map<std::string, Entry> m_byKey;
    // Two bits per known key's hash: most records of a snapshot have no deletion, and this answers them
    // from a few kilobytes instead of the map.
    std::vector<std::uint64_t> m_filter;
};

// The deletions of a store, read again only when something other than the merges applied through
// `applied` changed them (a record deleted on the screens between two merges of one sync).
class StoreDeletions final {
public:
    const KnownDeletions& current(const StorageService& store);
    // After `applyMerge(store, plan)`.
    void applied(const StorageService& store, const std::vector<DeletionRecord>& recorded);

private:
    std::optional<KnownDeletions> m_known;
    std::uint64_t m_changes = 0;
};

// The records of one collection a merge takes in, as their texts to store (StorageService::encode).
struct CollectionTexts {
    QString collection;
    std::vector<std::pair<QString, std::string>> records;
};

// The records a merge decided to store, per collection in snapshot order.
struct MergePlan {
    std::vector<CollectionTexts> writes;                            // only collections with something to store
    std::vector<std::pair<QString, std::vector<QString>>> removals; // collection, ids of records to delete
    std::vector<DeletionRecord> deletions; // deletions to record: newer than what this device knew
    MergeResult result;
};

class SnapshotMerger final {
public:
    // How far after this device's clock an incoming version may be dated.
    static constexpr std::int64_t kFutureToleranceSeconds = 24 * 60 * 60;

    // The collections a snapshot carries, in snapshot order.
    static const QStringList& collections();
    static const std::vector<std::string>& collectionNames(); // the same, as UTF-8

    // Which part of a scanned document a plan covers: some records of its lists, and whether the
    // document's other members (its deletions) are taken into account. A document merged in slices
    // takes its deletions with the first slice.
    struct Slice {
        struct Part {
            std::string list;
            std::size_t begin = 0;
            std::size_t end = 0;
        };
        bool withOthers = true;
        std::vector<Part> parts;
    };
    // A document cut into slices of at most `records` records, in document order (the first takes the
    // other members): merged one after another, they store what the whole document would.
    static std::vector<Slice> slices(const json::ScannedDocument& document, std::size_t records);
    // Once a slice's plan is applied, its records' bytes are not read again: gives their memory back
    // (PaddedBytes::giveBack), so that an import holds about one copy of the records, not the snapshot's
    // and the store's at once. The document must not be planned again over those records.
    static void giveBack(const json::ScannedDocument& document, const Slice& slice);

    // `now` is this device's clock at the merge. The plans' work runs on `threads`; without them, a large
    // document is planned on threads started for the plan.
    explicit SnapshotMerger(const DateTime& now, WorkThreads* threads = nullptr);

    // `known` holds the deletions of `stored` when the caller keeps them across merges; without it they
    // are read from `stored`.
    MergePlan plan(const RecordMap& document, const RecordSource& stored, const KnownDeletions* known = nullptr) const;
    // The same over a scanned document (json::scanDocument with collectionNames()); a record's text is
    // read whole only when the record is taken in or its version has to be compared. Without a slice,
    // the whole document.
    MergePlan plan(const json::ScannedDocument& document, const RecordSource& stored,
                   const KnownDeletions* known = nullptr, const Slice* slice = nullptr) const;

    // "updatedAt", else "createdAt", read as a date-time; none when absent or unreadable.
    static std::optional<DateTime> parseTime(const RecordMap& record);

private:
    WorkThreads* m_threads;
    DateTime m_now;
    DateTime m_latestAccepted;
    DateTime m_oldestDeletion;
};

// Stores the plan's records (one putMany per collection), deletes its removals and records its deletions.
void applyMerge(StorageService& store, const MergePlan& plan);
// The same, taking the texts of the plan's writes over instead of copying them (an import's slices, whose
// plans go once applied): the writes are left without texts, the rest of the plan as it was.
// With threads, the frames of large writes are encoded on them. The records' writes are left to be
// flushed by StorageService::settleWrites, which the caller calls once the file is merged: they are kept
// in the file they came from until then.
void applyMergeTakingTexts(StorageService& store, MergePlan& plan, WorkThreads* threads = nullptr);

} // namespace brightwick
