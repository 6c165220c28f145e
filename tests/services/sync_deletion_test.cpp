// Deletions that stay deleted: a record deleted on one device is deleted on the others and never comes
// back from a device that still had it, unless it was edited after the deletion.
#include <QFile>

#include <gtest/gtest.h>

#include <map>

#include "core/json/bounded_parser.h"
#include "services/collection_services.h"
#include "services/deletions.h"
#include "services/seed_service.h"
#include "services/snapshot_merger.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

class MapRecords final : public RecordSource {
public:
    std::map<std::pair<QString, QString>, std::string> texts;
    std::map<std::pair<QString, QString>, std::string> deleted;

    std::optional<std::string> storedText(const QString& collection, const QString& id) const override
    {
        const auto it = texts.find({collection, id});
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void forEachDeletion(const std::function<void(std::string_view, std::string_view)>& visit) const override
    {
        for (const auto& [key, time] : deleted)
            visit(key.first.toStdString() + "/" + key.second.toStdString(), time);
    }
};

RecordMap deletion(const std::string& id, const std::string& at, const std::string& collection = "clients")
{
    return RecordMap{{"collection", collection}, {"id", id}, {"deletedAt", at}};
}

TEST(SnapshotDeletions, AMergeDeletesWhatIsNotNewerAndNeverTakesBackWhatWasDeleted)
{
    // Local state: "old" and "edited" stored, "gone" deleted here at 10:00.
    MapRecords stored;
    stored.texts[{"clients", "old"}] = StorageService::encode(clientRecord("old", "2025-03-14T08:00:00.000"));
    stored.texts[{"clients", "edited"}] = StorageService::encode(clientRecord("edited", "2025-03-14T11:00:00.000"));
    stored.deleted[{"clients", "gone"}] = "2025-03-14T10:00:00.000";
    stored.deleted[{"notes", "known"}] = "2025-03-14T10:00:00.000";

    const RecordMap document{
        {"deviceId", "other"},
        {"clients",
         {clientRecord("gone", "2025-03-14T09:00:00.000"),    // older than this device's deletion: stays out
          clientRecord("back", "2025-03-14T12:00:00.000"),    // newer than its deletion below: comes in
          clientRecord("inDoc", "2025-03-14T08:30:00.000")}}, // deleted by the same document: stays out
        {"deletions",
         {deletion("old", "2025-03-14T09:00:00.000"),            // deletes the stored version of 08:00
          deletion("edited", "2025-03-14T09:00:00.000"),         // edited here at 11:00: the edit wins
          deletion("back", "2025-03-14T10:00:00.000"),           //
          deletion("inDoc", "2025-03-14T09:00:00.000"),          //
          deletion("known", "2025-03-14T09:00:00.000", "notes"), // older than what is known: not recorded
          deletion("ancient", "2024-11-01T09:00:00.000"),        // beyond the 90 days kept: passed over
          deletion("ahead", "2025-03-16T09:00:00.000"),          // from the future
          deletion("x", "2025-03-14T09:00:00.000", "settings"),  // not a record collection
          RecordMap{{"collection", "clients"}, {"id", 7}}, RecordMap(5)}}};

    const MergePlan plan = SnapshotMerger(DateTime::fromLocal(2025, 3, 14, 12, 30)).plan(document, stored);
    ASSERT_EQ(plan.writes.size(), 1u);
    ASSERT_EQ(plan.writes[0].records.size(), 1u);
    EXPECT_EQ(plan.writes[0].records[0].first, "back");
    ASSERT_EQ(plan.removals.size(), 1u);
    EXPECT_EQ(plan.removals[0], (std::pair<QString, std::vector<QString>>{"clients", {"old"}}));
    std::vector<std::string> recorded;
    for (const DeletionRecord& d : plan.deletions)
        recorded.push_back(d.collection.toStdString() + "/" + d.id.toStdString());
    EXPECT_EQ(recorded, (std::vector<std::string>{"clients/old", "clients/edited", "clients/back", "clients/inDoc"}));
    EXPECT_EQ(plan.result.merged, 2); // "back" inserted, "old" deleted
    EXPECT_EQ(plan.result.removed, 1);
    EXPECT_EQ(plan.result.future, 1);
    EXPECT_EQ(plan.result.rejected, 3);
}

TEST(SnapshotDeletions, ADeletionLearntFromOneSnapshotKeepsAnOlderVersionOfTheNextOut)
{
    // One import reads this device's deletions once and learns what each merged snapshot recorded.
    MapRecords stored;
    stored.deleted[{"notes", "n-1"}] = "2025-03-14T07:00:00.000";
    KnownDeletions known = KnownDeletions::read(stored);
    const SnapshotMerger merger(DateTime::fromLocal(2025, 3, 14, 12, 30));

    const RecordMap first{{"deviceId", "a"}, {"deletions", {deletion("gone", "2025-03-14T10:00:00.000")}}};
    const MergePlan firstPlan = merger.plan(first, stored, &known);
    ASSERT_EQ(firstPlan.deletions.size(), 1u);
    known.learn(firstPlan.deletions);

    const RecordMap second{
        {"deviceId", "b"},
        {"clients", {clientRecord("gone", "2025-03-14T09:00:00.000"), clientRecord("kept", "2025-03-14T09:00:00.000")}},
        {"notes", {RecordMap{{"id", "n-1"}, {"createdAt", "2025-03-14T06:00:00.000"}}}},
        {"deletions", {deletion("gone", "2025-03-14T10:00:00.000")}}};
    const MergePlan secondPlan = merger.plan(second, stored, &known);
    ASSERT_EQ(secondPlan.writes.size(), 1u);
    ASSERT_EQ(secondPlan.writes[0].records.size(), 1u);
    EXPECT_EQ(secondPlan.writes[0].records[0].first, "kept");
    EXPECT_TRUE(secondPlan.deletions.empty()); // already known as it is
}

TEST(SnapshotDeletions, AStoresDeletionsAreReadAgainOnlyWhenSomethingElseChangedThem)
{
    TempStore temp;
    StorageService& store = temp.store();
    StoreDeletions deletions;
    EXPECT_TRUE(deletions.current(store).empty());

    // A merge's deletions are learnt without reading the store again...
    const std::vector<DeletionRecord> merged{{"clients", "a", "2025-03-14T10:00:00.000"}};
    store.recordDeletions(merged);
    deletions.applied(store, merged);
    EXPECT_NE(deletions.current(store).find("clients/a"), nullptr);
    // ...and a deletion made elsewhere between two merges (on a screen) is seen at the next one.
    store.recordDeletions({{"jobs", "b", "2025-03-14T11:00:00.000"}});
    EXPECT_NE(deletions.current(store).find("jobs/b"), nullptr);
    store.forgetDeletions({{"clients", "a"}});
    EXPECT_EQ(deletions.current(store).find("clients/a"), nullptr);
}

struct TwoDevices {
    SharedFolder folder;
    SyncDevice a{folder.path(), "A"};
    SyncDevice b{folder.path(), "B"};
    TwoDevices()
    {
        a.sync().ensureManifest();
        b.sync().ensureManifest();
        EXPECT_TRUE(a.sync().approveDevice(b.id()));
    }
};

TEST(SyncDeletions, ADeletedRecordIsDeletedOnTheOtherDeviceAndDoesNotComeBack)
{
    TwoDevices d;
    const Client client =
        ClientService(d.a.store()).create("Ada", "Lovelace", "ada@example.com", "", ClientType::residential);
    d.a.sync().syncNow();
    d.b.sync().syncNow();
    ASSERT_FALSE(d.b.text("clients", client.id).empty());

    ClientService(d.a.store()).remove(client.id);
    EXPECT_TRUE(d.a.store().deletionTime("clients", client.id));
    // A's import of B's snapshot, which still holds the client, does not bring it back.
    EXPECT_EQ(d.a.sync().syncNow(), 0);
    EXPECT_TRUE(d.a.text("clients", client.id).empty());

    EXPECT_EQ(d.b.sync().syncNow(), 1);
    EXPECT_TRUE(d.b.text("clients", client.id).empty());
    EXPECT_EQ(d.b.sync().lastImport().removed, 1);
    EXPECT_TRUE(d.b.store().deletionTime("clients", client.id)); // B keeps the deletion and carries it on

    for (int round = 0; round < 2; ++round) {
        d.a.sync().syncNow();
        d.b.sync().syncNow();
    }
    EXPECT_TRUE(d.a.text("clients", client.id).empty());
    EXPECT_TRUE(d.b.text("clients", client.id).empty());
}

TEST(SyncDeletions, AnEditMadeAfterTheDeletionWinsOverIt)
{
    TwoDevices d;
    d.a.put("clients", clientRecord("c-1", "2025-03-14T08:00:00.000"));
    d.a.sync().syncNow();
    d.b.sync().syncNow();
    d.a.store().removeMany("clients", {"c-1"});
    d.a.store().recordDeletions({{"clients", "c-1", "2025-03-14T09:00:00.000"}});
    d.b.put("clients", clientRecord("c-1", "2025-03-14T10:00:00.000", "Edited"));
    d.a.sync().syncNow();
    d.b.sync().syncNow();
    d.a.sync().syncNow();
    for (SyncDevice* device : {&d.a, &d.b})
        EXPECT_EQ(StorageService::decode(device->text("clients", "c-1"))["firstName"], "Edited");
}

TEST(SyncDeletions, OnlyRecentDeletionsTravelAfterTheCollectionsAndClearingRecordsNone)
{
    TwoDevices d;
    d.a.put("clients", clientRecord("c-1", "2025-03-14T08:00:00.000"));
    d.a.put("notes", noteRecord("n-1", "2025-03-14T08:00:00.000"));
    const DateTime now = DateTime::now();
    d.a.store().recordDeletions({{"jobs", "recent", now.addDays(-89).toIsoString()},
                                 {"jobs", "expired", now.addDays(-91).toIsoString()},
                                 {"jobs", "unreadable", "yesterday"}});
    d.a.sync().exportData();
    EXPECT_EQ(d.a.store().deletionCount(), 1u); // the expired and the unreadable ones are forgotten

    QFile file(d.folder.file(SyncService::snapshotFileName(d.a.id())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    const RecordMap snapshot = json::parseBounded(text);
    EXPECT_EQ(text, snapshot.dump(2)); // written as the rest of the snapshot is
    std::vector<std::string> keys;
    for (const auto& [key, value] : snapshot.items())
        keys.push_back(key);
    EXPECT_EQ(keys.back(), "signature");           // which signs everything before it
    EXPECT_EQ(keys[keys.size() - 2], "deletions"); // after the collections, which keep their places
    EXPECT_EQ(std::vector<std::string>(keys.end() - 10, keys.end() - 2),
              (std::vector<std::string>{"clients", "properties", "jobs", "invoices", "notes", "cleaners",
                                        "service_catalog", "recurring_jobs"}));
    EXPECT_EQ(snapshot["deletions"], RecordMap::array({deletion("recent", now.addDays(-89).toIsoString(), "jobs")}));

    SeedService(d.a.store()).clearAll();
    EXPECT_EQ(d.a.store().deletionCount(), 1u);
    EXPECT_FALSE(d.a.store().deletionTime("clients", "c-1"));
}

} // namespace
} // namespace brightwick::test
