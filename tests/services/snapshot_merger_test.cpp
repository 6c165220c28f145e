// The merge decisions alone, over a map of stored texts: no store, no files.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "models/invoice.h"
#include "services/snapshot_merger.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

// Keeps stored texts and known deletions in two maps, so that a merge can be planned without a
// database. The tests below build a snapshot, hand it to SnapshotMerger with a source such as this
// one, and check the returned plan, which lists writes, removals, deletions and counts. The merger
// sees the source as const, so nothing planned reaches these maps unless a test copies it there,
// as the slice test does. The later tests plan the same scanned snapshot on one thread and on
// several, and compare the plans as text.
class MapRecords final : public RecordSource {
public:
    std::map<std::pair<QString, QString>, std::string> texts;
    std::map<std::string, std::string> deleted; // "collection/id" -> time

    // Returns nullopt for an id that is not held, and a copy of the text otherwise. The two
    // answers must stay distinct: an id held with a text that cannot be used still counts as
    // stored.
    std::optional<std::string> storedText(const QString& collection, const QString& id) const override
    {
        const auto it = texts.find({collection, id});
        if (it == texts.end())
            return std::nullopt;
        return it->second;
    }
    void forEachDeletion(const std::function<void(std::string_view, std::string_view)>& visit) const override
    {
        for (const auto& [key, time] : deleted)
            visit(key, time);
    }
};

// Both lists are present even when empty, and "clients" comes before "notes", which is the order
// in which the first test expects the writes.
RecordMap document(const std::vector<RecordMap>& notes, const std::vector<RecordMap>& clients = {})
{
    return RecordMap{{"deviceId", "other"}, {"clients", clients}, {"notes", notes}};
}

TEST(SnapshotMerger, PlansTheWritesWithoutTouchingAStore)
{
    // "kept" is stored at 12:00 and arrives dated 11:00, so it is passed over without being
    // counted. "older" is stored at 08:00 and arrives dated 09:00, so it is written.
    MapRecords stored;
    stored.texts[{"notes", "kept"}] = StorageService::encode(noteRecord("kept", "2025-03-14T12:00:00.000"));
    stored.texts[{"notes", "older"}] = StorageService::encode(noteRecord("older", "2025-03-14T08:00:00.000"));
    const RecordMap newer = noteRecord("older", "2025-03-14T09:00:00.000", "newer");
    const RecordMap fresh = clientRecord("c-1", "2025-03-14T09:00:00.000");
    // Without "email" a client cannot be read as one. This record and the note whose id is the
    // number 5 make up the two rejected ones, while "c-1" and "older" are the two merged.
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
    // The clock is given in UTC because the limit is tested to the microsecond: 12:00Z on the 14th
    // allows up to and including 12:00Z on the 15th. The cases without a zone lie many years from
    // the limit, so the time zone of the machine cannot change their outcome.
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
        // With nothing stored, the time stamp alone decides: an accepted note is merged as new,
        // and a refused one is counted under "future" and not under "merged".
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
    // The incoming note is well formed and dated before the present clock, so neither its content
    // nor the time limit holds it back. What does is that its id is already taken in the store.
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
    // The letter changes with the index, so a record stored under a neighbour's id, or one read
    // from bytes already given back, would not compare equal below.
    for (int i = 0; i < kNotes; ++i)
        notes.push_back(noteRecord("n-" + std::to_string(i), "2025-03-14T09:00:00.000",
                                   std::string(300, static_cast<char>('a' + i % 26))));
    const std::string text = document(notes).dump(2);
    const auto bytes = json::PaddedBytes::copyOf(text);
    ASSERT_GE(bytes->size(), std::size_t{4} << 20);
    const json::ScannedDocument scanned = json::scanDocument(bytes, SnapshotMerger::collectionNames());

    // Filled as the slices go, so each slice is planned against what the slices before it have
    // written, as it would be over a real store.
    MapRecords stored;
    const SnapshotMerger merger(DateTime::fromLocal(2025, 3, 14, 12));
    int merged = 0;
    for (const SnapshotMerger::Slice& slice : SnapshotMerger::slices(scanned, 1000)) {
        // The plan covers this slice's records alone, so its count has to be added to those of the
        // other slices to reach the total.
        const MergePlan plan = merger.plan(scanned, stored, nullptr, &slice);
        merged += plan.result.merged;
        for (const CollectionTexts& writes : plan.writes)
            for (const auto& [id, record] : writes.records)
                stored.texts[{writes.collection, id}] = record;
        // This must come after the copying above. From here on the slice's part of the buffer may
        // read as zeros, so its records could not be planned again from the scanned document.
        SnapshotMerger::giveBack(scanned, slice);
    }
    EXPECT_EQ(merged, kNotes);
    ASSERT_EQ(stored.texts.size(), static_cast<std::size_t>(kNotes));
    // Thirteen samples, from 0 to 11964, reach from the first records to the last ones. They are
    // compared after parsing, so differences in spacing between the indented snapshot and the
    // stored text do not matter.
    for (int i = 0; i < kNotes; i += 997) {
        const auto id = QString::fromStdString("n-" + std::to_string(i));
        EXPECT_EQ(RecordMap::parse(stored.texts.at({"notes", id})), notes[static_cast<std::size_t>(i)]) << i;
    }
    // The bytes were given back: the middle of the text now reads as zeros.
    EXPECT_EQ(bytes->view()[bytes->size() / 2], '\0');
}

