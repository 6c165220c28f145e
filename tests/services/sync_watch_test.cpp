// Folder watching with the quiet period, over the system's folder watcher, and the change log.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/folder_watcher.h"
#include "services/sync_service.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

constexpr int kQuietMs = 400; // well above the gaps of a burst, also on a loaded machine

class SyncWatch : public ::testing::Test {
protected:
    SyncWatch()
        : m_device(m_folder.path(), "Watcher", kQuietMs), m_imports(&m_device.sync(), &SyncService::importFinished)
    {
        m_device.sync().setSyncEnabled(true);
    }

    // A snapshot of another device, written in place.
    void writeSnapshot(const QString& name, const std::string& noteId)
    {
        RecordMap doc = RecordMap::object();
        doc["deviceId"] = "other";
        doc["notes"] = {noteRecord(noteId, "2025-03-14T10:00:00.000")};
        writeFileBytes(m_folder.file(name).toStdString(), doc.dump(2));
    }
    // Lets events arrive and a pending import run.
    void settle() { QTest::qWait(kQuietMs * 3); }

    SharedFolder m_folder;
    SyncDevice m_device;
    QSignalSpy m_imports;
};

TEST_F(SyncWatch, ABurstOfWritesLeadsToOneImportAfterTheQuietPeriod)
{
    ASSERT_TRUE(m_device.sync().isWatching());
    EXPECT_EQ(m_device.sync().debounceInterval(), kQuietMs);
    for (int i = 0; i < 3; ++i) {
        writeSnapshot("brightwick_other.json", "n" + std::to_string(i));
        QTest::qWait(kQuietMs / 3);
        EXPECT_EQ(m_imports.count(), 0);
    }
    EXPECT_TRUE(m_device.sync().hasPendingImport());
    ASSERT_TRUE(m_imports.wait(kQuietMs * 10));
    settle();
    EXPECT_EQ(m_imports.count(), 1);
    EXPECT_TRUE(m_device.store().getText("notes", "n2")); // the last write was imported
    EXPECT_TRUE(m_device.sync().isWatching());
}

TEST_F(SyncWatch, ThisDevicesOwnExportStartsNothing)
{
    m_device.put("notes", noteRecord("mine", "2025-03-14T10:00:00.000"));
    m_device.sync().exportData();
    m_device.sync().exportData();
    settle();
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    EXPECT_EQ(m_imports.count(), 0);
}

TEST_F(SyncWatch, AFileRenamedIntoTheFolderCountsAsNew)
{
    QDir(m_folder.path()).mkdir("incoming");
    writeSnapshot("incoming/brightwick_other.json", "moved");
    settle();
    EXPECT_EQ(m_imports.count(), 0); // a file in a sub-folder starts nothing
    ASSERT_TRUE(QFile::rename(m_folder.file("incoming/brightwick_other.json"), m_folder.file("brightwick_other.json")));
    ASSERT_TRUE(m_imports.wait(kQuietMs * 10));
    EXPECT_EQ(m_imports.count(), 1);
    EXPECT_TRUE(m_device.store().getText("notes", "moved"));
}

TEST_F(SyncWatch, FilesThatAreNotOtherDevicesSnapshotsStartNothing)
{
    writeSnapshot("brightwick_other.json", "a"); // present before; its deletion below is not an event
    ASSERT_TRUE(m_imports.wait(kQuietMs * 10));
    m_imports.clear();

    writeSnapshot("other_device.json", "b");
    writeSnapshot("brightwick_other.txt", "c");
    writeSnapshot("sync-manifest.json", "d");
    writeSnapshot("sync-changelog.json", "e");
    QDir(m_folder.path()).mkdir("brightwick_folder.json");
    QFile::remove(m_folder.file("brightwick_other.json"));
    settle();
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    EXPECT_EQ(m_imports.count(), 0);

    // The prefixed manifest name does start the timer; the import then passes it over.
    writeSnapshot("brightwick_sync-manifest.json", "f");
    ASSERT_TRUE(m_imports.wait(kQuietMs * 10));
    EXPECT_EQ(m_imports.takeFirst().at(0).toInt(), 0);
}

TEST_F(SyncWatch, SwitchingSyncOffCancelsThePendingImport)
{
    writeSnapshot("brightwick_other.json", "n");
    QTest::qWait(kQuietMs / 3);
    ASSERT_TRUE(m_device.sync().hasPendingImport());
    m_device.sync().setSyncEnabled(false);
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    EXPECT_FALSE(m_device.sync().isWatching());
    writeSnapshot("brightwick_other.json", "n2");
    settle();
    EXPECT_EQ(m_imports.count(), 0);
    EXPECT_EQ(m_device.sync().syncEnabled(), false);
}

TEST_F(SyncWatch, NoWatchWithoutTheFolderAndNoneWhenItAppearsLater)
{
    SharedFolder other;
    const QString later = other.path() + "/later";
    SyncDevice d(later, "Late", kQuietMs);
    d.sync().setSyncEnabled(true);
    EXPECT_FALSE(d.sync().isWatching());
    QDir().mkpath(later);
    QTest::qWait(kQuietMs);
    EXPECT_FALSE(d.sync().isWatching());
    d.sync().startWatching();
    EXPECT_TRUE(d.sync().isWatching());

    // Sync off, or no folder: startWatching sets up nothing.
    d.sync().setSyncEnabled(false);
    d.sync().startWatching();
    EXPECT_FALSE(d.sync().isWatching());
}

TEST_F(SyncWatch, TheWatchEndsWhenTheFolderGoesAway)
{
    writeSnapshot("brightwick_other.json", "n");
    QTest::qWait(kQuietMs / 3);
    ASSERT_TRUE(m_device.sync().hasPendingImport());
    ASSERT_TRUE(QDir(m_folder.path()).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!m_device.sync().isWatching(), 2000);
    EXPECT_FALSE(m_device.sync().hasPendingImport());
    settle();
    EXPECT_EQ(m_imports.count(), 0);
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
}

} // namespace
} // namespace brightwick::test
