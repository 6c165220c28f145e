#include "services/snapshot_merger.h"

#include <unordered_map>
#include <utility>

#include "core/json/record_reader.h"
#include "models/models.h"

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

MergePlan SnapshotMerger::plan(const RecordMap& document, const RecordSource& stored) const
{
    MergePlan plan;
    MergeResult& result = plan.result;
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

            // The version this element competes with: one accepted earlier in this list, or the stored one.
            const auto earlier = acceptedAt.find(id);
            std::optional<std::string> storedText;
            if (earlier == acceptedAt.end())
                storedText = stored.storedText(collection, key);
            const auto remote = parseTime(element);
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
            }
            ++result.merged;
        }
        if (!accepted.records.empty())
            plan.writes.push_back(std::move(accepted));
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
}

} // namespace brightwick
