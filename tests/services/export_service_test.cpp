/*
 * Checks that a backup written from one store restores the same contents in another, and that a
 * failed export or import leaves things as they were. The main tool is a snapshot of all stored
 * texts and settings, taken before and after an operation and compared as a whole. Exports are
 * judged by the file and folder they leave behind, imports by the store, in places once more after
 * it is reopened from disk. Damaged records, size limits and failing writes are brought about on
 * purpose to reach the error paths.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/time/date_time.h"
#include "providers/providers.h"
#include "services/collection_services.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_service.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::TempStore;

namespace {

// Everything a store holds: the stored text of every record of the seven collections, and the settings.
struct StoreContents {
    // Collection name, then record id, then the text as stored. The maps are sorted, so two stores
    // compare equal whatever order they list their records in, but a number rewritten from 120.0
    // to 120 counts as a difference.
    std::map<std::string, std::map<std::string, std::string>> records;
    QMap<QString, QString> settings;
    friend bool operator==(const StoreContents&, const StoreContents&) = default;
};

StoreContents contentsOf(StorageService& store)
{
    StoreContents out;
    for (const QString& collection : StorageService::collectionNames()) {
        // The lookup creates the entry even if the collection is empty, so every snapshot has the
        // same outer keys and at() can be used on them.
        auto& texts = out.records[collection.toStdString()];
        store.forEachText(collection,
                          [&](std::string_view id, std::string_view text) { texts[std::string(id)] = text; });
    }
    out.settings = store.getAllSettings();
    return out;
}

// A store with records in every collection, the catalog included, and settings of every kind.
void fill(StorageService& store)
{
    SeedService(store).seed();
    // The cleaner here and the note below are the last two ones in the import count of the restore
    // test.
    CleanerService(store).create("Mara", "Quinn", QString("mara@example.com"), std::nullopt, 24.5);
    ServiceCatalogService(store).seedDefaults();
    // The escaped letter and the 120.0 are there to test the encoding: the backup must show the
    // letter itself and keep the decimal part.
    store.put("notes", "n-1", RecordMap::parse(R"({"id":"n-1","text":"Gate code 1234 \u00e9","rate":120.0})"));
    store.setSettings({{"sync_device_id", "7d0c2f0e-1b7a-4b55-9a43-5f2f1a6c9e01"},
                       {"sync_directory", "/Volumes/Shared/Brightwick"},
                       {"sync_enabled", "true"}});
}

std::string readText(const QString& path)
{
    return test::readFileBytes(path.toStdString());
}

} // namespace

TEST(ExportService, BackupFileRestoresTheSameRecordsAndSettingsInAnEmptyInstallation)
{
    TempStore source;
    fill(source.store());
    ExportService exporter(source.store(), source.documents());
    const QString path = exporter.exportToFile();

    const QFileInfo file(path);
    EXPECT_EQ(file.absolutePath(), QFileInfo(source.path()).absoluteFilePath());
    // The optional number before the extension allows for a name that was already taken.
    EXPECT_TRUE(QRegularExpression("^Brightwick-backup-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.json$")
                    .match(file.fileName())
                    .hasMatch())
        << file.fileName().toStdString();
    // Only the finished file is left; no temporary beside it.
    EXPECT_EQ(QDir(source.path()).entryList({"*Brightwick-backup-*"}, QDir::Files | QDir::Hidden),
              QStringList{file.fileName()});

    // The document: keys in order, two-space indentation, records exactly as stored, no catalog.
    const std::string text = readText(path);
    const RecordMap document = RecordMap::parse(text);
    std::vector<std::string> keys;
    // Walks the keys in document order. They are not alphabetical, so a map that sorted its keys
    // would fail here and in the comparison of the dumped text.
    for (auto it = document.begin(); it != document.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"clients", "properties", "jobs", "invoices", "notes", "cleaners",
                                              "recurring_jobs", "settings", "exportedAt", "appVersion"}));
    // Parsing and dumping again must give the same bytes, which also rules out a trailing newline.
    EXPECT_EQ(text, document.dump(2));
    // One brace, one newline, two spaces, nine characters for the quoted name, then colon, space
    // and bracket make 16.
    EXPECT_EQ(text.substr(0, 16), "{\n  \"clients\": [");
    EXPECT_EQ(document["appVersion"], "1.0.8");
    EXPECT_TRUE(DateTime::parse(document["exportedAt"].get<std::string>()).has_value());
    // The export time is written as local time, not UTC.
    EXPECT_FALSE(DateTime::parse(document["exportedAt"].get<std::string>())->isUtc());
    EXPECT_EQ(document["notes"][0].dump(), R"({"id":"n-1","text":"Gate code 1234 é","rate":120.0})");
    EXPECT_EQ(document["settings"]["sync_enabled"], "true");

    TempStore target;
    ExportService importer(target.store(), target.documents());
    // 52 records in all. Settings are restored but not counted.
    EXPECT_EQ(importer.importFromJson(text), 15 + 15 + 15 + 5 + 1 + 1);

    StoreContents expected = contentsOf(source.store());
    // Cleared and not erased, because the target's snapshot also has an entry for its empty
    // catalog.
    expected.records["service_catalog"].clear(); // not part of a backup
    // This includes the sync device id, which the target takes over because it has none of its
    // own.
    EXPECT_EQ(contentsOf(target.store()), expected);
}

TEST(ExportService, BackupNamesCarryTheLocalSecondAndNeverReplaceAnEarlierBackup)
{
    // Each part is padded to its full width, so 14:03:07 becomes 14-03-07, and the 123456 below
    // the second is dropped.
    EXPECT_EQ(ExportService::backupFileName(DateTime::fromLocal(2025, 1, 5, 14, 3, 7, 123456)),
              "Brightwick-backup-2025-01-05T14-03-07.json");
    EXPECT_EQ(ExportService::backupFileName(DateTime::fromLocal(2025, 11, 30, 0, 0, 0)),
              "Brightwick-backup-2025-11-30T00-00-00.json");

    TempStore t;
    ExportService exporter(t.store(), t.documents());
    // Earlier backups under the names of the next few seconds, each with its own content.
    const DateTime now = DateTime::now();
    // Keeps what was written under each name, to prove later that those files were not touched.
    std::map<QString, std::string> earlier;
    // Covers the current second and the next two, so an export starting within them finds its
    // plain name taken.
    for (int s = 0; s < 3; ++s) {
        const QString path = QDir(t.path()).filePath(ExportService::backupFileName(now.addSecs(s)));
        earlier[path] = "earlier backup " + std::to_string(s);
        test::writeFileBytes(path.toStdString(), earlier[path]);
    }
    const QString first = exporter.exportToFile();
    // Usually falls in the same second as the first export, so the two must also avoid each other.
    const QString second = exporter.exportToFile();
    EXPECT_NE(first, second);
    for (const auto& [path, bytes] : earlier) {
        EXPECT_NE(first, path);
        EXPECT_NE(second, path);
        EXPECT_EQ(readText(path), bytes);
    }
    EXPECT_EQ(RecordMap::parse(readText(first))["appVersion"], "1.0.8");
    EXPECT_EQ(RecordMap::parse(readText(second))["appVersion"], "1.0.8");
}

TEST(ExportService, ExportFailuresReachTheCallerAndWriteNoFile)
{
    TempStore t;
    // No documents folder known, and a documents "folder" that is a file.
    const test::TempStore other;
    // A null path stands for a documents folder that is not known.
    const FixedDocumentsFolder unknown{QString()};
    EXPECT_THROW(ExportService(t.store(), unknown).exportToFile(), BackupWriteError);
    const QString aFile = QDir(other.path()).filePath("plain-file");
    test::writeFileBytes(aFile.toStdString(), "x");
    // A folder cannot be made below a plain file, so the export fails on the file system rather
    // than on a missing path.
    const FixedDocumentsFolder blocked{aFile + "/docs"};
    EXPECT_THROW(ExportService(t.store(), blocked).exportToFile(), BackupWriteError);

    // A damaged stored record is named rather than left out of the backup.
    t.close();
    {
        // Opened directly while the store is closed, since the broken text has to get in without
        // passing through the store. The scope closes the box before the store is reopened.
        auto box = box::Box::open(t.path().toStdString(), "jobs", [](const std::string&) {});
        box->put(box::BoxKey::text("broken-job"), std::string("{not json"));
    }
    t.reopen();
    try {
        ExportService(t.store(), t.documents()).exportToFile();
        // Reached only if nothing was thrown; the handler below then checks that the message names
        // both the collection and the id.
        FAIL() << "export of a damaged record succeeded";
    } catch (const BackupWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("jobs record broken-job"), std::string::npos) << e.what();
    }
    // The pattern matches backups only, so the store's own files in the same folder do not count.
    EXPECT_TRUE(QDir(t.path()).entryList({"Brightwick-backup-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ExportService, TheProviderWritesBackupsBesideTheStore)
{
    TempStore t;
    ProviderContainer container(t.store());
    // The container is handed only the store, yet the file must land in the store's own folder.
    const QString path = container.exportServiceProvider().exportToFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(t.path()).absoluteFilePath());
    // Exporting an empty store works and leaves it empty.
    EXPECT_FALSE(container.seedServiceProvider().hasData());
}

TEST(ExportService, ImportReplacesOnlyTheCollectionsTheDocumentNames)
{
    TempStore t;
    StorageService& store = t.store();
    fill(store);
    const StoreContents before = contentsOf(store);
    ExportService service(store, t.documents());

    // Only clients, with a duplicate id (the later one stays, both count) and a record of any shape.
    EXPECT_EQ(service.importFromJson(R"({"clients": [{"id": "a", "v": 1}, {"id": "b"}, {"id": "a", "v": 2}]})"), 3);
    // Three were counted but two are stored, because the second "a" replaced the first.
    EXPECT_EQ(store.count("clients"), 2u);
    // Records are stored compactly, without the spaces the document had.
    EXPECT_EQ(*store.getText("clients", "a"), R"({"id":"a","v":2})");
    StoreContents after = contentsOf(store);
    // Putting the old clients back into the new snapshot makes the two equal only if nothing else
    // was changed.
    after.records["clients"] = before.records.at("clients");
    EXPECT_EQ(after, before);

    // "jobs": [] empties the jobs; the catalog in a document is passed over; unknown keys are ignored.
    EXPECT_EQ(service.importFromJson(
                  R"({"jobs": [], "service_catalog": [{"id": "x"}], "exportedAt": 5, "appVersion": "0.1"})"),
              0);
    EXPECT_EQ(store.count("jobs"), 0u);
    // A collection missing from the document is kept, unlike one given as an empty list.
    EXPECT_EQ(store.count("properties"), 15u);
    EXPECT_EQ(contentsOf(store).records.at("service_catalog"), before.records.at("service_catalog"));
}

TEST(ExportService, ImportStoresSettingsAsTextAndRemovesNone)
{
    TempStore t;
    StorageService& store = t.store();
    // One setting the document does not mention, one it gives as null and one it must not
    // overwrite.
    store.setSettings({{"keep", "kept"}, {"nulled", "stays"}, {"sync_device_id", "old-device"}});
    ExportService service(store, t.documents());

    // The result is 0 because settings do not count as records. The values cover each kind of JSON
    // value except a nested object.
    EXPECT_EQ(service.importFromJson(R"({"settings": {
        "taxRate": 0.07, "rate": "0.055", "count": 12, "big": 1e21, "whole": 2.0, "on": true, "off": false,
        "nulled": null, "list": [1, "a"], "sync_device_id": "7d0c2f0e-1b7a-4b55-9a43-5f2f1a6c9e01",
        "sync_directory": "/Volumes/Other"}})"),
              0);
    // Text is stored without its quotes and other values in their JSON form, so 1e21 becomes 1e+21
    // and 2.0 keeps its decimal part. A null leaves the existing value in place.
    const std::map<QString, QString> expected{
        {"taxRate", "0.07"},
        {"rate", "0.055"},
        {"count", "12"},
        {"big", "1e+21"},
        {"whole", "2.0"},
        {"on", "true"},
        {"off", "false"},
        {"nulled", "stays"},
        {"list", R"([1,"a"])"},
        {"keep", "kept"},
        {"sync_directory", "/Volumes/Other"},
        {"sync_device_id", "old-device"}, // this installation keeps its own
    };
    // The sizes are compared too, since the loop below would not notice a setting that should not
    // be there.
    EXPECT_EQ(store.getAllSettings().size(), static_cast<qsizetype>(expected.size()));
    for (const auto& [key, value] : expected)
        EXPECT_EQ(store.getSetting(key).value_or("<absent>"), value) << key.toStdString();
}

TEST(ExportService, MalformedDocumentChangesNothingAndSaysWhere)
{
    struct Case {
        std::string document;
        // Only a part of the error text, searched for within the whole message.
        const char* message;
    };
    // Many of these start with a valid empty "clients" list, which would wipe the clients if the
    // import wrote while it was still checking. Positions count from zero: three good jobs come
    // first, so the bad one is jobs[3]. The ids and names of 256 characters are one byte over the
    // limit, and 1e400 is beyond the range of a double.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"clients\": [", "not valid JSON"},
        {"[{\"id\": \"a\"}]", "not a JSON object"},
        {"\"clients\"", "not a JSON object"},
        {R"({"clients": {"id": "a"}})", "clients: not a list"},
        {R"({"clients": null})", "clients: not a list"},
        {R"({"clients": [], "jobs": [{"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": 4}]})", "jobs[3]: id is not text"},
        {R"({"clients": [], "jobs": [{"id": null}]})", "jobs[0]: id is not text"},
        {R"({"clients": [], "cleaners": [{"id": "a"}, "b"]})", "cleaners[1]: not an object"},
        {R"({"clients": [], "notes": [{"name": "no id"}]})", "notes[0]: id is missing"},
        {R"({"clients": [], "jobs": [], "settings": ["a"]})", "settings: not an object"},
        {R"({"clients": [], "settings": null})", "settings: not an object"},
        {R"({"clients": [], "jobs": [{"id": ")" + std::string(256, 'x') + R"("}]})",
         "jobs[0]: id is longer than 255 UTF-8 bytes"},
        {R"({"clients": [], "settings": {")" + std::string(256, 's') + R"(": "v"}})",
         "settings: a name is longer than 255 UTF-8 bytes"},
        {R"({"clients": [], "notes": [{"id": "n", "v": )" + std::string(300'000, '[') + std::string(300'000, ']') +
             "}]}",
         "nested deeper than 512 levels"},
        {R"({"clients": [], "invoices": [{"id": "i", "total": 1e400}]})", "number overflow"},
    };
    TempStore t;
    fill(t.store());
    const StoreContents before = contentsOf(t.store());
    ExportService service(t.store(), t.documents());
    for (const Case& c : cases) {
        // Shortened because the deeply nested document runs to more than 600000 characters.
        SCOPED_TRACE(c.document.substr(0, 200));
        try {
            service.importFromJson(c.document);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const BackupFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Checked after each case, so a change is reported under the document that caused it.
        EXPECT_EQ(contentsOf(t.store()), before);
    }
    // Read once more from disk, in case the files differ from what the open store reported.
    t.reopen();
    EXPECT_EQ(contentsOf(t.store()), before);
}

TEST(ExportService, AnImportThatCannotBeWrittenWholeChangesNothing)
{
    TempStore t;
    fill(t.store());
    const StoreContents before = contentsOf(t.store());
    ExportService service(t.store(), t.documents());

    // Small collections first, then a note that a file size limit of 32 KB cannot take.
    RecordMap backup = RecordMap::object();
    // Gives each of the four collections a single new record, such as "new-clients", which would
    // replace all the old ones if it were written.
    for (const char* collection : {"clients", "properties", "jobs", "invoices"})
        backup[collection] = RecordMap::array({RecordMap{{"id", std::string("new-") + collection}}});
    // 64 KB of text is twice the limit set below, so this write must fail whatever else the file
    // holds.
    backup["notes"] = RecordMap::array({RecordMap{{"id", "big"}, {"text", std::string(64 * 1024, 'x')}}});
    // An empty list would remove the stored cleaner, so this too has to be held back or undone.
    backup["cleaners"] = RecordMap::array();
    backup["settings"] = RecordMap{{"businessName", "Another Business"}};
    {
        // Applies only within this scope, so that comparing and reopening the store run without
        // the limit.
        test::FileSizeLimit limit(32 * 1024);
        EXPECT_THROW(service.importFromJson(backup.dump()), box::BoxIoError);
    }
    EXPECT_EQ(contentsOf(t.store()), before);
    t.reopen();
    EXPECT_EQ(contentsOf(t.store()), before);
    // No file with this ending may remain once the failed import is over and the store has been
    // reopened.
    EXPECT_TRUE(QDir(t.path()).entryList({"*.boxc"}, QDir::Files).isEmpty());
}

TEST(ExportService, RestoringABackupKeepsThisInstallationsDeviceIdOrAdoptsOneWhenItHasNone)
{
    TempStore deviceA;
    deviceA.store().setSettings({{"sync_device_id", "device-a"}, {"sync_directory", "/Volumes/Shared"}});
    // Made as text and not as a file, since only the contents matter here.
    const std::string backup = ExportService(deviceA.store(), deviceA.documents()).exportToJson();

    TempStore deviceB;
    // A new store has no device id, so asking for one creates and stores it. This has to happen
    // before the import, or the device would count as new and take over "device-a".
    const QString idB = SyncService(deviceB.store()).deviceId();
    ExportService(deviceB.store(), deviceB.documents()).importFromJson(backup);
    EXPECT_EQ(deviceB.store().getSetting("sync_device_id"), idB);
    // Only the id is held back; the other sync settings come from the backup.
    EXPECT_EQ(deviceB.store().getSetting("sync_directory"), "/Volumes/Shared");

    // A new machine, without an id of its own, takes the backup's: that is restoring a device.
    TempStore newMachine;
    ExportService(newMachine.store(), newMachine.documents()).importFromJson(backup);
    EXPECT_EQ(newMachine.store().getSetting("sync_device_id"), "device-a");
}

TEST(ExportService, BackupFilesAreRenamedIntoPlaceAndTheFolderIsFlushed)
{
    TempStore t;
    fill(t.store());
    ExportService exporter(t.store(), t.documents());
    // Made after the store is filled, so that only the exports run under it.
    test::IoFaults faults;
    const QString path = exporter.exportToFile();
    const std::string name = QFileInfo(path).fileName().toStdString();
    const int renamed = faults.indexOf(io::Call::Rename, name);
    // A negative index means that no rename to this name was seen, and the search below would then
    // have no starting point.
    ASSERT_GE(renamed, 0);
    // The search starts at the rename, so a folder flush made earlier does not count. Only a flush
    // after the rename makes the new name durable.
    EXPECT_GT(faults.indexOf(io::Call::SyncFolder, t.path().toStdString(), renamed), renamed);

    // A write that fails leaves no file, and no temporary, behind.
    faults.failNth(io::Call::Write, 1, ENOSPC);
    // The write fails with ENOSPC, as on a full disk, and has to reach the caller as the export's
    // own error type.
    EXPECT_THROW(exporter.exportToFile(), BackupWriteError);
    // The leading star and the Hidden flag also catch a temporary whose name starts with a dot or
    // another prefix. The one file left is the earlier, successful backup.
    EXPECT_EQ(QDir(t.path()).entryList({"*Brightwick-backup-*"}, QDir::Files | QDir::Hidden),
              QStringList{QString::fromStdString(name)});
}
