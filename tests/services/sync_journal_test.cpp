// The journal beside a snapshot: its lines merge like small snapshots (in either order with the snapshot,
// to the same store), a torn last line is neither read nor kept, and a build that reads only snapshots
// converges once the snapshot is written again.
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "services/collection_services.h"
#include "services/sync_journal.h"
#include "services/sync_publisher.h"
#include "services/sync_service.h"
#include "support/manual_watch.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

const QString kClients = QStringLiteral("clients");
constexpr int kWriterWaitMs = 10'000;

std::shared_ptr<json::PaddedBytes> bytesOf(const QString& path)
{
    return json::PaddedBytes::copyOf(readFileBytes(path.toStdString()));
}

// Every record and deletion of a store, as text, for comparing two stores.
std::vector<std::string> contents(StorageService& store)
{
    std::vector<std::string> out;
    for (const QString& collection : SyncService::snapshotCollections())
        store.forEachText(collection, [&](std::string_view id, std::string_view text) {
            out.push_back(collection.toStdString() + "/" + std::string(id) + " " + std::string(text));
        });
    store.forEachDeletionText([&](std::string_view key, std::string_view time) {
        out.push_back(std::string(key) + " @" + std::string(time));
    });
    return out;
}

void merge(StorageService& store, const json::ScannedDocument& document)
{
    applyMerge(store, SnapshotMerger(DateTime::now()).plan(document, StoreRecords(store)));
}

// A device that publishes when the test ends the quiet period.
struct Publisher {
    explicit Publisher(const QString& folder) : device(folder, "Writer")
    {
        timer = new ManualQuietTimer;
        device.sync().publisher().setQuietTimer(std::unique_ptr<QuietTimer>(timer));
        device.sync().setSyncEnabled(true);
    }
    bool publish()
    {
        QSignalSpy published(&device.sync().publisher(), &SyncPublisher::published);
        return timer->fire() && published.wait(kWriterWaitMs);
    }
    SyncDevice device;
    ManualQuietTimer* timer;
};

TEST(SyncJournal, ASnapshotAndItsJournalMergedInEitherOrderGiveTheSameStore)
{
    SharedFolder folder;
    Publisher writer(folder.path());
    ClientService clients(writer.device.store());
    const Client kept = clients.create("Ada", "Lovelace", "", "", ClientType::residential);
    const Client edited = clients.create("Grace", "Hopper", "", "", ClientType::residential);
    const Client removed = clients.create("Alan", "Turing", "", "", ClientType::residential);
    ASSERT_TRUE(writer.publish()); // the whole snapshot
    Client change = edited;
    change.firstName = "Admiral";
    clients.update(change);
    clients.remove(removed.id);
    const Client added = clients.create("Barbara", "Liskov", "", "", ClientType::commercial);
    ASSERT_TRUE(writer.publish()); // a journal line
    ASSERT_FALSE(writer.device.sync().publisher().lastReport().whole);

    const QString id = writer.device.id();
    const auto snapshot = syncfolder::readSnapshotFile(folder.file(SyncService::snapshotFileName(id)));
    ASSERT_TRUE(snapshot);
    const auto journal = syncjournal::scanJournal(bytesOf(folder.file(SyncService::journalFileName(id))));
    ASSERT_EQ(journal.entries.size(), 1u);

    TempStore snapshotFirst, journalFirst;
    merge(snapshotFirst.store(), snapshot->document);
    merge(snapshotFirst.store(), journal.entries[0]);
    merge(journalFirst.store(), journal.entries[0]);
    merge(journalFirst.store(), snapshot->document);
    EXPECT_EQ(contents(snapshotFirst.store()), contents(journalFirst.store()));
    EXPECT_EQ(contents(snapshotFirst.store()), contents(writer.device.store()));
    EXPECT_TRUE(snapshotFirst.store().getText(kClients, kept.id));
    EXPECT_TRUE(snapshotFirst.store().getText(kClients, added.id));
    EXPECT_FALSE(snapshotFirst.store().getText(kClients, removed.id));
    EXPECT_EQ(snapshotFirst.store().get(kClients, edited.id)->value("firstName", ""), "Admiral");
}

TEST(SyncJournal, APeerReadsTheJournalThroughTheFolderAndOnlyItsNewLinesAfterwards)
{
    SharedFolder folder;
    Publisher writer(folder.path());
    SyncDevice reader(folder.path(), "Reader");
    ClientService clients(writer.device.store());
    for (int i = 0; i < 40; ++i) // enough that two more changes stay within the journal's share
        clients.create("Client", QString::number(i), "", "", ClientType::residential);
    ASSERT_TRUE(writer.publish());
    EXPECT_EQ(reader.sync().importData(), 40);

    for (int round = 0; round < 2; ++round) {
        const Client client = clients.create("Round", QString::number(round), "", "", ClientType::residential);
        ASSERT_TRUE(writer.publish());
        EXPECT_EQ(reader.sync().importData(), 1) << round;           // only the new line's record is news
        EXPECT_EQ(reader.sync().lastImport().snapshotsUnchanged, 1); // the snapshot
        EXPECT_EQ(reader.sync().lastImport().snapshotsMerged, 1);    // the journal
        EXPECT_TRUE(reader.store().getText(kClients, client.id));
    }
}

