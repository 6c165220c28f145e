// The merge decisions alone, over a map of stored texts: no store, no files.
#include <gtest/gtest.h>

#include <map>

#include "services/snapshot_merger.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

class MapRecords final : public RecordSource {
public:
    std::map<std::pair<QString, QString>, std::string> texts;

    std::optional<std::string> storedText(const QString& collection, const QString& id) const override
    {
        const auto it = texts.find({collection, id});
        if (it == texts.end())
            return std::nullopt;
        return it->second;
    }
};

RecordMap document(const std::vector<RecordMap>& notes, const std::vector<RecordMap>& clients = {})
{
    return RecordMap{{"deviceId", "other"}, {"clients", clients}, {"notes", notes}};
}

TEST(SnapshotMerger, PlansTheWritesWithoutTouchingAStore)
{
    MapRecords stored;
    stored.texts[{"notes", "kept"}] = StorageService::encode(noteRecord("kept", "2025-03-14T12:00:00.000"));
    stored.texts[{"notes", "older"}] = StorageService::encode(noteRecord("older", "2025-03-14T08:00:00.000"));
    const RecordMap newer = noteRecord("older", "2025-03-14T09:00:00.000", "newer");
    const RecordMap fresh = clientRecord("c-1", "2025-03-14T09:00:00.000");
    RecordMap broken = clientRecord("c-2", "2025-03-14T09:00:00.000");
    broken.erase("email");

    const SnapshotMerger merger(DateTime::fromLocal(2025, 3, 14, 12));
    const MergePlan plan = merger.plan(
        document({noteRecord("kept", "2025-03-14T11:00:00.000"), newer, RecordMap{{"id", 5}}}, {fresh, broken}),
        stored);
    EXPECT_EQ(plan.result.merged, 2);
    EXPECT_EQ(plan.result.rejected, 2);
    EXPECT_EQ(plan.result.future, 0);
    ASSERT_EQ(plan.writes.size(), 2u); // clients, then notes: snapshot order
    EXPECT_EQ(plan.writes[0].collection, "clients");
    EXPECT_EQ(plan.writes[0].records,
              (std::vector<std::pair<QString, std::string>>{{"c-1", StorageService::encode(fresh)}}));
    EXPECT_EQ(plan.writes[1].collection, "notes");
    EXPECT_EQ(plan.writes[1].records,
              (std::vector<std::pair<QString, std::string>>{{"older", StorageService::encode(newer)}}));
}

TEST(SnapshotMerger, ADayAfterThisDevicesClockIsTheLatestAcceptedTime)
{
    const DateTime now = DateTime::fromUtc(2025, 3, 14, 12);
    struct Case {
        std::string updatedAt;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"2025-03-15T12:00:00.000Z", true},      {"2025-03-15T12:00:00.000001Z", false},
        {"2025-03-15T13:00:00.000+01:00", true}, // the same instant, written with an offset
        {"2100-01-01T00:00:00.000", false},      {"+099999-01-01T00:00:00.000", false},
        {"1999-01-01T00:00:00.000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updatedAt);
        const MergePlan plan = SnapshotMerger(now).plan(document({noteRecord("n", c.updatedAt)}), MapRecords{});
        EXPECT_EQ(plan.result.merged, c.accepted ? 1 : 0);
        EXPECT_EQ(plan.result.future, c.accepted ? 0 : 1);
    }
    // A record without a time stamp is no record from the future.
    EXPECT_EQ(SnapshotMerger(now).plan(document({RecordMap{{"id", "plain"}}}), MapRecords{}).result.merged, 1);
}

TEST(SnapshotMerger, StoredValuesThatAreNotTextAreNeverReplaced)
{
    MapRecords stored;
    stored.texts[{"notes", "odd"}] = std::string(); // stored, but not text
    const MergePlan plan =
        SnapshotMerger(DateTime::now()).plan(document({noteRecord("odd", "2025-03-14T10:00:00.000")}), stored);
    EXPECT_EQ(plan.result.merged, 0);
    EXPECT_TRUE(plan.writes.empty());
}

// A large snapshot merged in slices, each slice's bytes given back once it is stored: every record is
// stored as the document holds it, although the bytes of the slices before it now read as zeros.
TEST(SnapshotMerger, ASnapshotMergedInSlicesThatGiveBackTheirBytesStoresEveryRecord)
{
    constexpr int kNotes = 12000; // about 6 MB indented: a buffer large enough to give back
    std::vector<RecordMap> notes;
    for (int i = 0; i < kNotes; ++i)
        notes.push_back(noteRecord("n-" + std::to_string(i), "2025-03-14T09:00:00.000",
                                   std::string(300, static_cast<char>('a' + i % 26))));
    const std::string text = document(notes).dump(2);
    const auto bytes = json::PaddedBytes::copyOf(text);
    ASSERT_GE(bytes->size(), std::size_t{4} << 20);
    const json::ScannedDocument scanned = json::scanDocument(bytes, SnapshotMerger::collectionNames());

    MapRecords stored;
    const SnapshotMerger merger(DateTime::fromLocal(2025, 3, 14, 12));
    int merged = 0;
    for (const SnapshotMerger::Slice& slice : SnapshotMerger::slices(scanned, 1000)) {
        const MergePlan plan = merger.plan(scanned, stored, nullptr, &slice);
        merged += plan.result.merged;
        for (const CollectionTexts& writes : plan.writes)
            for (const auto& [id, record] : writes.records)
                stored.texts[{writes.collection, id}] = record;
        SnapshotMerger::giveBack(scanned, slice);
    }
    EXPECT_EQ(merged, kNotes);
    ASSERT_EQ(stored.texts.size(), static_cast<std::size_t>(kNotes));
    for (int i = 0; i < kNotes; i += 997) {
        const auto id = QString::fromStdString("n-" + std::to_string(i));
        EXPECT_EQ(RecordMap::parse(stored.texts.at({"notes", id})), notes[static_cast<std::size_t>(i)]) << i;
    }
    // The bytes were given back: the middle of the text now reads as zeros.
    EXPECT_EQ(bytes->view()[bytes->size() / 2], '\0');
}

} // namespace
} // namespace brightwick::test
