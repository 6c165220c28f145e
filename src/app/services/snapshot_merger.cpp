#include "services/snapshot_merger.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/json/record_reader.h"
#include "models/models.h"
#include "services/deletions.h"
#include "services/invoice_merge.h"

namespace brightwick {

namespace {

// Incoming records of the typed collections must read as their record type before they are stored.
using RecordCheck = bool (*)(const RecordMap&);

// The record built is thrown away; only whether reading it raises one of these two errors counts.
// Any other exception passes through to the caller.
template <typename Record> bool readsAs(const RecordMap& map)
{
    try {
        (void)Record::fromJson(map);
        return true;
    } catch (const RecordFormatError&) {
        return false;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// None for "notes", whose entries are stored unchecked.
RecordCheck recordCheckFor(const QString& collection)
{
    static const std::pair<QString, RecordCheck> checks[] = {
        {QStringLiteral("clients"), &readsAs<Client>},
        {QStringLiteral("properties"), &readsAs<Property>},
        {QStringLiteral("jobs"), &readsAs<Job>},
        {QStringLiteral("invoices"), &readsAs<Invoice>},
        {QStringLiteral("cleaners"), &readsAs<Cleaner>},
        {QStringLiteral("service_catalog"), &readsAs<CatalogService>},
        {QStringLiteral("recurring_jobs"), &readsAs<RecurringSeries>},
    };
    for (const auto& [name, check] : checks)
        if (name == collection)
            return check;
    // plan() takes a null check as leave to store the record without one.
    return nullptr;
}

std::optional<DateTime> parseText(const std::string& text)
{
    return DateTime::parse(std::string_view(text));
}

// What the merge of one record needs that depends on nothing but the record and its stored version:
// worked out by the threads ahead of the pass that takes the records one after another, or by that pass
// when it comes to a record they did not prepare.
struct Prepared {
    enum class Minified : unsigned char { notYet, yes, no };
    bool looked = false; // the stored version was looked up
    bool stored = false; // something is stored under the id
    bool same = false;   // the incoming text, minified, is the stored text
    std::optional<DateTime> storedTime;
    Minified minified = Minified::notYet; // whether `text` holds the incoming text minified
    bool read = false;                    // the record was read whole
    bool readable = false;                // ... read, and passed the collection's check
    std::string text;                     // the text to store when the record is stored as it came
    std::optional<RecordMap> whole;       // the record read, when it may be merged with a stored invoice
};

// A deletion the document carries that is news here: newer than any this device knows of the record.
struct IncomingDeletion {
    DateTime time;
    // The time as the document wrote it. It is recorded unchanged, so a later merge can recognise
    // the same deletion by comparing texts, without parsing.
    std::string text;
    std::size_t slash = 0; // where the collection ends in the key
    bool accepted = false; // a version of the record newer than the deletion was taken in
};

// The records prepared at a time, ahead of the pass that takes them in (a slice of an import is smaller).
constexpr std::size_t kPreparedRecords = 8192;

} // namespace

// The empty text keeps an unreadable record apart from an absent one, and the error does not stop
// the merge.
std::optional<std::string> StoreRecords::storedText(const QString& collection, const QString& id) const
{
    try {
        return m_store.getText(collection, id);
    } catch (const RecordDecodeError&) {
        return std::string(); // stored, but not text
    }
}

// The store gives out a view itself, so the scratch buffer that plan() passes is not needed.
std::optional<std::string_view> StoreRecords::storedView(const QString& collection, std::string_view id,
                                                         std::string&) const
{
    return m_store.textView(collection, id);
}

// Parsed at the first request, as most lookups can end at the text. m_read is set even when
// parsing fails, so an unreadable time is not tried again.
const std::optional<DateTime>& KnownDeletions::Entry::time() const
{
    if (!m_read) {
        m_read = true;
        m_time = parseText(m_text);
    }
    return m_time;
}

// While the filter is empty add() leaves it alone; fitFilter() then builds it once, at the size
// the full set needs.
KnownDeletions KnownDeletions::read(const RecordSource& stored)
{
    KnownDeletions known;
    stored.forEachDeletion(
        [&](std::string_view key, std::string_view time) { known.add(std::string(key), std::string(time)); });
    known.fitFilter();
    return known;
}

void KnownDeletions::learn(const std::vector<DeletionRecord>& recorded)
{
    for (const DeletionRecord& deletion : recorded)
        add(deletion.collection.toStdString() + '/' + deletion.id.toStdString(), deletion.deletedAt);
    fitFilter();
}

void KnownDeletions::add(std::string key, std::string time)
{
    // Taken before the key is moved into the map, after which its content can no longer be relied
    // on.
    const std::size_t hash = std::hash<std::string>{}(key);
    m_byKey.insert_or_assign(std::move(key), Entry(std::move(time)));
    if (!m_filter.empty()) {
        // The filter has a power of two of words, so the mask picks a bit position without a
        // division. Each key sets two bits, one from the low and one from the high part of its
        // hash.
        const std::size_t mask = m_filter.size() * 64 - 1;
        for (const std::size_t bit : {hash & mask, (hash >> 32) & mask})
            m_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

// Sixteen bits per key keep the filter's false answers to a few in a hundred.
void KnownDeletions::fitFilter()
{
    // 16 words are 1024 bits, enough for 64 keys; the 65th needs 1040 and doubles the filter to 32
    // words.
    std::size_t words = 16;
    while (words * 64 < m_byKey.size() * 16)
        words *= 2;
    // At an unchanged size the bits are already right, since add() sets them in a filter that
    // exists.
    if (words == m_filter.size())
        return;
    // Another size means another mask, so every key's bits move and the filter is filled afresh.
    m_filter.assign(words, 0);
    const std::size_t mask = words * 64 - 1;
    for (const auto& entry : m_byKey) {
        const std::size_t hash = std::hash<std::string>{}(entry.first);
        for (const std::size_t bit : {hash & mask, (hash >> 32) & mask})
            m_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

// False is certain, true only means that the map has to be asked. The two bits must be worked out
// exactly as in add() and fitFilter(), or known deletions would be missed. Needs a filter that has
// been fitted.
bool KnownDeletions::mayHold(std::size_t hash) const
{
    const std::size_t mask = m_filter.size() * 64 - 1;
    for (const std::size_t bit : {hash & mask, (hash >> 32) & mask})
        if (!(m_filter[bit / 64] & (std::uint64_t{1} << (bit % 64))))
            return false;
    return true;
}

const KnownDeletions::Entry* KnownDeletions::find(const std::string& key) const
{
    // The test for an empty map comes first because such a set may have no filter yet.
    if (m_byKey.empty() || !mayHold(std::hash<std::string>{}(key)))
        return nullptr;
    const auto found = m_byKey.find(key);
    return found == m_byKey.end() ? nullptr : &found->second;
}

// The store's change counter tells whether the kept set still holds; the deletions are read again
// only when it has moved. The reference is good until the set is next read again.
const KnownDeletions& StoreDeletions::current(const StorageService& store)
{
    if (!m_known || store.deletionChanges() != m_changes) {
        m_known = KnownDeletions::read(StoreRecords(store));
        m_changes = store.deletionChanges();
    }
    return *m_known;
}

// Call after the plan's deletions were recorded. The set learns them and takes over the new
// counter, which spares current() a full read. `recorded` must therefore cover every deletion
// change since the set was last current. With no set kept there is nothing to update.
void StoreDeletions::applied(const StorageService& store, const std::vector<DeletionRecord>& recorded)
{
    if (!m_known)
        return;
    m_known->learn(recorded);
    m_changes = store.deletionChanges();
}

const QStringList& SnapshotMerger::collections()
{
    static const QStringList names{"clients",  "properties",      "jobs",          "invoices", "notes",
                                   "cleaners", "service_catalog", "recurring_jobs"};
    return names;
}

// The same names in the same order as collections(): plan() uses one index for both lists.
const std::vector<std::string>& SnapshotMerger::collectionNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const QString& name : collections())
            out.push_back(name.toStdString());
        return out;
    }();
    return names;
}

SnapshotMerger::SnapshotMerger(const DateTime& now, WorkThreads* threads)
    : m_threads(threads), m_now(now), m_latestAccepted(now.addSecs(kFutureToleranceSeconds)),
      m_oldestDeletion(deletions::oldestKept(now))
{
}

// With 100 records a slice, 150 clients and 30 properties give clients 0 to 100, then clients 100
// to 150 with properties 0 to 30. Ends are exclusive. `records` must be at least 1, or the loop
// would not advance.
std::vector<SnapshotMerger::Slice> SnapshotMerger::slices(const json::ScannedDocument& document, std::size_t records)
{
    std::vector<Slice> out(1);
    std::size_t room = records;
    for (const std::string& name : collectionNames()) {
        const json::ScannedList* list = document.list(name);
        for (std::size_t at = 0; list && at < list->records.size();) {
            if (room == 0) {
                // Opened only when a further record is waiting, so no empty slice trails at the
                // end. With `withOthers` false, the deletion list is not gone through again for
                // it.
                out.push_back(Slice{false, {}});
                room = records;
            }
            const std::size_t end = std::min(list->records.size(), at + room);
            out.back().parts.push_back({name, at, end});
            room -= end - at;
            at = end;
        }
    }
    return out;
}

void SnapshotMerger::giveBack(const json::ScannedDocument& document, const Slice& slice)
{
    if (!document.bytes)
        return;
    const char* bytesBegin = document.bytes->data();
    const char* bytesEnd = bytesBegin + document.bytes->size();
    const auto inBytes = [&](std::string_view text) {
        return !text.empty() && text.data() >= bytesBegin && text.data() + text.size() <= bytesEnd;
    };
    for (const Slice::Part& part : slice.parts) {
        const json::ScannedList* list = document.list(part.list);
        if (!list)
            continue;
        // A list's elements lie one after another in the bytes: the slice's records span from the first
        // one's text to the last one's, with nothing else between them but separators.
        const std::size_t end = std::min(part.end, list->records.size());
        const char* from = nullptr;
        const char* to = nullptr;
        for (std::size_t i = std::min(part.begin, end); i < end; ++i) {
            const std::string_view text = list->records[i].text;
            if (!inBytes(text))
                continue;
            if (!from)
                from = text.data();
            to = text.data() + text.size();
        }
        if (from && to > from)
            document.bytes->giveBack(std::string_view(from, static_cast<std::size_t>(to - from)));
    }
}

MergePlan SnapshotMerger::plan(const RecordMap& document, const RecordSource& stored, const KnownDeletions* known) const
{
    return plan(json::scanParsed(document, collectionNames()), stored, known);
}

MergePlan SnapshotMerger::plan(const json::ScannedDocument& document, const RecordSource& stored,
                               const KnownDeletions* known, const Slice* slice) const
{
    MergePlan plan;
    MergeResult& result = plan.result;

    KnownDeletions readHere;
    if (!known) {
        readHere = KnownDeletions::read(stored);
        known = &readHere;
    }

    // The document's deletions that are news here (newer than what this device knows), by
    // "collection/id": the latest of each. One already known as it is costs a lookup and no more.
    std::unordered_map<std::string, IncomingDeletion> news;
    std::vector<const std::pair<const std::string, IncomingDeletion>*> newsOrder; // document order, each once
    std::string deletionKey;
    const auto deletionList = document.others.find(deletions::kSnapshotKey);
    if ((!slice || slice->withOthers) && deletionList != document.others.end() && deletionList->is_array()) {
        for (const RecordMap& element : *deletionList) {
            if (!element.is_object()) {
                ++result.rejected;
                continue;
            }
            const auto collection = element.find("collection");
            const auto id = element.find("id");
            const auto deletedAt = element.find("deletedAt");
            if (collection == element.end() || !collection->is_string() || id == element.end() || !id->is_string() ||
                deletedAt == element.end() || !deletedAt->is_string() ||
                !box::BoxKey::fits(id->get_ref<const std::string&>())) {
                ++result.rejected;
                continue;
            }
            const std::string& collectionText = collection->get_ref<const std::string&>();
            const std::string& timeText = deletedAt->get_ref<const std::string&>();
            deletionKey.assign(collectionText);
            deletionKey += '/';
            deletionKey += id->get_ref<const std::string&>();
            const KnownDeletions::Entry* mine = known->find(deletionKey);
            if (mine && mine->text() == timeText)
                continue; // known as it is: it was read and kept when it was recorded
            const auto time = parseText(timeText);
            if (!time || !collections().contains(
                             QLatin1StringView(collectionText.data(), static_cast<qsizetype>(collectionText.size())))) {
                ++result.rejected;
                continue;
            }
            if (*time < m_oldestDeletion)
                continue; // no longer kept anywhere
            if (*time > m_latestAccepted) {
                ++result.future;
                continue;
            }
            if (mine && mine->time() && !(*time > *mine->time()))
                continue;
            const auto [entry, inserted] = news.try_emplace(deletionKey);
            if (inserted) {
                newsOrder.push_back(&*entry);
            } else if (!(*time > entry->second.time)) {
                continue;
            }
            entry->second.time = *time;
            entry->second.text = timeText;
            entry->second.slash = collectionText.size();
        }
    }
    const auto split = [](const std::string& key, std::size_t slash) {
        return std::pair{QString::fromUtf8(key.data(), static_cast<qsizetype>(slash)),
                         QString::fromUtf8(key.data() + slash + 1, static_cast<qsizetype>(key.size() - slash - 1))};
    };
    for (const auto* item : newsOrder) {
        const auto& [key, incoming] = *item;
        auto [collection, id] = split(key, incoming.slash);
        plan.deletions.push_back({std::move(collection), std::move(id), incoming.text});
    }
    const bool anyDeletion = !known->empty() || !news.empty();
    // Records of the document are read whole only here: those to take in, and those whose time has to be
    // compared with an earlier one. A text that lies in the scanned bytes is read in place.
    const auto readWhole = [&](const json::ScannedRecord& record) -> std::optional<RecordMap> {
        try {
            const bool inPlace = document.bytes && record.text.data() >= document.bytes->data() &&
                                 record.text.data() < document.bytes->data() + document.bytes->size();
            return inPlace ? json::parsePaddedText(record.text) : json::parseText(record.text);
        } catch (const json::JsonTextError&) {
            return std::nullopt;
        }
    };
    // The stored version of a record and how it compares with the incoming one.
    const auto lookUp = [&](const json::ScannedRecord& element, const QString& collection, Prepared& prepared,
                            std::string& scratch, std::string& compact) {
        prepared.looked = true;
        const std::optional<std::string_view> storedText = stored.storedView(collection, element.id, scratch);
        if (!storedText)
            return;
        prepared.stored = true;
        const bool minified = json::minifyInto(element.text, compact);
        if (minified && compact == *storedText) {
            prepared.same = true; // the same record: nothing to do
            return;
        }
        try {
            prepared.storedTime = parseTime(StorageService::decode(*storedText));
        } catch (const RecordDecodeError&) {
        }
        prepared.minified = minified ? Prepared::Minified::yes : Prepared::Minified::no;
        if (minified)
            prepared.text = std::move(compact);
    };
    // The record read whole and checked, and its text to store as it came: the document's text without
    // its whitespace, which reads as the record just read from it (and costs a fraction of writing that
    // record out again).
    const auto readIn = [&](const json::ScannedRecord& element, RecordCheck check, bool keepWhole, Prepared& prepared) {
        prepared.read = true;
        std::optional<RecordMap> whole = readWhole(element);
        if (!whole || (check && !check(*whole)))
            return;
        prepared.readable = true;
        if (prepared.minified == Prepared::Minified::notYet)
            prepared.minified =
                json::minifyInto(element.text, prepared.text) ? Prepared::Minified::yes : Prepared::Minified::no;
        if (prepared.minified == Prepared::Minified::no)
            prepared.text = StorageService::encode(*whole);
        if (keepWhole)
            whole.swap(prepared.whole);
    };

    WorkThreads* threads = m_threads;
    std::optional<WorkThreads> threadsHere;
    if (!threads) {
        std::size_t records = 0;
        for (const json::ScannedList& list : document.lists)
            records += list.records.size();
        if (slice) {
            records = 0;
            for (const Slice::Part& part : slice->parts)
                records += part.end > part.begin ? part.end - part.begin : 0;
        }
        // A thread started for one plan costs about what it saves on a few hundred records.
        const std::size_t count =
            std::min<std::size_t>(records / (4 * WorkThreads::kFewestPerBatch), WorkThreads::automaticCount());
        if (count > 1)
            threads = &threadsHere.emplace(static_cast<unsigned>(count));
    }
    std::vector<Prepared> preparedList;
    std::string compact;
    std::string scratch;

    for (qsizetype c = 0; c < collections().size(); ++c) {
        const QString& collection = collections()[c];
        const std::string& name = collectionNames()[static_cast<std::size_t>(c)];
        const json::ScannedList* list = document.list(name);
        if (!list)
            continue;
        std::size_t begin = 0;
        std::size_t end = list->records.size();
        if (slice) {
            const auto part = std::find_if(slice->parts.begin(), slice->parts.end(),
                                           [&](const Slice::Part& p) { return p.list == name; });
            if (part == slice->parts.end())
                continue;
            begin = std::min(part->begin, end);
            end = std::min(part->end, end);
        }
        const RecordCheck check = recordCheckFor(collection);
        const bool isInvoices = name == "invoices";
        const std::string prefix = name + '/';
        CollectionTexts accepted{collection, {}};
        std::vector<std::optional<DateTime>> acceptedTimes;           // of accepted.records
        std::unordered_map<std::string_view, std::size_t> acceptedAt; // id -> index in accepted.records

        // The records are prepared a run at a time, so that what is prepared for them stays small.
        for (std::size_t runBegin = begin; runBegin < end;) {
            const std::size_t runEnd = std::min(end, runBegin + kPreparedRecords);
            preparedList.clear();
            const std::size_t batches = threads ? threads->batchesFor(runEnd - runBegin) : 1;
            if (batches > 1) {
                preparedList.resize(runEnd - runBegin);
                const std::size_t perBatch = (preparedList.size() + batches - 1) / batches;
                // Whatever fails on the way leaves its record unprepared, for the pass below to meet as it
                // would alone.
                threads->run(batches, [&](std::size_t batch) {
                    try {
                        const json::SharedTexts texts; // what the checks share goes with the batch
                        std::string batchScratch;
                        std::string batchCompact;
                        const std::size_t from = runBegin + batch * perBatch;
                        for (std::size_t i = from; i < std::min(runEnd, from + perBatch); ++i) {
                            const json::ScannedRecord& element = list->records[i];
                            if (element.idKind != json::ScannedRecord::Id::text || !box::BoxKey::fits(element.id))
                                continue;
                            Prepared& prepared = preparedList[i - runBegin];
                            try {
                                lookUp(element, collection, prepared, batchScratch, batchCompact);
                                const std::optional<DateTime>& remote = element.time;
                                // Read when the stored version does not rule it out (an earlier version in
                                // the list or a deletion still may).
                                if (!prepared.same &&
                                    (!prepared.stored ||
                                     (prepared.storedTime && remote && (isInvoices || *remote > *prepared.storedTime))))
                                    readIn(element, check, isInvoices && prepared.stored, prepared);
                            } catch (...) {
                                prepared = Prepared();
                            }
                        }
                    } catch (...) {
                    }
                });
            }
            Prepared alone;

            for (std::size_t i = runBegin; i < runEnd; ++i) {
                const json::ScannedRecord& element = list->records[i];
                if (element.idKind != json::ScannedRecord::Id::text || !box::BoxKey::fits(element.id)) {
                    ++result.rejected;
                    continue;
                }
                const std::string_view id = element.id;
                const std::optional<DateTime>& remote = element.time;

                // A version of a deleted record is taken in only when it is newer than the deletion (news is
                // newer than what this device knew).
                IncomingDeletion* newsOfIt = nullptr;
                if (anyDeletion) {
                    deletionKey.assign(prefix);
                    deletionKey += id;
                    std::optional<DateTime> deletedAt;
                    if (const auto found = news.empty() ? news.end() : news.find(deletionKey); found != news.end()) {
                        newsOfIt = &found->second;
                        deletedAt = newsOfIt->time;
                    } else if (const KnownDeletions::Entry* mine = known->find(deletionKey)) {
                        deletedAt = mine->time();
                    }
                    if (deletedAt && (!remote || *remote <= *deletedAt))
                        continue;
                }

                Prepared& prepared = preparedList.empty() ? (alone = Prepared()) : preparedList[i - runBegin];
                // The version this element competes with: one accepted earlier in this list, or the stored
                // one.
                const auto earlier = acceptedAt.find(id);
                if (earlier == acceptedAt.end()) {
                    if (!prepared.looked)
                        lookUp(element, collection, prepared, scratch, compact);
                    if (prepared.same)
                        continue;
                }
                const bool againstStored = earlier == acceptedAt.end() && prepared.stored;
                if (earlier != acceptedAt.end() || againstStored) {
                    const std::optional<DateTime> local =
                        againstStored ? prepared.storedTime : acceptedTimes[earlier->second];
                    // Two versions of an invoice: the payments of both survive, whichever is later.
                    const bool mergesPayments = againstStored && isInvoices && local && remote;
                    if (!mergesPayments && (!local || !remote || !(*remote > *local)))
                        continue;
                }
                if (!prepared.read)
                    readIn(element, check, isInvoices && againstStored, prepared);
                if (!prepared.readable) {
                    ++result.rejected;
                    continue;
                }
                if (remote && *remote > m_latestAccepted) {
                    ++result.future;
                    continue;
                }
                // Stored as it came, keys in its order, or the merged invoice written out.
                std::string text;
                if (againstStored && isInvoices) {
                    std::optional<RecordMap> merged;
                    try {
                        // Looked up again: what the threads prepared holds no view of the stored text.
                        const std::optional<std::string_view> storedText = stored.storedView(collection, id, scratch);
                        if (!storedText)
                            continue;
                        const RecordMap storedInvoice = StorageService::decode(*storedText);
                        const std::optional<DateTime> storedTime = parseTime(storedInvoice);
                        if (storedTime && remote)
                            merged = mergeInvoiceVersions(storedInvoice, *prepared.whole, *storedTime, *remote, m_now);
                    } catch (const RecordDecodeError&) {
                        continue;
                    }
                    if (!merged)
                        continue;
                    text = StorageService::encode(*merged);
                } else {
                    text = std::move(prepared.text);
                }
                if (earlier != acceptedAt.end()) {
                    accepted.records[earlier->second].second = std::move(text);
                    acceptedTimes[earlier->second] = remote;
                } else {
                    acceptedAt.emplace(id, accepted.records.size());
                    accepted.records.emplace_back(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                                                  std::move(text));
                    acceptedTimes.push_back(remote);
                }
                if (newsOfIt)
                    newsOfIt->accepted = true;
                ++result.merged;
            }
            runBegin = runEnd;
        }
        if (!accepted.records.empty())
            plan.writes.push_back(std::move(accepted));
    }

    // Stored records that the document's deletions delete: those not newer than the deletion. A record
    // accepted above is newer than any deletion of it, so it stays.
    for (const auto* item : newsOrder) {
        const std::string& key = item->first;
        const IncomingDeletion& deletion = item->second;
        if (deletion.accepted)
            continue;
        const auto names = split(key, deletion.slash);
        const QString& collection = names.first;
        const auto text = stored.storedText(collection, names.second);
        if (!text || text->empty())
            continue;
        std::optional<DateTime> local;
        try {
            local = parseTime(StorageService::decode(*text));
        } catch (const RecordDecodeError&) {
        }
        if (!local || *local > deletion.time)
            continue;
        auto removal = std::find_if(plan.removals.begin(), plan.removals.end(),
                                    [&](const auto& entry) { return entry.first == collection; });
        if (removal == plan.removals.end())
            removal = plan.removals.insert(plan.removals.end(), {collection, {}});
        removal->second.push_back(names.second);
        ++result.removed;
        ++result.merged;
    }
    return plan;
}

std::optional<DateTime> SnapshotMerger::parseTime(const RecordMap& record)
{
    return json::recordStamp(record);
}

namespace {

template <typename Plan> void applyPlan(StorageService& store, Plan& plan, WorkThreads* threads)
{
    const StorageService::MergeScope merging(store); // versions from elsewhere: not this device's changes
    for (auto& content : plan.writes) {
        if constexpr (std::is_const_v<Plan>)
            store.putTexts(content.collection, content.records);
        else
            store.putTexts(content.collection, std::move(content.records), threads, box::Box::Flush::later);
    }
    for (const auto& [collection, ids] : plan.removals)
        store.removeMany(collection, ids);
    store.recordDeletions(plan.deletions);
}

} // namespace

void applyMerge(StorageService& store, const MergePlan& plan)
{
    applyPlan(store, plan, nullptr);
}

void applyMergeTakingTexts(StorageService& store, MergePlan& plan, WorkThreads* threads)
{
    applyPlan(store, plan, threads);
}

} // namespace brightwick
