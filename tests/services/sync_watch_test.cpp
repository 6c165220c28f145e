// Folder watching with the quiet period, and the change log. The quiet period's timer is one the tests
// fire themselves; the folder's events come from a watcher the tests drive, or from the system's
// watcher, whose events the tests wait for (never for a timer).
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/folder_watcher.h"
#include "services/sync_service.h"
#include "support/manual_watch.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

constexpr int kEventWaitMs = 10'000; // an upper bound for an event to arrive, not a wait for a timer

// A snapshot of another device, written in place.
void writeSnapshot(const SharedFolder& folder, const QString& name, const std::string& noteId)
{
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = "other";
    doc["notes"] = {noteRecord(noteId, "2025-03-14T10:00:00.000")};
    writeFileBytes(folder.file(name).toStdString(), doc.dump(2));
}

class SyncWatch : public ::testing::Test {
protected:
    SyncWatch()
        : m_watcher(new ManualFolderWatcher), m_timer(new ManualQuietTimer(SyncService::kDefaultDebounceMs)),
          m_device(m_folder.path(), "Watcher", std::unique_ptr<FolderWatcher>(m_watcher),
                   std::unique_ptr<QuietTimer>(m_timer)),
          m_imports(&m_device.sync(), &SyncService::importFinished)
    {
        m_device.sync().setSyncEnabled(true);
    }

    // Another device writes its snapshot and the watcher reports it.
    void snapshotArrives(const QString& name, const std::string& noteId)
    {
        writeSnapshot(m_folder, name, noteId);
        ASSERT_TRUE(m_watcher->report(name));
    }

    SharedFolder m_folder;
    ManualFolderWatcher* m_watcher; // owned by the service
    ManualQuietTimer* m_timer;      // owned by the service
    SyncDevice m_device;
    QSignalSpy m_imports;
};

TEST_F(SyncWatch, ABurstOfChangesLeadsToOneImportWhenTheQuietPeriodEnds)
{
    ASSERT_TRUE(m_device.sync().isWatching());
    EXPECT_EQ(m_watcher->folder(), m_folder.path());
    EXPECT_EQ(m_device.sync().debounceInterval(), 2000);
    for (int i = 0; i < 3; ++i) {
        snapshotArrives("brightwick_other.json", "n" + std::to_string(i));
        EXPECT_EQ(m_timer->starts(), i + 1); // each change starts the quiet period anew
        EXPECT_TRUE(m_device.sync().hasPendingImport());
    }
    EXPECT_EQ(m_imports.count(), 0);
    ASSERT_TRUE(m_timer->fire());
    // The import runs off the event loop (the sync runner); its end is a signal.
    ASSERT_TRUE(m_imports.wait(kEventWaitMs));
    EXPECT_EQ(m_imports.count(), 1);
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    EXPECT_TRUE(m_device.store().getText("notes", "n2")); // the last write was imported
    EXPECT_TRUE(m_device.sync().isWatching());
}

TEST_F(SyncWatch, OnlyOtherDevicesSnapshotsStartTheQuietPeriod)
{
    const QString own = SyncService::snapshotFileName(m_device.id());
    const QString ownJournal = SyncService::journalFileName(m_device.id());
    for (const QString& name : {own, ownJournal, QString("other_device.json"), QString("brightwick_other.txt"),
                                QString("sync-manifest.json"), QString("sync-changelog.json"),
                                QString(".brightwick_other.json.tmp-1f2e"), QString("brightwick_other.JSON")}) {
        ASSERT_TRUE(m_watcher->report(name));
        EXPECT_FALSE(m_device.sync().hasPendingImport()) << name.toStdString();
    }
    EXPECT_EQ(m_timer->starts(), 0);

    // Another device's journal starts it.
    ASSERT_TRUE(m_watcher->report("brightwick_other.journal"));
    EXPECT_TRUE(m_device.sync().hasPendingImport());
    m_timer->stop();

    // The prefixed manifest name does start it; the import then passes the file over.
    writeSnapshot(m_folder, "brightwick_sync-manifest.json", "f");
    ASSERT_TRUE(m_watcher->report("brightwick_sync-manifest.json"));
    ASSERT_TRUE(m_timer->fire());
    ASSERT_TRUE(m_imports.wait(kEventWaitMs));
    ASSERT_EQ(m_imports.count(), 1);
    EXPECT_EQ(m_imports.takeFirst().at(0).toInt(), 0);
}

