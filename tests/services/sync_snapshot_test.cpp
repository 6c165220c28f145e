// Snapshot export, import and merge between devices that share a folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "support/box_bytes.h"
#include "support/io_faults.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

// Collection names as the store takes them; the same words are the keys of the record lists in a
// snapshot document.
const QString kClients = QStringLiteral("clients");
const QString kNotes = QStringLiteral("notes");

// Parses the whole file strictly, so a torn or malformed file ends the calling test with an
// exception instead of giving an empty document.
RecordMap readJson(const QString& path)
{
    return RecordMap::parse(readFileBytes(path.toStdString()));
}

// Builds by hand what another device might have left in the folder. It has no signature, export
// time or version and just two of the collections, so tests using it also rely on the merge
// accepting a document where the other lists are absent.
RecordMap snapshotDocument(const std::string& deviceId, const std::vector<RecordMap>& notes,
                           const std::vector<RecordMap>& clients = {})
{
    RecordMap doc = RecordMap::object();
    // An empty id leaves the key out altogether, which is how a test gets an anonymous snapshot
    // rather than one whose id is an empty text.
    if (!deviceId.empty())
        doc["deviceId"] = deviceId;
    doc["clients"] = clients;
    doc["notes"] = notes;
    return doc;
}

void writeJson(const QString& path, const RecordMap& value)
{
    writeFileBytes(path.toStdString(), value.dump(2));
}

// The first device founds the group; the others register and are approved by it.
void formGroup(std::vector<SyncDevice*> devices)
{
    // The order matters: the first device must find no manifest in order to found the group, and
    // each other device must have registered itself before the founder can approve its id.
    devices.front()->sync().ensureManifest();
    for (std::size_t i = 1; i < devices.size(); ++i) {
        devices[i]->sync().ensureManifest();
        // ASSERT_TRUE may only stand in a function returning void, and a failure here ends this
        // helper alone, not the test that called it.
        ASSERT_TRUE(devices.front()->sync().approveDevice(devices[i]->id()));
    }
}

TEST(SyncSnapshot, ExportWritesTheWholeDocumentIndentedAndAtomically)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "Front desk");
    // Stored in the order c-2, c-1, while the checks below expect c-1 first, so an export in order
    // of insertion would be noticed. The name holds a quote, a backslash and a tab, each of which
    // has to be escaped in the file.
    a.put(kClients, clientRecord("c-2", "2025-03-14T09:05:07.250", "Zoë \"Z\" \\ \t"));
    a.put(kClients, clientRecord("c-1", "2025-03-14T09:05:07.250431"));
    // Notes are stored unchecked: odd shapes must come out exactly as nlohmann indents them.
    a.put(kNotes, RecordMap::parse(R"({"id":"n-1","nested":{"empty":{},"list":[],"deep":[[1,[2,{}]],{"a":null}]},)"
                                   R"("numbers":[120.0,-0.5,1e+300,0,-7,3.25e-05],"flags":[true,false],)"
                                   R"("text":"caf\u00e9 \u0001 / ✓","unknownKey":{"x":"y"}})"));
    // Nothing so far has needed a device id, so the export itself has to create and save the one
    // that is read back below.
    EXPECT_FALSE(a.store().getSetting("sync_device_id"));

    a.sync().exportData();

    const QString id = *a.store().getSetting("sync_device_id");
    EXPECT_TRUE(SyncService::isPlainDeviceId(id));
    const QString path = folder.file("brightwick_" + id + ".json");
    const std::string text = readFileBytes(path.toStdString());
    const RecordMap doc = RecordMap::parse(text);
    // Parsing and dumping again gives the same bytes only if the export used the indentation,
    // escapes and number forms of dump(2): 120.0 must not become 120, and an empty list must stay
    // [] on one line.
    EXPECT_EQ(text, doc.dump(2));

    std::vector<std::string> keys;
    for (const auto& item : doc.items())
        keys.push_back(item.key());
    // The order of the keys is checked, not just their presence. The extra parentheses keep the
    // preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "deviceName", "exportedAt", "version", "clients",
                                              "properties", "jobs", "invoices", "notes", "cleaners", "service_catalog",
                                              "recurring_jobs", "signature"})); // last: it signs everything before it
    EXPECT_EQ(doc["deviceId"], id.toStdString());
    EXPECT_EQ(doc["deviceName"], "Front desk");
    EXPECT_EQ(doc["version"], "1.0.8");
    const auto exportedAt = DateTime::parse(doc["exportedAt"].get<std::string>());
    ASSERT_TRUE(exportedAt);
    EXPECT_TRUE(exportedAt->isUtc());
    // The export stamped the file moments ago, so a minute is ample for a slow run and still far
    // less than the hours by which a mix-up of local time and UTC would be off here.
    EXPECT_LT(std::llabs(exportedAt->toMSecsSinceEpoch() - DateTime::now().toMSecsSinceEpoch()), 60'000);

    // Records as stored, in the store's order.
    ASSERT_EQ(doc["clients"].size(), 2u);
    EXPECT_EQ(StorageService::encode(doc["clients"][0]), *a.store().getText(kClients, "c-1"));
    EXPECT_EQ(StorageService::encode(doc["clients"][1]), *a.store().getText(kClients, "c-2"));
    EXPECT_EQ(StorageService::encode(doc["notes"][0]), *a.store().getText(kNotes, "n-1"));
    // A collection without records is still written, as an empty list, so the set of keys does not
    // depend on what the store holds.
    EXPECT_EQ(doc["jobs"], RecordMap::array());

    // Only the snapshot, its journal (started anew, sync_journal.h) and the manifest are left: no
    // temporary was left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"brightwick_" + id + ".journal", "brightwick_" + id + ".json", "sync-manifest.json"}));
    const auto lastSynced = a.sync().lastSynced();
    ASSERT_TRUE(lastSynced);
    // The last sync time is kept as local wall clock time without an offset, unlike exportedAt in
    // the snapshot, which is UTC.
    EXPECT_FALSE(DateTime::parse(*lastSynced)->isUtc());
}