// An invoice over 100.0 with a single payment of 10.0. Two versions made with different payment
// ids each hold a payment the other lacks, while the same three arguments give the same record
// again. The time must be one that parses, since the result is dereferenced without a check.
RecordMap invoiceRecord(const std::string& id, const std::string& updatedAt, const std::string& paymentId)
{
    Invoice invoice;
    invoice.id = QString::fromStdString(id);
    invoice.invoiceNumber = "INV-" + invoice.id;
    invoice.clientId = "c-1";
    invoice.total = 100.0;
    invoice.status = InvoiceStatus::sent;
    invoice.dueDate = DateTime::fromLocal(2025, 4, 1);
    invoice.createdAt = DateTime::fromLocal(2025, 1, 1);
    invoice.updatedAt = *DateTime::parse(std::string_view(updatedAt));
    invoice.payments.push_back(Payment{.id = QString::fromStdString(paymentId),
                                       .invoiceId = invoice.id,
                                       .amount = 10.0,
                                       .receivedAt = DateTime::fromLocal(2025, 3, 1)});
    return invoice.toJson();
}

// Times on the day of the fixture's clock: at(9) gives "2025-03-14T09:00:00.000". The leading zero
// keeps the hour at two digits, and the hour should stay between 0 and 23.
std::string at(int hour)
{
    return "2025-03-14T" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + ":00:00.000";
}

// The whole plan as text, so that two plans compare at once and a difference shows where it is.
std::string describe(const MergePlan& plan)
{
    std::ostringstream out;
    // Everything is printed in the order the plan holds it, so two plans with the same records in
    // a different order count as different too.
    for (const CollectionTexts& writes : plan.writes) {
        out << "write " << writes.collection.toStdString() << '\n';
        for (const auto& [id, text] : writes.records)
            out << "  " << id.toStdString() << ' ' << text << '\n';
    }
    for (const auto& [collection, ids] : plan.removals) {
        out << "remove " << collection.toStdString() << ':';
        for (const QString& id : ids)
            out << ' ' << id.toStdString();
        out << '\n';
    }
    for (const DeletionRecord& deletion : plan.deletions)
        out << "deletion " << deletion.collection.toStdString() << '/' << deletion.id.toStdString() << ' '
            << deletion.deletedAt << '\n';
    out << "merged " << plan.result.merged << " removed " << plan.result.removed << " rejected " << plan.result.rejected
        << " future " << plan.result.future << '\n';
    return out.str();
}

