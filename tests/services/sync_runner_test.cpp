// The sync that reads on a worker and merges in slices: the same store, counts and passed-over files as
// the one-piece import, the import guard held for the whole run, and failures reported.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "services/sync_publisher.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"
#include "support/temp_store.h"

namespace brightwick::test {
namespace {

const QString kClients = QStringLiteral("clients");
const QString kNotes = QStringLiteral("notes");

void writeJson(const QString& path, const RecordMap& value)
{
    writeFileBytes(path.toStdString(), value.dump(2));
}

RecordMap snapshot(const std::string& deviceId, const std::vector<RecordMap>& clients,
                   const std::vector<RecordMap>& notes = {})
{
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = deviceId;
    doc["deviceName"] = "Peer";
    doc["clients"] = clients;
    doc["notes"] = notes;
    return doc;
}

// Files a request for a device that is not one of the test's and approves it.
void approve(SyncService& admin, const std::string& peer)
{
    RecordMap manifest = *admin.readManifest();
    manifest["pendingDevices"][peer] = RecordMap{{"name", peer}, {"requestedAt", "2025-03-14T09:00:00.000Z"}};
    admin.writeManifest(manifest);
    ASSERT_TRUE(admin.approveDevice(QString::fromStdString(peer)));
}

// Runs the runner to its end; the signal's count, or -1 when it failed.
int runToEnd(SyncRunner& runner, bool exportFirst)
{
    QSignalSpy finished(&runner, &SyncRunner::finished);
    QSignalSpy failed(&runner, &SyncRunner::failed);
    EXPECT_TRUE(exportFirst ? runner.syncNow() : runner.importNow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 10000));
    EXPECT_FALSE(runner.isRunning());
    return finished.isEmpty() ? -1 : finished.front().front().toInt();
}

// The records of a collection as texts, ordered by id.
std::vector<std::string> texts(StorageService& store, const QString& collection)
{
    std::vector<std::string> out;
    for (const RecordMap& r : store.getAll(collection))
        out.push_back(r.dump());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SyncRunner, MergesInSlicesToTheSameStoreAndCountsAsTheOnePieceImport)
{
    SharedFolder folder;
    // Two peers; "stranger" is not in the group; one file is not JSON.
    std::vector<RecordMap> peerClients;
    for (int n = 0; n < 40; ++n)
        peerClients.push_back(clientRecord("c-" + std::to_string(n), "2025-03-14T09:05:07.250"));
    // A repeated id in a later slice: the later, newer element wins over the one stored by an earlier slice.
    peerClients.push_back(clientRecord("c-3", "2025-03-15T09:05:07.250", "Newer"));
    // An older repeat loses, a record from the far future and one that is no client are passed over.
    peerClients.push_back(clientRecord("c-5", "2024-01-01T00:00:00.000", "Older"));
    peerClients.push_back(clientRecord("c-future", "2999-01-01T00:00:00.000"));
    peerClients.push_back(RecordMap{{"id", "c-bad"}, {"firstName", 7}});
    writeJson(folder.file("brightwick_peer-1.json"),
              snapshot("peer-1", peerClients, {noteRecord("n-1", "2025-03-14T09:05:07.250")}));
    writeJson(folder.file("brightwick_peer-2.json"),
              snapshot("peer-2", {clientRecord("c-7", "2025-04-01T10:00:00.000", "Second")}));
    writeJson(folder.file("brightwick_stranger.json"), snapshot("stranger", {clientRecord("s-1", "2025-03-14")}));
    writeFileBytes(folder.file("brightwick_broken.json").toStdString(), "{ not json");

    SyncDevice admin(folder.path(), "Admin");
    foundUnsignedGroup(admin);
    for (const char* peer : {"peer-1", "peer-2"})
        approve(admin.sync(), peer);

    // Two devices whose stores start alike: one imports in one piece, the other through the runner.
    SyncDevice onePiece(folder.path(), "One piece");
    SyncDevice sliced(folder.path(), "Sliced");
    for (SyncDevice* device : {&onePiece, &sliced}) {
        device->put(kClients, clientRecord("c-1", "2025-05-01T00:00:00.000", "Local newer"));
        device->put(kClients, clientRecord("c-2", "2025-01-01T00:00:00.000", "Local older"));
    }
    const int expected = onePiece.sync().importData();
    const ImportReport expectedReport = onePiece.sync().lastImport();

    SyncRunner runner(sliced.sync(), sliced.store());
    runner.setMaxSliceRecords(3);
    QSignalSpy importFinished(&sliced.sync(), &SyncService::importFinished);
    int dataChanged = 0;
    sliced.sync().setOnDataChanged([&] { ++dataChanged; });
    EXPECT_EQ(runToEnd(runner, false), expected);
    EXPECT_GT(runner.slicesMerged(), 10);

    EXPECT_EQ(texts(sliced.store(), kClients), texts(onePiece.store(), kClients));
    EXPECT_EQ(texts(sliced.store(), kNotes), texts(onePiece.store(), kNotes));
    const ImportReport& report = sliced.sync().lastImport();
    EXPECT_EQ(report.merged, expectedReport.merged);
    EXPECT_EQ(report.rejectedRecords, expectedReport.rejectedRecords);
    EXPECT_EQ(report.futureRecords, expectedReport.futureRecords);
    EXPECT_EQ(report.snapshotsMerged, 2);     // the two peers
    EXPECT_EQ(report.snapshotsPassedOver, 2); // the stranger's and the broken file
    EXPECT_EQ(report.snapshotsMerged, expectedReport.snapshotsMerged);
    EXPECT_EQ(report.snapshotsPassedOver, expectedReport.snapshotsPassedOver);
    EXPECT_EQ(report.futureRecords, 1);
    EXPECT_GE(report.rejectedRecords, 1);
    ASSERT_EQ(importFinished.size(), 1);
    EXPECT_EQ(importFinished.front().front().toInt(), expected);
    EXPECT_EQ(dataChanged, 1);
    EXPECT_TRUE(sliced.sync().lastSynced());

    // Nothing new: a second run merges nothing and runs no reload.
    EXPECT_EQ(runToEnd(runner, false), 0);
    EXPECT_EQ(dataChanged, 1);
}

TEST(SyncRunner, HoldsTheImportGuardForTheWholeRunAndRefusesASecondRun)
{
    SharedFolder folder;
    std::vector<RecordMap> clients;
    for (int n = 0; n < 30; ++n)
        clients.push_back(clientRecord("c-" + std::to_string(n), "2025-03-14T09:05:07.250"));
    writeJson(folder.file("brightwick_peer.json"), snapshot("peer", clients));
    SyncDevice device(folder.path(), "Device");
    foundUnsignedGroup(device); // this device founds the group; the peer is approved
    approve(device.sync(), "peer");

    SyncRunner runner(device.sync(), device.store());
    runner.setMaxSliceRecords(1);
    QSignalSpy finished(&runner, &SyncRunner::finished);
    ASSERT_TRUE(runner.syncNow());
    EXPECT_FALSE(runner.syncNow());
    // While it runs, an import of the watch answers 0 at once and another runner is refused the guard.
    SyncRunner second(device.sync(), device.store());
    QSignalSpy secondFinished(&second, &SyncRunner::finished);
    bool checkedDuringRun = false;
    while (finished.isEmpty()) {
        QCoreApplication::processEvents();
        if (!checkedDuringRun && runner.isRunning() && runner.slicesMerged() > 0) {
            checkedDuringRun = true;
            EXPECT_EQ(device.sync().importData(), 0);
            ASSERT_TRUE(second.importNow());
            ASSERT_TRUE(secondFinished.wait(5000));
            EXPECT_EQ(secondFinished.front().front().toInt(), 0);
        }
    }
    EXPECT_TRUE(checkedDuringRun);
    EXPECT_EQ(finished.front().front().toInt(), 30);
    // The guard is let go at the end: the watch's import runs again (nothing left to merge: the file the
    // runner merged is remembered, and passed over unread while it is unchanged).
    EXPECT_EQ(device.sync().importData(), 0);
    EXPECT_EQ(device.sync().lastImport().snapshotsUnchanged, 1);
    // The export ran first: this device's snapshot is in the folder.
    EXPECT_TRUE(QFile::exists(folder.file("brightwick_" + device.id() + ".json")));
}

TEST(SyncRunner, FailuresOfTheExportAndOfTheListingAreReportedAndLetGoOfTheGuard)
{
    SharedFolder folder;
    // A folder path under a file: the export cannot create it.
    writeFileBytes(folder.file("plain").toStdString(), "x");
    SyncDevice device(folder.file("plain") + "/sync", "Device");
    SyncRunner runner(device.sync(), device.store());
    QSignalSpy failed(&runner, &SyncRunner::failed);
    EXPECT_EQ(runToEnd(runner, true), -1);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed.front().front().toString().isEmpty());
    EXPECT_EQ(device.sync().lastImport().snapshotsMerged, 0);