TEST(SyncSnapshot, DeviceNameFallsBackToUnknownButKeepsAnEmptyName)
{
    // The optional tells two states apart: nullopt is a name that was never set and is written as
    // Unknown, while an empty text was set on purpose and is written as it is.
    for (const auto& [stored, written] :
         std::vector<std::pair<std::optional<QString>, std::string>>{{std::nullopt, "Unknown"}, {"", ""}}) {
        SharedFolder folder;
        SyncDevice a(folder.path());
        if (stored)
            a.sync().setDeviceName(*stored);
        a.sync().exportData();
        EXPECT_EQ(readJson(folder.file(SyncService::snapshotFileName(a.id())))["deviceName"], written);
    }
}

TEST(SyncSnapshot, DeviceIdThatCannotNameAFileIsReplaced)
{
    // The flag says whether the stored id survives. Letters, digits and hyphens are kept; an empty
    // id, or one with a slash, a dot, a space or letters outside ASCII, is replaced, because the
    // id becomes part of a file name in the shared folder.
    const std::vector<std::pair<QString, bool>> cases{{"", false},         {"../../outside", false}, {"a b", false},
                                                      {"x/y", false},      {"id.json", false},       {"ÄÖ", false},
                                                      {"3f2a-OK-99", true}};
    for (const auto& [stored, kept] : cases) {
        SharedFolder folder;
        SyncDevice a(folder.path());
        a.store().setSetting("sync_device_id", stored);
        const QString id = a.id();
        EXPECT_EQ(id == stored, kept) << stored.toStdString();
        EXPECT_TRUE(SyncService::isPlainDeviceId(id));
        // The replacement is saved over the unusable setting. If it were only returned, each call
        // could make another id and the device would leave a new snapshot file behind every time.
        EXPECT_EQ(a.store().getSetting("sync_device_id"), id);
        EXPECT_EQ(a.id(), id); // stable from then on
        a.sync().exportData();
        EXPECT_TRUE(QFile::exists(folder.file("brightwick_" + id + ".json")));
    }
}

TEST(SyncSnapshot, TwoDevicesEndWithTheUnionAndADeletedRecordComesBack)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "A");
    SyncDevice b(folder.path(), "B");
    // The approval has to come first: once the folder has a manifest, an import merges only the
    // snapshots of approved devices.
    formGroup({&a, &b});
    a.put(kClients, clientRecord("a-1", "2025-03-01T10:00:00.000"));
    a.put(kNotes, noteRecord("n-a", "2025-03-01T10:00:00.000"));
    b.put(kClients, clientRecord("b-1", "2025-03-02T10:00:00.000"));

    a.sync().exportData();
    b.sync().exportData();
    // Both snapshots were written before either import, so each holds its own device's records
    // alone: A gains b-1, which is 1, and B gains a-1 and n-a, which is 2.
    EXPECT_EQ(a.sync().importData(), 1);
    EXPECT_EQ(b.sync().importData(), 2);
    for (SyncDevice* d : {&a, &b}) {
        EXPECT_EQ(d->store().count(kClients), 2u);
        EXPECT_EQ(d->text(kNotes, "n-a"), a.text(kNotes, "n-a"));
    }

    // Nothing new: 0, and nothing else happens.
    int changedRuns = 0;
    b.sync().setOnDataChanged([&] { ++changedRuns; });
    // The marker stands in for a real time, so that any update of the last sync time shows, even
    // one made within the same instant.
    b.store().setSetting("sync_last_synced", "marker");
    EXPECT_EQ(b.sync().importData(), 0);
    EXPECT_EQ(changedRuns, 0);
    EXPECT_EQ(b.sync().lastSynced(), "marker");

    // A deletion is not carried: the record returns from A's snapshot.
    b.store().remove(kClients, "a-1");
    // A's file has not changed since B last merged it, yet it must be merged again: an import that
    // skipped it for its unchanged bytes alone, without regard to the removal in B's store, would
    // return 0 here.
    EXPECT_EQ(b.sync().importData(), 1);
    EXPECT_EQ(changedRuns, 1);
    EXPECT_NE(b.sync().lastSynced(), "marker");
    EXPECT_EQ(b.text(kClients, "a-1"), a.text(kClients, "a-1"));
}