// A snapshot and the stored records it meets, with a case of every way a record is decided. The threads
// prepare the records ahead of the pass that takes them one after another; that pass alone knows of an
// earlier version in the list and of deletions, so the repeated ids and the deleted records are where
// what the threads prepared must give way.
class PlannedOnThreads : public ::testing::Test {
protected:
    // Works in three steps: fill the stored side, write a snapshot and scan it, then add records
    // to the scanned lists that a snapshot written from valid values could not contain. The counts
    // checked in the first test below depend on every record here, so adding one means working
    // them out again.
    void SetUp() override
    {
        // Used twice, as the stored version and as the last incoming invoice. By then an earlier
        // entry for the same id has been accepted, so although this text equals the stored one it
        // must not be passed over as unchanged.
        const RecordMap flipStored = invoiceRecord("inv-flip", at(10), "p-1");
        RecordMap brokenClient = clientRecord("c-broken", at(9));
        brokenClient.erase("email");
        // Unlike "c-broken", this client has a stored version, dated 08:00. Being newer than that
        // does not help a record that cannot be read.
        RecordMap brokenNewer = clientRecord("c-broken-newer", at(9));
        brokenNewer.erase("email");
        keep("clients", clientRecord("c-same", at(8)));
        keep("clients", clientRecord("c-broken-newer", at(8)));
        keep("invoices", invoiceRecord("inv-pay", at(10), "p-1"));
        keep("invoices", invoiceRecord("inv-older-pay", at(10), "p-1"));
        keep("invoices", flipStored);
        keep("invoices", invoiceRecord("inv-same", at(10), "p-1"));
        keep("notes", noteRecord("same", at(10)));
        keep("notes", noteRecord("newer", at(8)));
        keep("notes", noteRecord("older", at(10)));
        keep("notes", noteRecord("tie", at(10), "mine"));
        keep("notes", noteRecord("untimed", at(8)));
        keep("notes", noteRecord("bad-time", at(8)));
        keep("notes", RecordMap{{"id", "stored-untimed"}, {"body", "old"}});
        keep("notes", noteRecord("versus-stored", at(8), "A"));
        keep("notes", noteRecord("deleted-old", at(8)));
        keep("notes", noteRecord("deleted-revived", at(8)));
        keep("notes", noteRecord("future-stored", at(8)));
        keep("notes", noteRecord("broken-1", at(8)));
        // These deletions are known on this device and are not in the snapshot. At 10:00 they fall
        // between the two incoming versions: "known-gone" arrives dated 09:00 and "known-back"
        // dated 11:00.
        map.deleted["notes/known-gone"] = at(10);
        map.deleted["notes/known-back"] = at(10);

        // The order matters for ids that occur more than once. "twice" comes with its later
        // version second and "back" with its earlier one second. "versus-stored" runs through A,
        // B, A and C at 08:00, 09:00, 08:00 and 11:00, so its second A equals the stored text but
        // has to be measured against B.
        const std::vector<RecordMap> notes{
            noteRecord("same", at(10)),
            noteRecord("twice", at(9), "first"),
            noteRecord("newer", at(9)),
            noteRecord("back", at(10), "first"),
            noteRecord("older", at(9)),
            noteRecord("tie", at(10), "theirs"),
            noteRecord("versus-stored", at(8), "A"), // the stored text
            RecordMap{{"id", "untimed"}, {"body", "x"}},
            noteRecord("bad-time", "not a time"),
            RecordMap{{"id", "fresh-untimed"}},
            noteRecord("stored-untimed", at(11)),
            noteRecord("versus-stored", at(9), "B"),
            noteRecord("twice-future", at(9)),
            noteRecord("deleted-old", "2025-03-14T08:30:00.000"),
            noteRecord("deleted-revived", at(10)),
            noteRecord("known-gone", at(9)),
            noteRecord("versus-stored", at(8), "A"), // the stored text again, older than "B"
            noteRecord("known-back", at(11)),
            noteRecord("future", "2025-03-20T00:00:00.000"),
            noteRecord("future-stored", "2025-03-20T00:00:00.000"),
            noteRecord("twice", at(10), "second"),
            noteRecord("back", at(9), "second"),
            RecordMap{{"id", std::string(256, 'x')}, {"updatedAt", at(9)}},
            RecordMap{{"id", 5}},
            RecordMap(7),
            noteRecord("twice-future", "2025-03-20T00:00:00.000"),
            noteRecord("versus-stored", at(11), "C"),
        };
        // "inv-pay" is later than its stored version and "inv-older-pay" earlier, and both bring
        // payment "p-2" where the store holds "p-1". "inv-same" matches the stored record exactly.
        const std::vector<RecordMap> invoices{
            invoiceRecord("inv-flip", at(9), "p-2"), // merged with the stored version's payments
            invoiceRecord("inv-pay", at(11), "p-2"),
            invoiceRecord("inv-older-pay", at(9), "p-2"),
            invoiceRecord("inv-new", at(9), "p-1"),
            invoiceRecord("inv-same", at(10), "p-1"),
            flipStored, // later than the merged version accepted above: replaces it
        };
        // Both deletions are dated 09:00. "deleted-old" arrives dated 08:30 and is outlived by its
        // deletion, which also removes the stored 08:00 version; "deleted-revived" arrives dated
        // 10:00, after its deletion.
        const RecordMap snapshot{
            {"deviceId", "other"},
            {"clients", {clientRecord("c-new", at(9)), brokenClient, brokenNewer, clientRecord("c-same", at(8))}},
            {"invoices", invoices},
            {"notes", notes},
            {"deletions",
             {RecordMap{{"collection", "notes"}, {"id", "deleted-old"}, {"deletedAt", at(9)}},
              RecordMap{{"collection", "notes"}, {"id", "deleted-revived"}, {"deletedAt", at(9)}}}},
        };
        scanned = json::scanDocument(json::PaddedBytes::copyOf(snapshot.dump(2)), SnapshotMerger::collectionNames());
        // Texts the scan does not check and the reading of a record refuses.
        for (json::ScannedList& list : scanned.lists) {
            if (list.name != "notes")
                continue;
            // "broken-1" is dated later than its stored version, so only its unreadable body can
            // keep it out. "broken-2" has neither a time nor a stored version.
            for (const auto& [id, text] :
                 {std::pair<std::string, std::string>{"broken-1",
                                                      R"({"id":"broken-1","updatedAt":")" + at(9) + R"(","body":tru})"},
                  {"broken-2", R"({"id":"broken-2","body":"unterminated})"}}) {
                // The scanned record holds views, so the text and the id are kept in the document
                // itself and live as long as its lists. This relies on ownedTexts not moving its
                // strings when more are added.
                const std::string_view ownText = scanned.ownedTexts.emplace_back(text);
                const std::string_view ownId = scanned.ownedTexts.emplace_back(id);
                // Both go in at the same place, so "broken-2" ends up ahead of "broken-1".
                // Standing among readable notes, they also show that the records after them are
                // still taken in.
                list.records.insert(
                    list.records.begin() + 3,
                    json::ScannedRecord{ownText, ownId, json::ScannedRecord::Id::text,
                                        id == "broken-1" ? DateTime::parse(std::string_view(at(9))) : std::nullopt});
            }
        }
    }

