// An unchanged file costs a look: the import remembers the files it merged (size, time, hash) and reads
// one again only when it changed, or when a change on this device went back in time.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "support/sync_devices.h"

namespace brightwick::test {
namespace {

const QString kClients = QStringLiteral("clients");

// Another device's snapshot, written as it would write it.
void writeSnapshot(const SharedFolder& folder, const std::vector<RecordMap>& clients)
{
    RecordMap doc = RecordMap::object();
    doc["deviceId"] = "peer";
    doc["clients"] = clients;
    writeFileBytes(folder.file("brightwick_peer.json").toStdString(), doc.dump(2));
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

class SyncImportMemo : public ::testing::Test {
protected:
    SharedFolder m_folder;
    SyncDevice m_device{m_folder.path(), "Desk"};

    std::string firstName(const QString& id)
    {
        const auto record = m_device.store().get(kClients, id);
        return record ? record->value("firstName", std::string()) : std::string();
    }
};

TEST_F(SyncImportMemo, AnUnchangedFileIsNotReadAgainAndAChangedOneIs)
{
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-14T10:00:00.000", "Ada")});
    EXPECT_EQ(m_device.sync().importData(), 1);
    EXPECT_EQ(m_device.sync().lastImport().snapshotsMerged, 1);

    // Unchanged: passed over unread, however often.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_device.sync().importData(), 0);
        EXPECT_EQ(m_device.sync().lastImport().snapshotsUnchanged, 1);
        EXPECT_EQ(m_device.sync().lastImport().snapshotsMerged, 0);
    }

    // Changed (another size): read and merged.
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-14T11:00:00.000", "Adele")});
    EXPECT_EQ(m_device.sync().importData(), 1);
    EXPECT_EQ(m_device.sync().lastImport().snapshotsUnchanged, 0);
    EXPECT_EQ(firstName("c-1"), "Adele");
}

TEST_F(SyncImportMemo, AFileChangedInPlaceWithTheSameSizeAndTimeIsNoticedByItsHash)
{
    const QString path = m_folder.file("brightwick_peer.json");
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-14T10:00:00.000", "Ada")});
    ASSERT_EQ(m_device.sync().importData(), 1);
    const QDateTime time = modified(path);
    const qint64 size = QFileInfo(path).size();

    // The same number of bytes, rewritten in place, and its time set back to what it was.
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-14T10:00:00.001", "Eve")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    ASSERT_EQ(QFileInfo(path).size(), size);
    ASSERT_EQ(modified(path), time);

    EXPECT_EQ(m_device.sync().importData(), 1);
    EXPECT_EQ(m_device.sync().lastImport().snapshotsUnchanged, 0);
    EXPECT_EQ(firstName("c-1"), "Eve");
}

TEST_F(SyncImportMemo, AChangeHereThatGoesBackInTimeHasTheFileReadAgain)
{
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-14T10:00:00.000", "Ada"),
                             clientRecord("c-2", "2025-03-14T10:00:00.000", "Grace")});
    ASSERT_EQ(m_device.sync().importData(), 2);

    // An edit dated later than the merged version: the unchanged file could bring nothing back.
    m_device.put(kClients, clientRecord("c-1", "2025-03-14T12:00:00.000", "Newer"));
    EXPECT_EQ(m_device.sync().importData(), 0);
    EXPECT_EQ(m_device.sync().lastImport().snapshotsUnchanged, 1);

    struct Case {
        const char* name;
        std::function<void(StorageService&)> change;
        const char* id;
    };
    const std::vector<Case> cases{
        // This device's clock behind the peer's: the edit is older than the merged version, which wins again.
        {"an edit dated earlier",
         [](StorageService& s) { s.put(kClients, "c-2", clientRecord("c-2", "2025-03-14T09:00:00.000", "Older")); },
         "c-2"},
        {"a record deleted", [](StorageService& s) { s.remove(kClients, "c-2"); }, "c-2"},
        {"the collection cleared", [](StorageService& s) { s.clear(kClients); }, "c-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(m_device.store());
        EXPECT_EQ(m_device.sync().importData(), 1 + (std::string(c.name) == "the collection cleared" ? 1 : 0));
        EXPECT_EQ(m_device.sync().lastImport().snapshotsUnchanged, 0);
        EXPECT_EQ(firstName(c.id), "Grace");
    }
}

TEST_F(SyncImportMemo, AFileWithAVersionFromTheFutureIsReadAgainLater)
{
    const DateTime now = DateTime::fromLocal(2025, 3, 14, 12);
    m_device.sync().setClock([&] { return now; });
    writeSnapshot(m_folder, {clientRecord("c-1", "2025-03-16T12:00:00.000", "Tomorrow")});
    EXPECT_EQ(m_device.sync().importData(), 0);
    EXPECT_EQ(m_device.sync().lastImport().futureRecords, 1);
    // Two days on, the same file's version is no longer ahead of this device's clock.
    m_device.sync().setClock([&] { return now.addDays(2); });
    EXPECT_EQ(m_device.sync().importData(), 1);
    EXPECT_EQ(firstName("c-1"), "Tomorrow");
}

} // namespace
} // namespace brightwick::test