TEST(SyncSnapshot, MergeKeepsTheVersionWithTheLaterInstant)
{
    struct Case {
        const char* name;
        RecordMap local; // null: nothing stored
        RecordMap remote;
        bool remoteWins;
    };
    // Builds a note with the fixed id n and the given fields, so that the local and the incoming
    // version always meet under one id and differ only in what the case is about.
    const auto note = [](RecordMap times) {
        RecordMap r = RecordMap::object();
        r["id"] = "n";
        for (auto& [k, v] : times.items())
            r[k] = v;
        return r;
    };
    // 06:00 in New York on 14 March 2025 (daylight time) is 10:00 UTC.
    const std::vector<Case> cases{
        {"later wins", note({{"updatedAt", "2025-03-14T10:00:00.000"}}),
         note({{"updatedAt", "2025-03-14T11:00:00.000"}}), true},
        {"earlier loses", note({{"updatedAt", "2025-03-14T11:00:00.000"}}),
         note({{"updatedAt", "2025-03-14T10:00:00.000"}}), false},
        {"equal keeps local", note({{"updatedAt", "2025-03-14T10:00:00.000"}, {"v", 1}}),
         note({{"updatedAt", "2025-03-14T10:00:00.000"}, {"v", 2}}), false},
        {"microseconds count", note({{"updatedAt", "2025-03-14T10:00:00.000"}}),
         note({{"updatedAt", "2025-03-14T10:00:00.000001"}}), true},
        {"createdAt when updatedAt is absent", note({{"createdAt", "2025-03-14T10:00:00.000"}}),
         note({{"createdAt", "2025-03-14T11:00:00.000"}}), true},
        {"createdAt when updatedAt is null", note({{"createdAt", "2025-03-14T12:00:00.000"}, {"updatedAt", nullptr}}),
         note({{"createdAt", "2025-03-14T11:00:00.000"}, {"updatedAt", nullptr}}), false},
        {"stored without stamps stays", note({{"body", "x"}}), note({{"updatedAt", "2099-01-01T00:00:00.000"}}), false},
        {"incoming without stamps loses", note({{"updatedAt", "2000-01-01T00:00:00.000"}}), note({{"body", "y"}}),
         false},
        {"unreadable incoming stamp loses", note({{"updatedAt", "2000-01-01T00:00:00.000"}}),
         note({{"updatedAt", "yesterday"}}), false},
        {"stamp that is not text loses", note({{"updatedAt", "2000-01-01T00:00:00.000"}}),
         note({{"updatedAt", 20990101}}), false},
        {"same instant with an offset", note({{"updatedAt", "2025-03-14T10:00:00.000Z"}}),
         note({{"updatedAt", "2025-03-14T11:00:00.000+01:00"}}), false},
        {"local wall clock against an offset", note({{"updatedAt", "2025-03-14T06:00:00.000"}}),
         note({{"updatedAt", "2025-03-14T11:00:00.000+01:00"}}), false},
        {"a millisecond later with an offset", note({{"updatedAt", "2025-03-14T06:00:00.000"}}),
         note({{"updatedAt", "2025-03-14T11:00:00.001+01:00"}}), true},
        {"new id without stamps is inserted", RecordMap(), note({{"body", "z"}}), true},
    };
    // Each case gets its own folder and store, so no version left by an earlier case can take part
    // in the comparison.
    for (const Case& c : cases) {
        SharedFolder folder;
        SyncDevice a(folder.path());
        if (!c.local.is_null())
            a.put(kNotes, c.local);
        // The document goes straight to mergeData and is never written to the folder, so the rules
        // about file names and approval play no part and the times alone decide.
        const RecordMap doc = snapshotDocument("other", {c.remote});
        const MergeResult result = a.sync().mergeData(doc);
        EXPECT_EQ(result.merged, c.remoteWins ? 1 : 0) << c.name;
        // The winner is stored whole and fields of the two versions are not mixed. In the case of
        // equal times the local record keeps v at 1, though the incoming one has v at 2.
        EXPECT_EQ(RecordMap::parse(a.text(kNotes, "n")), c.remoteWins ? c.remote : c.local) << c.name;
    }
}