    // Without a folder: nothing happens and the count is 0, as syncNow answers.
    SyncDevice unset(QString(), "Unset");
    SyncRunner quiet(unset.sync(), unset.store());
    EXPECT_EQ(runToEnd(quiet, true), 0);
    EXPECT_EQ(unset.sync().importData(), 0);
}

TEST(SyncRunner, TheSnapshotIsWrittenOnAThreadOfItsOwnAndItsFailureIsReported)
{
    SharedFolder folder;
    SyncDevice device(folder.path(), "Device");
    foundUnsignedGroup(device); // founds the group, so this device exports
    const QString own = folder.file("brightwick_" + device.id() + ".json");
    ASSERT_TRUE(QDir().mkpath(own)); // a folder where the snapshot goes: the rename into place fails
    SyncRunner runner(device.sync(), device.store());
    QSignalSpy failed(&runner, &SyncRunner::failed);
    EXPECT_EQ(runToEnd(runner, true), -1);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.front().front().toString().contains("Cannot write"))
        << failed.front().front().toString().toStdString();
    EXPECT_FALSE(device.sync().lastSynced()); // what follows a written snapshot did not run

    ASSERT_TRUE(QDir(own).removeRecursively());
    {
        // A runner that goes while the snapshot is written: the publisher writes it whole all the same.
        QSignalSpy published(&device.sync().publisher(), &SyncPublisher::published);
        {
            SyncRunner gone(device.sync(), device.store());
            ASSERT_TRUE(gone.syncNow());
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(published.wait(10000));
    }
    EXPECT_TRUE(QFileInfo(own).isFile());
    EXPECT_EQ(runToEnd(runner, true), 0);
    EXPECT_TRUE(device.sync().lastSynced());
}

TEST(SyncRunner, DestroyedWhileRunningStopsTheReaderAndLetsGoOfTheGuard)
{
    SharedFolder folder;
    std::vector<RecordMap> clients;
    for (int n = 0; n < 50; ++n)
        clients.push_back(clientRecord("c-" + std::to_string(n), "2025-03-14T09:05:07.250"));
    for (int d = 0; d < 4; ++d)
        writeJson(folder.file("brightwick_peer-" + QString::number(d) + ".json"),
                  snapshot("peer-" + std::to_string(d), clients));
    SyncDevice device(folder.path(), "Device");
    {
        SyncRunner runner(device.sync(), device.store());
        runner.setMaxSliceRecords(1);
        ASSERT_TRUE(runner.importNow());
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents(); // messages of the gone runner are dropped
    device.sync().importData();
    EXPECT_EQ(device.sync().lastImport().snapshotsMerged, 4); // the guard was let go
    EXPECT_EQ(device.store().getAll(kClients).size(), 50u);
}

} // namespace
} // namespace brightwick::test
