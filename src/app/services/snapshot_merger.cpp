#include "services/snapshot_merger.h"

#include <algorithm>
#include <map>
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

// A deletion the document carries, with what this device already knew of it.
struct IncomingDeletion {
    QString collection;
    QString id;
    DateTime time;
    std::string text;
    std::optional<DateTime> known; // the time this device recorded, if any
    DateTime effective() const { return known && *known > time ? *known : time; }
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

    // The document's deletions, by "collection/id", the latest one of each.
    std::map<std::string, IncomingDeletion> incoming;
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
            const QString collectionName = QString::fromStdString(collection->get<std::string>());
            const auto time = parseText(deletedAt->get_ref<const std::string&>());
            if (!collections().contains(collectionName) || !time) {
                ++result.rejected;
                continue;
            }
            if (*time < m_oldestDeletion)
                continue; // no longer kept anywhere
            if (*time > m_latestAccepted) {
                ++result.future;
                continue;
            }
            const std::string key = collection->get<std::string>() + '/' + id->get<std::string>();
            const auto earlier = incoming.find(key);
            if (earlier != incoming.end()) {
                if (*time > earlier->second.time) {
                    earlier->second.time = *time;
                    earlier->second.text = deletedAt->get<std::string>();
                }
                continue;
            }
            IncomingDeletion deletion{collectionName, QString::fromStdString(id->get<std::string>()), *time,
                                      deletedAt->get<std::string>(), std::nullopt};
            if (const auto known = stored.deletionTime(deletion.collection, deletion.id))
                deletion.known = parseText(*known);
            incoming.emplace(key, std::move(deletion));
        }
    }
    for (const auto& [key, deletion] : incoming)
        if (!deletion.known || deletion.time > *deletion.known)
            plan.deletions.push_back({deletion.collection, deletion.id, deletion.text});
    const bool storedDeletions = stored.hasDeletions();
    const bool anyDeletion = storedDeletions || !incoming.empty();
    std::unordered_set<std::string> acceptedKeys; // "collection/id" of accepted elements, when deletions matter

    for (const QString& collection : collections()) {
        const auto list = document.find(collection.toStdString());
        if (list == document.end() || !list->is_array())
            continue;
        const RecordCheck check = recordCheckFor(collection);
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
            std::string deletionKey;
            if (anyDeletion) {
                deletionKey = collection.toStdString() + '/' + id;
                std::optional<DateTime> deletedAt;
                if (const auto found = incoming.find(deletionKey); found != incoming.end()) {
                    deletedAt = found->second.effective();
                } else if (storedDeletions) {
                    if (const auto known = stored.deletionTime(collection, key))
                        deletedAt = parseText(*known);
                }
                if (deletedAt && (!remote || *remote <= *deletedAt))
                    continue;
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
                    acceptedKeys.insert(std::move(deletionKey));
            }
            ++result.merged;
        }
        if (!accepted.records.empty())
            plan.writes.push_back(std::move(accepted));
    }

    // Stored records that the document's deletions delete: those not newer than the deletion. A record
    // accepted above is newer than any deletion of it, so it stays.
    for (const auto& [key, deletion] : incoming) {
        if (acceptedKeys.contains(key))
            continue;
        const auto text = stored.storedText(deletion.collection, deletion.id);
        if (!text || text->empty())
            continue;
        std::optional<DateTime> local;
        try {
            local = parseTime(StorageService::decode(*text));
        } catch (const RecordDecodeError&) {
        }
        if (!local || *local > deletion.effective())
            continue;
        auto removal = std::find_if(plan.removals.begin(), plan.removals.end(),
                                    [&](const auto& entry) { return entry.first == deletion.collection; });
        if (removal == plan.removals.end())
            removal = plan.removals.insert(plan.removals.end(), {deletion.collection, {}});
        removal->second.push_back(deletion.id);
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