TEST_F(SyncWatch, LostEventsStartTheQuietPeriodAndAFailedWatchLooksForTheFolderAgain)
{
    writeSnapshot(m_folder, "brightwick_other.json", "n");
    ASSERT_TRUE(m_watcher->loseChanges());
    EXPECT_TRUE(m_device.sync().hasPendingImport());
    // The watch ends by itself while the folder is still there: watched again at once, and what may have
    // been missed is imported after the quiet period.
    ASSERT_TRUE(m_watcher->fail());
    EXPECT_TRUE(m_device.sync().isWatching());
    EXPECT_FALSE(m_device.sync().isFolderMissing());
    EXPECT_TRUE(m_device.sync().hasPendingImport());
    // The folder went away: nothing is watched, and it is looked for until it is back.
    ASSERT_TRUE(QDir(m_folder.path()).removeRecursively());
    ASSERT_TRUE(m_watcher->fail());
    EXPECT_FALSE(m_device.sync().isWatching());
    EXPECT_TRUE(m_device.sync().isFolderMissing());
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    m_device.sync().setFolderRetryInterval(10);
    ASSERT_TRUE(QDir().mkpath(m_folder.path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_device.sync().isWatching(); }, kEventWaitMs));
    EXPECT_FALSE(m_device.sync().isFolderMissing());
    EXPECT_TRUE(m_device.sync().hasPendingImport());
}

TEST_F(SyncWatch, SwitchingSyncOffCancelsThePendingImport)
{
    snapshotArrives("brightwick_other.json", "n");
    ASSERT_TRUE(m_device.sync().hasPendingImport());
    m_device.sync().setSyncEnabled(false);
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    EXPECT_FALSE(m_device.sync().isWatching());
    EXPECT_FALSE(m_timer->fire());
    EXPECT_FALSE(m_watcher->report("brightwick_other.json"));
    EXPECT_EQ(m_imports.count(), 0);
    EXPECT_FALSE(m_device.sync().syncEnabled());
}

TEST_F(SyncWatch, AFolderMissingAtTheStartIsLookedForUntilItAppears)
{
    SharedFolder other;
    const QString later = other.path() + "/later";
    auto* watcher = new ManualFolderWatcher;
    SyncDevice d(later, "Late", std::unique_ptr<FolderWatcher>(watcher), std::make_unique<ManualQuietTimer>());
    QSignalSpy missing(&d.sync(), &SyncService::folderMissingChanged);
    d.sync().setSyncEnabled(true);
    EXPECT_FALSE(d.sync().isWatching());
    EXPECT_TRUE(d.sync().isFolderMissing());
    EXPECT_EQ(d.sync().folderRetryInterval(), SyncService::kDefaultFolderRetryMs);
    d.sync().setFolderRetryInterval(10);
    QDir().mkpath(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.sync().isWatching(); }, kEventWaitMs));
    EXPECT_EQ(watcher->folder(), later);
    EXPECT_FALSE(d.sync().isFolderMissing());
    EXPECT_TRUE(d.sync().hasPendingImport()); // what arrived meanwhile comes in after the quiet period
    ASSERT_EQ(missing.count(), 2);
    EXPECT_EQ(missing.at(0).at(0).toBool(), true);
    EXPECT_EQ(missing.at(1).at(0).toBool(), false);

    // Sync off, or no folder: nothing is watched and nothing looked for.
    d.sync().setSyncEnabled(false);
    d.sync().startWatching();
    EXPECT_FALSE(d.sync().isWatching());
    EXPECT_FALSE(d.sync().isFolderMissing());
    d.sync().setSyncEnabled(true);
    d.sync().setSyncDirectory("");
    d.sync().startWatching();
    EXPECT_FALSE(d.sync().isWatching());
    EXPECT_FALSE(d.sync().isFolderMissing());
}