    // Files the record under its own "id", which has to be present and a text, or the look-up
    // throws. The text is encoded as the store would encode it, so an identical incoming record
    // can be recognised as unchanged.
    void keep(const QString& collection, const RecordMap& record)
    {
        map.texts[{collection, QString::fromStdString(record.at("id").get<std::string>())}] =
            StorageService::encode(record);
    }

    // Builds a new merger for each call over the same scanned document and clock, so two plans can
    // differ only by threads, source or slice. Without a slice the whole snapshot is planned.
    MergePlan planOn(WorkThreads& threads, const RecordSource& source, const SnapshotMerger::Slice* slice = nullptr)
    {
        return SnapshotMerger(now, &threads).plan(scanned, source, nullptr, slice);
    }

    // At noon on the 14th the latest accepted time is noon on the 15th. Every at() time used here
    // is well before that, and the records dated the 20th are beyond it.
    const DateTime now = DateTime::fromLocal(2025, 3, 14, 12);
    MapRecords map;
    json::ScannedDocument scanned;
};

TEST_F(PlannedOnThreads, ThePlanIsTheOneThreadsPlanForEveryKindOfRecord)
{
    WorkThreads one(1);
    // The counts are pinned as well as compared, because a mistake shared by one thread and
    // several would leave the two plans equal. The three future records are "future",
    // "future-stored" and the second "twice-future"; the one removal is "deleted-old".
    const MergePlan alone = planOn(one, map);
    // What one thread plans, which the others must match.
    EXPECT_EQ(alone.result.merged, 17);
    EXPECT_EQ(alone.result.removed, 1);
    EXPECT_EQ(alone.result.rejected, 7);
    EXPECT_EQ(alone.result.future, 3);
    const std::string text = describe(alone);
    // Checks two ids that are decided more than once: "inv-flip" must end as the text that was
    // stored to begin with, and "versus-stored" as C, the last and latest of its versions.
    EXPECT_NE(text.find("inv-flip " + StorageService::encode(invoiceRecord("inv-flip", at(10), "p-1"))),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(versus-stored {"id":"versus-stored","body":"C")"), std::string::npos) << text;

    for (const unsigned count : {2u, 3u, 8u}) {
        SCOPED_TRACE(count);
        WorkThreads several(count, 1);
        // Without this, a pool that came up with fewer threads would let the comparison pass while
        // showing nothing about work done in parallel.
        ASSERT_EQ(several.count(), count);
        EXPECT_EQ(describe(planOn(several, map)), text);
        // In slices, whose records are cut into batches at other places.
        for (const SnapshotMerger::Slice& slice : SnapshotMerger::slices(scanned, 7))
            EXPECT_EQ(describe(planOn(several, map, &slice)), describe(planOn(one, map, &slice)));
    }
}

// The same over a store, whose texts the threads look up in place.
TEST_F(PlannedOnThreads, ThePlanOverAStoreIsTheOneThreadsPlan)
{
    TempStore temp;
    StorageService& store = temp.store();
    // Grouped by collection first, because putTexts takes the records of one collection at a time.
    std::map<QString, std::vector<std::pair<QString, std::string>>> texts;
    for (const auto& [key, text] : map.texts)
        texts[key.first].emplace_back(key.second, text);
    for (const auto& [collection, records] : texts)
        store.putTexts(collection, records);
    std::vector<DeletionRecord> deletions;
    // The keys have the form "collection/id", so "notes/known-gone" gives "known-gone". The
    // collection is written out as "notes" because the fixture's deletions are all of notes.
    for (const auto& [key, time] : map.deleted)
        deletions.push_back({"notes", QString::fromStdString(key.substr(key.find('/') + 1)), time});
    store.recordDeletions(deletions);

    WorkThreads one(1);
    WorkThreads several(4, 1);
    const std::string alone = describe(planOn(one, StoreRecords(store)));
    // Ties the two sources together: the store must lead to the same plan as the map, so the
    // counts checked in the test above hold for it too.
    EXPECT_EQ(alone, describe(planOn(one, map)));
    EXPECT_EQ(describe(planOn(several, StoreRecords(store))), alone);
}

// A look-up that fails on a thread is met again by the pass that takes the records in, where it fails as
// it would on one thread: the plan fails when that pass needs the record, and not when it passes the
// record over (a deletion newer than the incoming version).
TEST(PlannedOnThreadsFailures, ALookUpThatFailsFailsThePlanOnlyWhereOneThreadsPlanFails)
{
    // Finds nothing stored for the other ids, so every "n-" note is new and the note "boom-9"
    // alone makes a look-up throw.
    struct Failing final : RecordSource {
        std::optional<std::string> storedText(const QString&, const QString&) const override { return std::nullopt; }
        std::optional<std::string_view> storedView(const QString&, std::string_view id, std::string&) const override
        {
            if (id.starts_with("boom"))
                throw std::runtime_error("the store failed");
            return std::nullopt;
        }
    } failing;
    const DateTime now = DateTime::fromLocal(2025, 3, 14, 12);
    // The same pools serve both rounds. The round without a deletion comes first and throws, so
    // the second round also shows that the pools can still plan after a failure.
    WorkThreads one(1);
    WorkThreads several(4, 1);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        std::vector<RecordMap> notes;
        for (int i = 0; i < 16; ++i)
            notes.push_back(noteRecord((i == 9 ? "boom-" : "n-") + std::to_string(i), at(9)));
        RecordMap snapshot = document(notes);
        // The deletion is dated 10:00 and the note 09:00, so the pass drops "boom-9" without
        // needing its stored text. That leaves 15 of the 16 notes to merge.
        if (deleted)
            snapshot["deletions"] = {RecordMap{{"collection", "notes"}, {"id", "boom-9"}, {"deletedAt", at(10)}}};
        const json::ScannedDocument scanned =
            json::scanDocument(json::PaddedBytes::copyOf(snapshot.dump()), SnapshotMerger::collectionNames());
        if (deleted) {
            const MergePlan alone = SnapshotMerger(now, &one).plan(scanned, failing);
            EXPECT_EQ(alone.result.merged, 15);
            EXPECT_EQ(describe(SnapshotMerger(now, &several).plan(scanned, failing)), describe(alone));
        } else {
            EXPECT_THROW(SnapshotMerger(now, &one).plan(scanned, failing), std::runtime_error);
            // An exception raised during a look-up on a worker thread must reach the caller of
            // plan as the same type, and not end the program or get lost with the batch.
            EXPECT_THROW(SnapshotMerger(now, &several).plan(scanned, failing), std::runtime_error);
        }
    }
}

} // namespace
} // namespace brightwick::test