TEST(SyncSnapshot, ParseTimeReadsEveryIsoForm)
{
    const auto at = [](const char* text) {
        RecordMap r = RecordMap::object();
        r["updatedAt"] = text;
        return SyncService::parseTime(r);
    };
    // A stamp without an offset is read as local time, so this holds only when the test runs in
    // the New York zone: on that date it is four hours behind UTC, and 06:00 there is 10:00Z.
    EXPECT_EQ(at("2025-03-14T10:00:00Z"), at("2025-03-14T06:00:00"));
    // The offset is taken off to get UTC: 15:30 less 5:30 is 10:00Z.
    EXPECT_EQ(at("2025-03-14T15:30:00+05:30"), at("2025-03-14T10:00:00.000Z"));
    // A date without a time means midnight at the start of that day, local time as well.
    EXPECT_EQ(at("2025-03-14"), at("2025-03-14T00:00:00.000"));
    EXPECT_FALSE(at("14/03/2025"));
    // A value that is not an object has no time, the same answer as for text that cannot be read;
    // it does not throw.
    EXPECT_FALSE(SyncService::parseTime(RecordMap::array()));
}

TEST(SyncSnapshot, RecordsThatDoNotReadArePassedOverAndTheRestMerges)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    const RecordMap kept = clientRecord("kept", "2025-03-14T10:00:00.000");
    a.put(kClients, kept);

    RecordMap noEmail = clientRecord("bad", "2025-03-14T10:00:00.000");
    noEmail.erase("email");
    // Its stamp is later than that of the stored version, so a comparison of times alone would let
    // it in. It has to be refused for its tags, counted as rejected, and leave the stored text
    // untouched.
    RecordMap newerButBroken = clientRecord("kept", "2030-01-01T00:00:00.000");
    newerButBroken["tags"] = "not a list";
    // A field this build does not know must not cost the record its place, nor be dropped on the
    // way in, or devices with different builds would strip each other's data.
    RecordMap withUnknownKey = clientRecord("good-1", "2025-03-14T10:00:00.000");
    withUnknownKey["futureField"] = {{"x", 1}};
    RecordMap noteOfAnyShape = RecordMap::object();
    noteOfAnyShape["id"] = "n-free";
    noteOfAnyShape["anything"] = RecordMap::array({1, "two"});

    RecordMap doc = snapshotDocument("other", {noteOfAnyShape},
                                     {noEmail, 5, RecordMap({{"id", 7}}), RecordMap({{"id", nullptr}}), newerButBroken,
                                      withUnknownKey, clientRecord("good-2", "2025-03-14T10:00:00.000")});
    // A collection that is not a list is passed over as a whole and adds nothing to the rejected
    // count: all 5 counted below are clients.
    doc["jobs"] = "not a list";

    const MergeResult result = a.sync().mergeData(doc);
    EXPECT_EQ(result.merged, 3);   // good-1, good-2, n-free
    EXPECT_EQ(result.rejected, 5); // no email, not an object, id not text, id null, broken newer version
    EXPECT_FALSE(a.store().getText(kClients, "bad"));
    EXPECT_EQ(a.text(kClients, "kept"), StorageService::encode(kept));
    EXPECT_EQ(a.text(kClients, "good-1"), StorageService::encode(withUnknownKey)); // stored as it came
    EXPECT_EQ(a.text(kNotes, "n-free"), StorageService::encode(noteOfAnyShape));
}

TEST(SyncSnapshot, RepeatedIdInOneSnapshotComparesWithTheVersionAcceptedBeforeIt)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    const RecordMap newest = noteRecord("n", "2025-03-14T12:00:00.000", "newest");
    // The 11:00 version is inserted, the 12:00 one replaces it and the 10:00 one loses, which
    // makes 2. Compared with the store as it was before the merge, where the id did not exist, all
    // three would be accepted and the oldest would be stored last.
    const MergeResult result = a.sync().mergeData(snapshotDocument(
        "other", {noteRecord("n", "2025-03-14T11:00:00.000"), newest, noteRecord("n", "2025-03-14T10:00:00.000")}));
    EXPECT_EQ(result.merged, 2);
    EXPECT_EQ(a.text(kNotes, "n"), StorageService::encode(newest));
}

