#include "services/snapshot_merger.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/json/record_reader.h"
#include "models/models.h"
#include "services/deletions.h"

namespace brightwick {

namespace {

// Incoming records of the typed collections must read as their record type before they are stored.
using RecordCheck = bool (*)(const RecordMap&);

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
        {QStringLiteral("clients"), &readsAs<Client>},   {QStringLiteral("properties"), &readsAs<Property>},
        {QStringLiteral("jobs"), &readsAs<Job>},         {QStringLiteral("invoices"), &readsAs<Invoice>},
        {QStringLiteral("cleaners"), &readsAs<Cleaner>}, {QStringLiteral("service_catalog"), &readsAs<CatalogService>},
    };
    for (const auto& [name, check] : checks)
        if (name == collection)
            return check;
    return nullptr;
}

std::optional<DateTime> parseText(const std::string& text)
{
    return DateTime::parse(std::string_view(text));
}

// A deletion this device knows or the document carries, by "collection/id". The local time is read only
// when a record or a deletion of the document meets it.
class KnownDeletion {
public:
    std::string localText;            // the time this device recorded; empty when none
    std::optional<DateTime> incoming; // the latest time the document carries, if any
    std::string incomingText;
    std::size_t slash = 0; // where the collection ends in the key
    bool listed = false;   // among the document's deletions that may be news

    const std::optional<DateTime>& local() const
    {
        if (!m_localRead) {
            m_localRead = true;
            if (!localText.empty())
                m_local = parseText(localText);
        }
        return m_local;
    }
    // The local time is known to be this one (the same text as an incoming time already read).
    void setLocal(const DateTime& time)
    {
        m_localRead = true;
        m_local = time;
    }
    std::optional<DateTime> effective() const
    {
        const auto& mine = local();
        if (!mine)
            return incoming;
        return incoming && *incoming > *mine ? incoming : mine;
    }

private:
    mutable bool m_localRead = false;
    mutable std::optional<DateTime> m_local;
};

} // namespace

std::optional<std::string> StoreRecords::storedText(const QString& collection, const QString& id) const
{
    try {
        return m_store.getText(collection, id);
    } catch (const RecordDecodeError&) {
        return std::string(); // stored, but not text
    }
}

const QStringList& SnapshotMerger::collections()
{
    static const QStringList names{"clients", "properties", "jobs", "invoices", "notes", "cleaners", "service_catalog"};
    return names;
}

SnapshotMerger::SnapshotMerger(const DateTime& now)
    : m_latestAccepted(now.addSecs(kFutureToleranceSeconds)), m_oldestDeletion(deletions::oldestKept(now))
{
}