TEST(SyncJournal, ATornLastLineIsNotReadAndIsCutOffBeforeTheNextAppend)
{
    SharedFolder folder;
    const QString path = folder.file("brightwick_w.journal");
    const syncjournal::Header header{"w", "2025-03-14T10:00:00.000Z"};
    syncjournal::Entry entry;
    entry.publishedAt = "2025-03-14T10:00:01.000Z";
    entry.records.push_back({kClients, {StorageService::encode(clientRecord("c-1", "2025-03-14T10:00:00.000"))}});
    const std::string line = syncjournal::entryLine(entry);
    writeFileBytes(path.toStdString(), syncjournal::headerLine(header) + line + line.substr(0, line.size() / 2));

    auto journal = syncjournal::scanJournal(bytesOf(path));
    EXPECT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.complete, syncjournal::headerLine(header).size() + line.size());

    // Appending cuts the torn line first; a journal that follows another snapshot is not appended to.
    EXPECT_FALSE(syncjournal::append(path, {"w", "another base"}, line));
    EXPECT_FALSE(syncjournal::append(folder.file("missing.journal"), header, line));
    const auto size = syncjournal::append(path, header, line);
    ASSERT_TRUE(size);
    const std::string bytes = readFileBytes(path.toStdString());
    EXPECT_EQ(bytes, syncjournal::headerLine(header) + line + line);
    EXPECT_EQ(*size, bytes.size());
    EXPECT_EQ(syncjournal::scanJournal(bytesOf(path)).entries.size(), 2u);
    // Reading from where an earlier read stopped takes only the lines after it.
    EXPECT_EQ(syncjournal::scanJournal(bytesOf(path), journal.complete).entries.size(), 1u);

    // A line that is not a JSON object is counted and passed over; the others still read.
    writeFileBytes(path.toStdString(), syncjournal::headerLine(header) + "[1,2]\n{not json\n" + line);
    journal = syncjournal::scanJournal(bytesOf(path));
    EXPECT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.unreadable, 2);
    writeFileBytes(path.toStdString(), "{\"deviceId\":\"w\"}\n" + line);
    EXPECT_THROW(syncjournal::scanJournal(bytesOf(path)), json::JsonTextError);
}

TEST(SyncJournal, ABuildThatReadsOnlySnapshotsConvergesOnceTheSnapshotIsWrittenAgain)
{
    SharedFolder folder;
    SharedFolder snapshotsOnly; // what a build that reads only "brightwick_*.json" takes from the folder
    Publisher writer(folder.path());
    SyncDevice reader(snapshotsOnly.path(), "Old build");
    const auto copySnapshots = [&] {
        for (const QString& name : QDir(folder.path()).entryList({"brightwick_*.json"}, QDir::Files)) {
            QFile::remove(snapshotsOnly.file(name));
            QFile::copy(folder.file(name), snapshotsOnly.file(name));
        }
    };
    ClientService clients(writer.device.store());
    for (int i = 0; i < 20; ++i)
        clients.create("Client", QString::number(i), "", "", ClientType::residential);
    ASSERT_TRUE(writer.publish());
    copySnapshots();
    ASSERT_EQ(reader.sync().importData(), 20);

    // Changes go to the journal, which such a build never reads: until the journal has grown past its
    // share of the snapshot, which is then written whole again.
    std::vector<Client> later;
    int lines = 0;
    while (writer.device.sync().publisher().hasPendingChanges() || lines == 0 ||
           !writer.device.sync().publisher().lastReport().whole) {
        if (!writer.device.sync().publisher().hasPendingChanges())
            later.push_back(clients.create("Later", QString::number(lines), "", "", ClientType::residential));
        ASSERT_TRUE(writer.publish());
        ++lines;
        if (!writer.device.sync().publisher().lastReport().whole) {
            copySnapshots();
            reader.sync().importData();
            EXPECT_FALSE(reader.store().getText(kClients, later.back().id));
        }
        ASSERT_LT(lines, 20) << "the journal never grew past its share";
    }
    copySnapshots();
    reader.sync().importData();
    for (const Client& client : later)
        EXPECT_TRUE(reader.store().getText(kClients, client.id));
    EXPECT_EQ(contents(reader.store()), contents(writer.device.store()));
}

} // namespace
} // namespace brightwick::test