TEST(SyncSnapshot, ImportReadsOnlyOtherDevicesSnapshotsDirectlyInTheFolder)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    // Each note's id names the file it was written to, so whatever reaches the store tells which
    // files were read.
    const auto doc = [](const std::string& id) {
        return snapshotDocument("dev-x", {noteRecord(id, "2025-03-14T10:00:00.000")});
    };

    writeJson(folder.file("brightwick_good.json"), doc("from-good"));
    writeJson(folder.file("brightwick_" + a.id() + ".json"), doc("from-own"));
    writeJson(folder.file("other_device.json"), doc("from-unprefixed"));
    writeJson(folder.file("brightwick_device.txt"), doc("from-txt"));
    // These two carry the snapshot prefix, but the rest of their name is that of the manifest and
    // the change log, and they must not be taken for a device's snapshot.
    writeJson(folder.file("brightwick_sync-manifest.json"), doc("from-prefixed-manifest"));
    writeJson(folder.file("brightwick_sync-changelog.json"), doc("from-prefixed-changelog"));
    writeJson(folder.file("brightwick_array.json"), RecordMap::array({doc("from-array")}));
    writeJson(folder.file("brightwick_badid.json"),
              RecordMap({{"deviceId", 5}, {"notes", {noteRecord("from-badid", "2025-01-01")}}}));
    // Forty characters are the start of a valid document cut off in the middle, as when another
    // device's file has been copied only in part.
    writeFileBytes(folder.file("brightwick_torn.json").toStdString(), doc("from-torn").dump(2).substr(0, 40));
    QDir(folder.path()).mkdir("sub");
    writeJson(folder.path() + "/sub/brightwick_nested.json", doc("from-nested"));
    // A folder may have a name that fits the pattern, so the name alone does not make something a
    // snapshot.
    QDir(folder.path()).mkdir("brightwick_folder.json");

    // There is no manifest in this folder, so dev-x needs no approval and only the file's name,
    // kind and content decide.
    EXPECT_EQ(a.sync().importData(), 1);
    EXPECT_EQ(a.store().count(kNotes), 1u);
    EXPECT_TRUE(a.store().getText(kNotes, "from-good"));
    EXPECT_EQ(a.sync().lastImport().snapshotsMerged, 1);
    // Just the files that were candidates and could not be used are counted. Those left out by
    // their name, and the folder, do not appear in the count.
    EXPECT_EQ(a.sync().lastImport().snapshotsPassedOver, 3); // array, bad id, torn
}

TEST(SyncSnapshot, WithAManifestOnlyApprovedDevicesAreMerged)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "A");
    SyncDevice b(folder.path(), "B");
    SyncDevice c(folder.path(), "C");
    formGroup({&a, &b});
    c.sync().ensureManifest(); // pending
    // Both devices have a note to offer, so what A ends up with depends on their standing in the
    // manifest and not on who has data.
    b.put(kNotes, noteRecord("from-b", "2025-03-14T10:00:00.000"));
    c.put(kNotes, noteRecord("from-c", "2025-03-14T10:00:00.000"));
    b.sync().exportData();

    // A pending device writes nothing and keeps its last sync time, but imports the approved ones.
    c.store().setSetting("sync_last_synced", "marker");
    c.sync().exportData();
    EXPECT_FALSE(QFile::exists(folder.file(SyncService::snapshotFileName(c.id()))));
    EXPECT_EQ(c.sync().lastSynced(), "marker");
    EXPECT_EQ(c.sync().importData(), 1);

    // A snapshot claiming C's id, or no id at all, is not merged.
    writeJson(folder.file("brightwick_forged.json"),
              snapshotDocument(c.id().toStdString(), {noteRecord("forged", "2025-01-01")}));
    writeJson(folder.file("brightwick_anonymous.json"), snapshotDocument("", {noteRecord("anon", "2025-01-01")}));
    // The one record is from-b. C is in the manifest but still pending, and the anonymous file has
    // no id that could be found there; the names of the two files earn them nothing.
    EXPECT_EQ(a.sync().importData(), 1);
    EXPECT_TRUE(a.store().getText(kNotes, "from-b"));
    EXPECT_EQ(a.store().count(kNotes), 1u);
}

TEST(SyncSnapshot, CountsEachSnapshotsInsertsAndReplacements)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    const RecordMap r1 = noteRecord("r1", "2025-03-14T10:00:00.000");
    const RecordMap r2 = noteRecord("r2", "2025-03-14T10:00:00.000");
    writeJson(folder.file("brightwick_one.json"), snapshotDocument("one", {r1, r2}));
    writeJson(folder.file("brightwick_two.json"),
              snapshotDocument("two", {r2, r1, noteRecord("r3", "2025-03-14T10:00:00.000")}));
    // Whatever the listing order, the second snapshot brings only what the first did not.
    EXPECT_EQ(a.sync().importData(), 3);
    // A snapshot counts as merged once it has been gone through, even if it brought no record that
    // was new.
    EXPECT_EQ(a.sync().lastImport().snapshotsMerged, 2);
}