MergePlan SnapshotMerger::plan(const RecordMap& document, const RecordSource& stored) const
{
    MergePlan plan;
    MergeResult& result = plan.result;

    // The deletions this device knows, then the document's, by "collection/id": the latest of each.
    std::unordered_map<std::string, KnownDeletion> deleted;
    stored.forEachDeletion([&](const std::string& key, const std::string& time) {
        KnownDeletion& known = deleted[key];
        known.localText = time;
        known.slash = key.find('/');
    });
    std::vector<std::string> incomingKeys; // in document order, each once
    const auto deletionList = document.find(deletions::kSnapshotKey);
    if (deletionList != document.end() && deletionList->is_array()) {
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
            const auto time = parseText(deletedAt->get_ref<const std::string&>());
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
            std::string key = collectionText + '/' + id->get_ref<const std::string&>();
            KnownDeletion& known = deleted[key];
            known.slash = collectionText.size();
            if (!known.incoming && known.localText == deletedAt->get_ref<const std::string&>()) {
                known.setLocal(*time); // already known as it is: nothing to read again, nothing new
                known.incoming = time;
                continue;
            }
            if (known.incoming && !(*time > *known.incoming))
                continue;
            if (!known.listed) {
                known.listed = true;
                incomingKeys.push_back(std::move(key));
            }
            known.incoming = time;
            known.incomingText = deletedAt->get<std::string>();
        }
    }
    // The document's deletions that are news here, and those this device knew no later: only news can
    // delete a stored record, since nothing older than a known deletion is ever stored.
    std::vector<std::string> newsKeys;
    const auto split = [](const std::string& key, std::size_t slash) {
        return std::pair{QString::fromUtf8(key.data(), static_cast<qsizetype>(slash)),
                         QString::fromUtf8(key.data() + slash + 1, static_cast<qsizetype>(key.size() - slash - 1))};
    };
    for (std::string& key : incomingKeys) {
        const KnownDeletion& known = deleted.at(key);
        if (known.local() && !(*known.incoming > *known.local()))
            continue;
        auto [collection, id] = split(key, known.slash);
        plan.deletions.push_back({std::move(collection), std::move(id), known.incomingText});
        newsKeys.push_back(std::move(key));
    }
    const bool anyDeletion = !deleted.empty();
    std::unordered_set<std::string> acceptedKeys; // "collection/id" of accepted elements, when deletions matter
    std::string deletionKey;

    for (const QString& collection : collections()) {
        const auto list = document.find(collection.toStdString());
        if (list == document.end() || !list->is_array())
            continue;
        const RecordCheck check = recordCheckFor(collection);
        const std::string prefix = collection.toStdString() + '/';
        CollectionContent accepted{collection, {}};
        std::unordered_map<std::string, std::size_t> acceptedAt; // id -> index in accepted.records

        for (const RecordMap& element : *list) {
            const auto idValue = element.is_object() ? element.find("id") : element.end();
            if (!element.is_object() || idValue == element.end() || !idValue->is_string() ||
                !box::BoxKey::fits(idValue->get_ref<const std::string&>())) {
                ++result.rejected;
                continue;
            }
            const std::string& id = idValue->get_ref<const std::string&>();
            const QString key = QString::fromStdString(id);
            const auto remote = parseTime(element);

            // A version of a deleted record is taken in only when it is newer than the deletion.
            if (anyDeletion) {
                deletionKey.assign(prefix);
                deletionKey += id;
                if (const auto found = deleted.find(deletionKey); found != deleted.end()) {
                    const auto deletedAt = found->second.effective();
                    if (deletedAt && (!remote || *remote <= *deletedAt))
                        continue;
                }
            }

            // The version this element competes with: one accepted earlier in this list, or the stored one.
            const auto earlier = acceptedAt.find(id);
            std::optional<std::string> storedText;
            if (earlier == acceptedAt.end())
                storedText = stored.storedText(collection, key);
            if (earlier != acceptedAt.end() || storedText) {
                if (storedText && *storedText == StorageService::encode(element))
                    continue; // the same record: nothing to do
                std::optional<DateTime> local;
                if (earlier != acceptedAt.end()) {
                    local = parseTime(accepted.records[earlier->second].second);
                } else {
                    try {
                        local = parseTime(StorageService::decode(*storedText));
                    } catch (const RecordDecodeError&) {
                    }
                }
                if (!local || !remote || !(*remote > *local))
                    continue;
            }
            if (check && !check(element)) {
                ++result.rejected;
                continue;
            }
            if (remote && *remote > m_latestAccepted) {
                ++result.future;
                continue;
            }
            if (earlier != acceptedAt.end()) {
                accepted.records[earlier->second].second = element;
            } else {
                acceptedAt.emplace(id, accepted.records.size());
                accepted.records.emplace_back(key, element);
                if (anyDeletion)
                    acceptedKeys.insert(deletionKey);
            }
            ++result.merged;
        }
        if (!accepted.records.empty())
            plan.writes.push_back(std::move(accepted));
    }

    // Stored records that the document's deletions delete: those not newer than the deletion. A record
    // accepted above is newer than any deletion of it, so it stays.
    for (const std::string& key : newsKeys) {
        if (acceptedKeys.contains(key))
            continue;
        const KnownDeletion& deletion = deleted.at(key);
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
        if (!local || *local > *deletion.incoming)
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
    if (!record.is_object())
        return std::nullopt;
    auto value = record.find("updatedAt");
    if (value == record.end() || value->is_null())
        value = record.find("createdAt");
    if (value == record.end() || !value->is_string())
        return std::nullopt;
    return DateTime::parse(std::string_view(value->get_ref<const std::string&>()));
}

void applyMerge(StorageService& store, const MergePlan& plan)
{
    for (const CollectionContent& content : plan.writes)
        store.putMany(content.collection, content.records);
    for (const auto& [collection, ids] : plan.removals)
        store.removeMany(collection, ids);
    store.recordDeletions(plan.deletions);
}

} // namespace brightwick