// The system's watcher under the service: the events it reports for what happens in the folder. Each
// step waits for the event of a file that does start an import; inotify reports in order, so every
// event before it has been handled by then.
TEST(SyncWatchOnDisk, TheSystemsWatcherReportsWhatOtherDevicesDeliver)
{
    SharedFolder folder;
    auto watcherOwner = makeSystemFolderWatcher();
    FolderWatcher* watcher = watcherOwner.get();
    auto* timer = new ManualQuietTimer;
    SyncDevice device(folder.path(), "Watcher", std::move(watcherOwner), std::unique_ptr<QuietTimer>(timer));
    QSignalSpy reported(watcher, &FolderWatcher::fileChanged);
    const auto sawReport = [&](const QString& name) {
        for (const QList<QVariant>& args : reported)
            if (args.at(0).toString() == name)
                return true;
        return false;
    };
    device.sync().setSyncEnabled(true);
    ASSERT_TRUE(device.sync().isWatching());

    // This device's own export is reported and starts nothing.
    device.put("notes", noteRecord("mine", "2025-03-14T10:00:00.000"));
    device.sync().exportData();
    const QString own = SyncService::snapshotFileName(device.id());
    QTRY_VERIFY_WITH_TIMEOUT(sawReport(own), kEventWaitMs);
    EXPECT_EQ(timer->starts(), 0);
    QFile::remove(folder.file("sync-manifest.json")); // without a group, every device's snapshot merges

    // A file in a sub-folder, a deletion, files that are not snapshots: nothing. Then a snapshot renamed
    // into the folder, as file-sharing tools deliver one, starts the quiet period once.
    QDir(folder.path()).mkdir("incoming");
    writeSnapshot(folder, "incoming/brightwick_other.json", "moved");
    writeSnapshot(folder, "other_device.json", "x");
    QFile::remove(folder.file("other_device.json"));
    ASSERT_TRUE(QFile::rename(folder.file("incoming/brightwick_other.json"), folder.file("brightwick_other.json")));
    QTRY_VERIFY_WITH_TIMEOUT(sawReport("brightwick_other.json"), kEventWaitMs);
    EXPECT_EQ(timer->starts(), 1);
    ASSERT_TRUE(timer->fire());
    QTRY_VERIFY_WITH_TIMEOUT(device.store().getText("notes", "moved").has_value(), kEventWaitMs);

    // The folder goes away: the watch ends and drops a pending import.
    writeSnapshot(folder, "brightwick_other.json", "again");
    QTRY_VERIFY_WITH_TIMEOUT(device.sync().hasPendingImport(), kEventWaitMs);
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!device.sync().isWatching(), kEventWaitMs);
    EXPECT_FALSE(device.sync().hasPendingImport());
}

TEST(SyncChangelog, ReadsEntriesNewestFirstAndRefusesMalformedLogs)
{
    SharedFolder folder;
    SyncDevice d(folder.path());
    EXPECT_TRUE(d.sync().readChangelog().empty()); // missing

    const auto write = [&](const std::string& bytes) {
        writeFileBytes(folder.file("sync-changelog.json").toStdString(), bytes);
    };
    write(
        R"([{"action": "create", "recordId": "1"}, {"action": "update", "changes": {"name": {"from": "a", "to": "b"}}},
             {"action": "delete", "recordId": "3"}])");
    const auto entries = d.sync().readChangelog();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["action"], "delete");
    EXPECT_EQ(entries[1]["changes"]["name"]["to"], "b");
    EXPECT_EQ(entries[2]["recordId"], "1");

    for (const char* bad : {R"([{"action": "create"}, 5])", R"({"action": "create"})", "[{", ""}) {
        write(bad);
        EXPECT_TRUE(d.sync().readChangelog().empty()) << bad;
    }
    d.sync().setSyncDirectory("");
    EXPECT_TRUE(d.sync().readChangelog().empty());
}

TEST(SyncSettings, AccessorsReadWhatTheSettersStore)
{
    SharedFolder folder;
    SyncDevice d(folder.path());
    EXPECT_FALSE(d.sync().syncEnabled());
    EXPECT_FALSE(d.sync().calendarSyncEnabled());
    EXPECT_FALSE(d.sync().hasDeviceName());
    EXPECT_FALSE(d.sync().calendarId());
    d.sync().setDeviceName("");
    EXPECT_EQ(d.sync().deviceName(), QString(""));
    EXPECT_FALSE(d.sync().hasDeviceName());
    d.sync().setCalendarId("cal-1");
    d.sync().setCalendarSyncEnabled(true);
    EXPECT_EQ(d.store().getSetting("calendar_sync_enabled"), "true");
    EXPECT_TRUE(d.sync().calendarSyncEnabled());
    EXPECT_EQ(d.sync().calendarId(), "cal-1");
    d.store().setSetting("sync_enabled", "TRUE");
    EXPECT_FALSE(d.sync().syncEnabled());
    EXPECT_EQ(d.sync().syncDirectory(), folder.path());
    EXPECT_EQ(SyncService(d.store()).debounceInterval(), 2000); // the system's quiet period
}

} // namespace
} // namespace brightwick::test