TEST(SyncSnapshot, ASecondImportDuringAnImportReturnsZeroAtOnce)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    writeJson(folder.file("brightwick_other.json"),
              snapshotDocument("other", {noteRecord("n", "2025-03-14T10:00:00.000")}));
    std::optional<int> inner;
    // The callback runs while the outer import is still under way, so the inner call meets the
    // guard. Without the guard a screen that reloads by importing could start one import inside
    // another.
    a.sync().setOnDataChanged([&] { inner = a.sync().importData(); });
    EXPECT_EQ(a.sync().importData(), 1);
    EXPECT_EQ(inner, 0);
    // The guard is released afterwards, also after a failure.
    a.store().remove(kNotes, "n");
    // The note was removed first because the callback runs only when an import changed something;
    // with nothing to bring in, the exception would never be thrown.
    a.sync().setOnDataChanged([] { throw std::runtime_error("screen failed"); });
    EXPECT_THROW(a.sync().importData(), std::runtime_error);
    a.sync().setOnDataChanged(nullptr);
    // Removed once more so that the last import has a record to bring in: a guard still held would
    // give 0, a released one gives 1.
    a.store().remove(kNotes, "n");
    EXPECT_EQ(a.sync().importData(), 1);
}

TEST(SyncSnapshot, WithoutAFolderNothingHappensAndAMissingFolderIsCreatedOnExport)
{
    SharedFolder folder;
    // An empty path means that no folder has been chosen. Export and import then do nothing and
    // raise no error, and no sync time is recorded.
    SyncDevice a(QString{});
    a.sync().exportData();
    EXPECT_EQ(a.sync().importData(), 0);
    EXPECT_FALSE(a.sync().lastSynced());

    const QString nested = folder.path() + "/not/yet/there";
    a.sync().setSyncDirectory(nested);
    EXPECT_EQ(a.sync().importData(), 0);
    // The export creates every missing level of the path and the manifest too, without
    // ensureManifest having been called before.
    a.sync().exportData();
    EXPECT_TRUE(QFile::exists(nested + "/" + SyncService::snapshotFileName(a.id())));
    EXPECT_TRUE(QFile::exists(nested + "/sync-manifest.json"));
}

TEST(SyncSnapshot, SyncNowExportsThenImports)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    SyncDevice b(folder.path());
    formGroup({&a, &b});
    b.put(kNotes, noteRecord("n", "2025-03-14T10:00:00.000"));
    b.sync().exportData();
    // The result is the count of the import, the one note from B; the export that ran before it
    // does not add to it.
    EXPECT_EQ(a.sync().syncNow(), 1);
    EXPECT_TRUE(QFile::exists(folder.file(SyncService::snapshotFileName(a.id()))));
    // The snapshot was written before the import: it does not hold the imported note yet.
    EXPECT_EQ(readJson(folder.file(SyncService::snapshotFileName(a.id())))["notes"], RecordMap::array());
}

} // namespace
} // namespace brightwick::test

namespace brightwick::test {
namespace {

// The brackets balance, nestedLists(3) being [[[]]], so the text is valid JSON and its depth is
// the only reason to refuse it.
std::string nestedLists(int levels)
{
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(SyncSnapshot, DocumentsNestedTooDeepArePassedOverWithoutCrashing)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    // At 300,000 levels, code that calls itself once per level would run out of stack and end the
    // process, which no exception handler could catch.
    const std::string deep = nestedLists(300'000);
    writeFileBytes(folder.file("brightwick_deep.json").toStdString(),
                   R"({"deviceId": "deep", "notes": [{"id": "n-deep", "v": )" + deep + "}]}");
    writeJson(folder.file("brightwick_good.json"),
              snapshotDocument("good", {noteRecord("n-good", "2025-03-14T10:00:00.000")}));
    // The record nested too deep is refused when it is read (the rest of its file would still merge).
    EXPECT_EQ(a.sync().importData(), 1);
    // The file counts one refused record rather than failing as a whole, so the depth has to be
    // noticed while that record is read.
    EXPECT_EQ(a.sync().lastImport().rejectedRecords, 1);
    EXPECT_FALSE(a.store().getText(kNotes, "n-deep"));
    EXPECT_TRUE(a.store().getText(kNotes, "n-good"));

    // The change log and the manifest: read as malformed, never replaced.
    writeFileBytes(folder.file("sync-changelog.json").toStdString(), "[{\"changes\": " + deep + "}]");
    EXPECT_TRUE(a.sync().readChangelog().empty());
    const std::string manifest = "{\"devices\": " + deep + "}";
    writeFileBytes(folder.file("sync-manifest.json").toStdString(), manifest);
    EXPECT_FALSE(a.sync().readManifest());
    // An unreadable manifest must not be treated as an absent one: founding a new group over it
    // would lose the approvals it may hold, so the call throws and leaves the bytes alone.
    EXPECT_THROW(a.sync().ensureManifest(), ManifestUnreadableError);
    EXPECT_EQ(readFileBytes(folder.file("sync-manifest.json").toStdString()), manifest);
}

TEST(SyncSnapshot, AnIdTooLongForTheStoreIsRejectedAndTheRestOfTheImportMerges)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    const std::string longId(256, 'x');
    writeJson(folder.file("brightwick_one.json"),
              snapshotDocument(
                  "one", {noteRecord(longId, "2025-03-14T10:00:00.000"), noteRecord("ok-1", "2025-03-14T10:00:00.000")},
                  {clientRecord(longId, "2025-03-14T10:00:00.000")}));
    writeJson(folder.file("brightwick_two.json"),
              snapshotDocument("two", {noteRecord("ok-2", "2025-03-14T10:00:00.000")}));
    EXPECT_EQ(a.sync().importData(), 2);
    // One note and one client carry the long id, which makes 2; ok-1 from the same file is still
    // stored.
    EXPECT_EQ(a.sync().lastImport().rejectedRecords, 2);
    EXPECT_EQ(a.sync().lastImport().snapshotsMerged, 2);
    // And at the next run the files, unchanged, are not read again.
    EXPECT_EQ(a.sync().importData(), 0);
    // A file with rejected records is also remembered as done. Otherwise one bad record would have
    // the whole file read again at each import.
    EXPECT_EQ(a.sync().lastImport().snapshotsUnchanged, 2);
    EXPECT_TRUE(a.store().getText(kNotes, "ok-1"));
    EXPECT_TRUE(a.store().getText(kNotes, "ok-2"));
}

// One file that fails, whatever the failure, is passed over and the others still merge; a failure to
// write the store is not a bad file and reaches the caller.
TEST(SyncSnapshot, OneFileThatFailsNeverStopsTheOthersButAStoreWriteFailureReachesTheCaller)
{
    SharedFolder folder;
    TempStore t;
    // The store is closed while its file is written by hand and opened again afterwards, so that
    // it reads the prepared value instead of working from what it already had in memory.
    t.close();
    // The store holds a value that is not text under the id of an incoming note.
    writeFileBytes(t.path().toStdString() + "/notes.box", rawFrame(textKeyBytes("odd"), std::string("\x03\x01", 2)));
    t.reopen();
    SyncService sync(t.store());
    sync.setSyncDirectory(folder.path());
    writeJson(folder.file("brightwick_a.json"), snapshotDocument("a", {noteRecord("odd", "2025-03-14T10:00:00.000")}));
    writeJson(folder.file("brightwick_b.json"),
              snapshotDocument("b", {noteRecord(std::string(300, 'l'), "2025-03-14T10:00:00.000"),
                                     noteRecord("fine", "2025-03-14T10:00:00.000")}));
    writeJson(folder.file("brightwick_c.json"),
              snapshotDocument("c", {noteRecord("also-fine", "2025-03-14T10:00:00.000")}));
    // The two are fine and also-fine. File a meets the stored value that cannot be read, and b
    // holds an id too long for the store, but neither keeps the records around it or after it from
    // being merged.
    EXPECT_EQ(sync.importData(), 2);
    EXPECT_TRUE(t.store().getText(kNotes, "fine"));
    EXPECT_TRUE(t.store().getText(kNotes, "also-fine"));
    EXPECT_THROW(t.store().getText(kNotes, "odd"), RecordDecodeError); // left as it was

    writeJson(folder.file("brightwick_d.json"), snapshotDocument("d", {noteRecord("new", "2025-03-14T10:00:00.000")}));
    {
        // The fault lasts only as long as this object, so the end of the block restores normal
        // writes for the import that follows.
        IoFaults faults;
        faults.failWhere(io::Call::Write, "notes.box", ENOSPC);
        EXPECT_THROW(sync.importData(), box::BoxIoError);
    }
    EXPECT_FALSE(t.store().getText(kNotes, "new"));
    // The failed import must not have marked file d as done, or this one would pass over it as
    // unchanged and the note would never arrive.
    EXPECT_EQ(sync.importData(), 1); // the guard was released

    // The records an import stores are flushed once their file is merged; when that fails they are
    // undone, the import fails, and the file is read again by the next one.
    writeJson(folder.file("brightwick_e.json"),
              snapshotDocument("e", {noteRecord("newer", "2025-03-14T10:00:00.000")}));
    {
        IoFaults faults;
        faults.failWhere(io::Call::SyncData, "notes.box", EIO);
        EXPECT_THROW(sync.importData(), box::BoxIoError);
        // The inner search finds the first flush of the box and the outer one starts just after
        // it, so -1 means there was no second: the file's records are flushed together, not one by
        // one.
        EXPECT_EQ(faults.indexOf(io::Call::SyncData, "notes.box", faults.indexOf(io::Call::SyncData, "notes.box") + 1),
                  -1); // one flush for the file's writes
    }
    // The write itself succeeded and only the flush failed, so the record has to be taken back; if
    // it stayed, the store would show a note that might not be on disk.
    EXPECT_FALSE(t.store().getText(kNotes, "newer"));
    EXPECT_EQ(sync.importData(), 1);
    EXPECT_TRUE(t.store().getText(kNotes, "newer"));
}

TEST(SyncSnapshot, FilesLargerThanTheLimitArePassedOverUnread)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    // Sparse files of 100 GB: reading one whole would exhaust memory.
    const auto sparse = [&](const QString& name) {
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 100 << 30 is 107,374,182,400 bytes, far beyond a 32-bit int, so the shift has to be done
        // in qint64.
        ASSERT_TRUE(file.resize(qint64(100) << 30));
    };
    sparse("brightwick_huge.json");
    writeJson(folder.file("brightwick_good.json"),
              snapshotDocument("good", {noteRecord("n-good", "2025-03-14T10:00:00.000")}));
    EXPECT_EQ(a.sync().importData(), 1);
    EXPECT_EQ(a.sync().lastImport().snapshotsPassedOver, 1);

    sparse("sync-changelog.json");
    EXPECT_TRUE(a.sync().readChangelog().empty());
    sparse("sync-manifest.json");
    EXPECT_FALSE(a.sync().readManifest());
    // An oversized manifest is treated like an unreadable one: the export stops instead of writing
    // its own in its place, and the size below shows that the file was left alone.
    EXPECT_THROW(a.sync().exportData(), ManifestUnreadableError);
    EXPECT_EQ(QFileInfo(folder.file("sync-manifest.json")).size(), qint64(100) << 30);
}

// A version dated far ahead of this device's clock would win every later merge, so that every later
// edit of the record anywhere would be reverted. It is passed over and counted apart.
TEST(SyncSnapshot, VersionsFromTheFutureArePassedOverAndCounted)
{
    SharedFolder folder;
    SyncDevice a(folder.path());
    const RecordMap mine = noteRecord("edited", "2025-03-14T10:00:00.000", "mine");
    a.put(kNotes, mine);
    // The two stamps lie 23 and 25 hours ahead, on either side of the limit, with room enough that
    // the time the test takes cannot move one across it. Both are in UTC, so the local zone has no
    // say.
    const std::string soon = DateTime::now().toUtc().addSecs(23 * 3600).toIsoString();
    const std::string tooLate = DateTime::now().toUtc().addSecs(25 * 3600).toIsoString();

    writeJson(
        folder.file("brightwick_wrong_clock.json"),
        snapshotDocument("wrong", {noteRecord("edited", "2100-01-01T00:00:00.000", "from 2100"),
                                   noteRecord("new-late", tooLate, "new"), noteRecord("new-soon", soon, "soon")}));
    EXPECT_EQ(a.sync().importData(), 1);
    // The 2 are the note from 2100, which would have replaced a stored one, and new-late, whose id
    // is new: being absent from the store does not excuse a future date.
    EXPECT_EQ(a.sync().lastImport().futureRecords, 2);
    EXPECT_EQ(a.text(kNotes, "edited"), StorageService::encode(mine));
    EXPECT_FALSE(a.store().getText(kNotes, "new-late"));
    EXPECT_TRUE(a.store().getText(kNotes, "new-soon"));

    // Local writes are not checked: a record this device dates ahead is stored as it is.
    const RecordMap ahead = noteRecord("local-ahead", "2100-01-01T00:00:00.000");
    a.put(kNotes, ahead);
    EXPECT_EQ(a.text(kNotes, "local-ahead"), StorageService::encode(ahead));
}

TEST(SyncSnapshot, SnapshotAndManifestAreRenamedIntoPlaceAndTheFolderIsFlushed)
{
    SharedFolder folder;
    SyncDevice a(folder.path(), "A");
    const std::string snapshot = SyncService::snapshotFileName(a.id()).toStdString();
    // With no failure set, the object only records the calls of the export in their order, which
    // the positions below are taken from.
    IoFaults faults;
    a.sync().exportData();
    for (const std::string& name : {snapshot, std::string("sync-manifest.json")}) {
        SCOPED_TRACE(name);
        const int renamed = faults.indexOf(io::Call::Rename, name);
        ASSERT_GE(renamed, 0);
        // The search starts at the rename, because a flush of the folder before it would not
        // count: the new name is only sure to survive a crash once the folder is flushed
        // afterwards.
        EXPECT_GE(faults.indexOf(io::Call::SyncFolder, folder.path().toStdString(), renamed), renamed);
    }

    // A flush that fails leaves the earlier snapshot in place and no temporary behind.
    const std::string before = readFileBytes(folder.file(QString::fromStdString(snapshot)).toStdString());
    // A new snapshot would contain this note, so equal bytes after the failure mean that the
    // earlier file was not replaced.
    a.put(kNotes, noteRecord("n", "2025-03-14T10:00:00.000"));
    faults.failNth(io::Call::SyncData, 1, EIO);
    EXPECT_THROW(a.sync().exportData(), SyncError);
    EXPECT_EQ(readFileBytes(folder.file(QString::fromStdString(snapshot)).toStdString()), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // with the journal
}

} // namespace
} // namespace brightwick::test
